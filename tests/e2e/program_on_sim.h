#pragma once
// The program's main window on a simulated controller, for the tests of the parameter
// transfers: the test ground of ProgramTest, a simulator from the test factory, and
// the Connect page's Connect with "Read setup from controller" chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "common/program_test.h"
#include "common/test_sim.h"
#include "link/connect_page.h"

class ProgramOnSim : public ProgramTest {
  protected:
    void StartSim(SimSetup setup) {
        sim_ = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim_);
    }

    // The running simulator's faults, journal and store.
    sim::Server& Sim() { return sim_->Control(); }

    void Connect(const std::string& port) {
        ui::Page& page = *g_DialogConnect.Window();
        page.check(IDC_CONNECT_READ_SETUP, true);
        page.check(IDC_CONNECT_SEND_SETUP, false);
        ConnectThroughPage(port);
    }

    std::unique_ptr<TestSim> sim_;
};
