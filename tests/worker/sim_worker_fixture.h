#pragma once
// A worker connected to an in-process simulated controller through the real driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "common/worker_wait.h"
#include "common/worker_windows.h"

using namespace std::chrono_literals;

// The simulator's time stands still until a test moves it, so a started move lasts
// as long as the test wants.
class SimTime {
  public:
    sim::NowFn fn() {
        return [this] { return sim::TimePoint{} + std::chrono::milliseconds(ms_.load()); };
    }
    void advance(std::chrono::milliseconds by) { ms_ += by.count(); }

  private:
    std::atomic<long long> ms_{1};
};

class SimWorkerTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        SimSetup setup = SimSetup::Tcp();
        setup.Clock(time.fn());
        configure(setup);
        sim = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim);
        ASSERT_EQ(sim->ConnectDriver(BindDriver(), 115200), 0);
        g_Connected = 1;
        g_ControllerType = 0x2;
        g_FirmwareVersion = 1.85;
        g_AxisCount = 4;
        g_SerialNumber = "-";
        g_CtrlParams.MoveDelay = 0;
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    void TearDown() override {
        EXPECT_TRUE(EndWorkerThread());
        // Messages still queued reach these windows, not the next test's windows, which
        // may be created at the same addresses.
        pumpFor(50);
        ProgramTest::TearDown();
    }

    virtual void configure(SimSetup&) {}

    std::string query(const char* command) {
        char reply[128] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(command, reply, 127, 1, 2000), 0) << command;
        return reply;
    }

    // Calibrates X and measures its range, so that it has a centre to move to.
    void giveXACentre() {
        for (const char* run : {"!cal x\r", "!rm x\r"}) {
            ASSERT_EQ(g_Driver->TVQ_SendString(run, nullptr, 0, 0, 150), 0);
            for (int i = 0; i < 400; ++i) {
                time.advance(500ms);
                std::this_thread::sleep_for(1ms);
            }
        }
        // The status lines the ends of the two runs produced.
        g_Driver->TVQ_FlushBuffer(0);
        const std::string limits = query("?statuslimit\r");
        ASSERT_GE(limits.size(), 8u);
        ASSERT_EQ(limits[0], 'A') << limits;
        ASSERT_EQ(limits[4], 'D') << limits;
    }

    // Starts a move to the centre whose end the worker waits for in one driver call
    // of about 120 s; the simulator's frozen time never ends the move.
    void startLongWait() {
        giveXACentre();
        g_CtrlParams.MoveDelay = 119500;
        g_WorkerThread->PostThreadMessage(WM_TASK_MOVE_TO_CENTER, 1, 0);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_nCurrentMsg.load() == WM_TASK_MOVE_TO_CENTER; },
                              waits::Exchange()));
        pumpFor(300);
        ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 0);
    }

    SimTime time;
    std::unique_ptr<TestSim> sim;
    TestWindows windows;
};
