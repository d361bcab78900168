#pragma once
// The program's main window on a simulated controller, for the tests of the parameter
// transfers: the test ground of ProgramTest, a simulator from the test factory, and
// the Connect page's Connect with "Read setup from controller" chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "common/worker_wait.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"

class ProgramOnSim : public ProgramTest {
  protected:
    void StartSim(SimSetup setup) {
        sim_ = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim_);
    }

    // The running simulator's faults, journal and store.
    sim::Server& Sim() { return sim_->Control(); }

    // The lines the simulator received since the start or its last clearJournal().
    std::vector<std::string> Journal() {
        std::vector<std::string> lines;
        for (const sim::JournalEntry& e : Sim().journal()) lines.push_back(e.line);
        return lines;
    }

    void Connect(const std::string& port) {
        ui::Page& page = *g_DialogConnect.Window();
        page.check(IDC_CONNECT_READ_SETUP, true);
        page.check(IDC_CONNECT_SEND_SETUP, false);
        ConnectThroughPage(port);
        // The page shown after the connect prepares itself again in a call the connect
        // posted (and talks to the controller then): let it run before the test goes on.
        bool prepared = false;
        ui::postCall([&prepared] { prepared = true; });
        ASSERT_TRUE(pumpUntil([&prepared] { return prepared; }, waits::Ui()));
    }

    // What a page does before it talks to the controller itself: polling stops, and the
    // worker ends the read-outs the connect asked for (the axis states they report).
    void QuietWorker() {
        EXPECT_TRUE(StopPollingUntilWorkerDone(
            waits::Exchange(), [this] { return dlg_->ItemPicture(kAxisStateIds[0]) != kPicAxisBlank; }));
    }

    // A line to the controller past the engines, as a test hook.
    static void Send(const std::string& command) {
        ASSERT_EQ(g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 200), 0);
    }

    std::unique_ptr<TestSim> sim_;
};
