#pragma once

// The program connected to a simulated controller with the Synchronize Settings page shown.

#include <QAbstractButton>
#include <string>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/wait_bounds.h"
#include "link/morva_thread.h"
#include "program_on_sim.h"
#include "sync/load_save_page.h"

class SyncPageOnSim : public ProgramOnSim {
  protected:
    // Connected at address with the setup read, the simulator started with setup; the
    // Synchronize Settings page shown and the worker done with what the connect asked of it.
    void ShowSyncPage(SimSetup setup, const std::string& address) {
        ASSERT_NO_FATAL_FAILURE(StartSim(std::move(setup)));
        Start();
        Connect(address);
        ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
        dlg_->SelectNode(kNodeSync);
        ASSERT_EQ(g_CurrentPage, &g_DialogLoadSave);
        ASSERT_TRUE(StopPollingUntilWorkerDone());
    }

    ui::Page& Page() { return *g_DialogLoadSave.Window(); }
    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    std::string Status() { return Page().itemText(IDC_LOADSAVE_STATUS); }
};
