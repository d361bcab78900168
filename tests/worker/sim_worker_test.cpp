// The worker against the simulated controller, through the real driver library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/parameter_image.h"
#include "common/event_pump.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "sim/server.h"
#include "worker_windows.h"

namespace {

using namespace std::chrono_literals;

constexpr int kInterfaceTcp = 6;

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

class SimWorkerTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::ServerOptions options;
        options.port = 0;
        server = std::make_unique<sim::Server>(options, time.fn());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        setenv("MORVA_TCP_PORT", std::to_string(server->port()).c_str(), 1);
        g_Driver = new CMorvaDriver();
        ASSERT_EQ(g_Driver->m_nStatus, 0);
        ASSERT_EQ(g_Driver->TVQ_ConnectSimple(kInterfaceTcp, "127.0.0.1", 115200, 0), 0);
        g_Connected = 1;
        g_ControllerType = 0x2;
        g_FirmwareVersion = 1.85;
        g_AxisCount = 4;
        g_BootLoaderMode = 0;
        g_SerialNumber = "-";
        g_CtrlParams.MoveDelay = 0;
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
    }

    void TearDown() override {
        EXPECT_TRUE(EndWorkerThread());
        g_Connected = 0;
        if (g_Driver != nullptr) g_Driver->TVQ_Disconnect();
        delete g_Driver;
        g_Driver = nullptr;
        server->stop();
    }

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
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_nCurrentMsg.load() == WM_TASK_MOVE_TO_CENTER; }));
        pumpFor(300);
        ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 0);
    }

    SimTime time;
    std::unique_ptr<sim::Server> server;
    TestWindows windows;
};

TEST_F(SimWorkerTest, ARequestRunsToItsEndAndLeavesTheWorkerIdle) {
    g_SerialNumber = "123456789";
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntil([this] { return !windows.log.empty(); }));
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
    EXPECT_EQ(g_WorkerThread->m_nCurrentMsg.load(), 0);
    EXPECT_EQ(g_WorkerBusy.load(), 0);
    EXPECT_EQ(windows.log, (std::vector<Received>{{WorkerTarget::MainWindow, WM_CTRL_CHANGED, 0, 0}}));
}

TEST_F(SimWorkerTest, ControllerCheckStoresTheFirstSerialSilentlyAndReportsAChange) {
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    pumpFor(300);
    ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 1);
    EXPECT_TRUE(windows.log.empty());
    const std::string serial = g_SerialNumber;
    EXPECT_EQ(serial.size(), 9u);

    // Same controller: nothing happens.
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    pumpFor(300);
    EXPECT_TRUE(windows.log.empty());

    // Another controller answers: the old number is kept and the main window told.
    ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 1);
    g_SerialNumber = "OTHER0001";
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntil([this] { return windows.log.size() == 1; }));
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
    EXPECT_EQ(g_PreviousSerialNumber, "OTHER0001");
    EXPECT_EQ(g_SerialNumber, serial);
}

TEST_F(SimWorkerTest, MoveToCentreOfAnAxisWithoutACentreShowsDashesOnTheButton) {
    ui::Dialog* page = windows.window(WorkerTarget::ManualMovePage);
    g_WorkerThread->PostThreadMessage(WM_TASK_MOVE_TO_CENTER, 3, 0);
    EXPECT_TRUE(pumpUntil([page] { return page->itemText(1045) == "---"; }));
    EXPECT_TRUE(pumpUntil([page] { return page->itemText(1045) == "> Center <"; }));
    EXPECT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
}

TEST_F(SimWorkerTest, PauseReturnsWithinItsBoundAndTheTaskEndsThroughTheAbort) {
    startLongWait();
    const auto start = std::chrono::steady_clock::now();
    PauseWorker();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1100ms);
    // The 120 s wait ended early: the worker is idle again.
    EXPECT_EQ(g_WorkerThread->m_bIdle.load(), 1);
}

TEST_F(SimWorkerTest, ShutDownEndsAWorkerThatWaitsInALongDriverCall) {
    startLongWait();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(EndWorkerThread());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_EQ(g_WorkerThread, nullptr);
}

}  // namespace
