#pragma once
// Starts the main window offscreen with its settings in a folder of the test's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "link/controller_identity.h"

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir_.isValid());
        ASSERT_TRUE(programDir_.isValid());
        setenv("KELVANE_SETTINGS_DIR", settingsDir_.path().toUtf8().constData(), 1);
        g_ProgramDirOverride = programDir_.path().toStdString();
        ResetIdentity();
    }

    void TearDown() override {
        Close();
        g_ProgramDirOverride.clear();
        unsetenv("KELVANE_SETTINGS_DIR");
        ResetIdentity();
    }

    static void ResetIdentity() {
        g_Connected = 0;
        g_TerminalMode = 0;
        g_ControllerType = 0;
        g_LoaderSubType = 0;
        g_FirmwareVersion = 0.0;
        g_AxisCount = 0;
        g_EncoderKind = 0;
        g_CapIoCard1 = g_CapIoCard2 = g_CapOvraModule = g_CapTriggerOutput = g_CapSnapshotInput = 0;
        g_CapEtsBrake = g_CapEtsWheel = g_CapEtsPiezo = 0;
        g_ShowFirmwarePage = g_ShowScopePage = g_ShowCorrectionPage = 0;
    }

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

    CKelvaneDlg& Start() {
        Close();
        dlg_ = std::make_unique<CKelvaneDlg>();
        dlg_->OnInitDialog();
        return *dlg_;
    }

    // Close button, then the window's destruction, as the application runs them.
    void Close() {
        if (!dlg_) return;
        dlg_->OnCancel();
        dlg_->OnDestroy();
        dlg_.reset();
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

    std::string SettingsPath(const char* name) const { return settingsDir_.filePath(name).toStdString(); }

    void WriteFile(const std::string& path, const std::string& content) const {
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    QTemporaryDir settingsDir_;
    QTemporaryDir programDir_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};
