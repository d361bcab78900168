#pragma once
// The main window offscreen on the base fixture, with helpers for its page tree.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <set>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "common/program_test.h"
#include "core/ets_image.h"
#include "link/controller_identity.h"

class MainWindowTest : public ProgramTest {
  protected:
    // The identity the offline mode gives: every capability, four axes, all slots.
    static void FullyEquipped() {
        g_ControllerType = 0x1000100;
        g_FirmwareVersion = 9.99;
        g_AxisCount = 4;
        g_EncoderKind = 0x200008;
        g_CapIoCard1 = g_CapIoCard2 = g_CapOvraModule = g_CapTriggerOutput = g_CapSnapshotInput = 1;
        g_CapEtsBrake = g_CapEtsWheel = g_CapEtsPiezo = 1;
        g_EtsPresentMask = 15;
    }

    // What the Connect page does once a controller answers or the offline mode is chosen.
    void EnableTreeAndRebuild() {
        dlg_->EnableTree(true);
        dlg_->RefreshAll(1, 0);
    }

    std::set<int> TreeNodes() const {
        std::set<int> nodes;
        for (int node = 0; node < 78; ++node) {
            if (dlg_->NodeItem(node) != nullptr) nodes.insert(node);
        }
        return nodes;
    }

    int CurrentNode() const { return dlg_->FindNode(dlg_->itemAs<QTreeWidget>(IDC_TREE)->currentItem()); }
};
