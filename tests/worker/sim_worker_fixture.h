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
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "sim/server.h"
#include "worker_windows.h"

using namespace std::chrono_literals;

inline constexpr int kInterfaceTcp = 6;
// Waits for work that goes through the simulator; generous for sanitizer builds.
inline constexpr int kSimWaitMs = 5000;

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
        configure(options);
        server = std::make_unique<sim::Server>(options, time.fn());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        setenv("MORVA_TCP_PORT", std::to_string(server->port()).c_str(), 1);
        g_Driver = new CMorvaDriver();
        ASSERT_EQ(g_Driver->m_nStatus, 0);
        // The driver's check that a controller answers is short; a loaded machine may miss it.
        int connected = -1;
        for (int attempt = 0; attempt < 3 && connected != 0; ++attempt)
            connected = g_Driver->TVQ_ConnectSimple(kInterfaceTcp, "127.0.0.1", 115200, 0);
        ASSERT_EQ(connected, 0);
        g_Connected = 1;
        g_ControllerType = 0x2;
        g_FirmwareVersion = 1.85;
        g_AxisCount = 4;
        g_BootLoaderMode = 0;
        g_SerialNumber = "-";
        g_CtrlParams.MoveDelay = 0;
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, kSimWaitMs));
    }

    void TearDown() override {
        EXPECT_TRUE(EndWorkerThread());
        // Messages still queued reach these windows, not the next test's windows, which
        // may be created at the same addresses.
        pumpFor(50);
        g_Connected = 0;
        if (g_Driver != nullptr) g_Driver->TVQ_Disconnect();
        delete g_Driver;
        g_Driver = nullptr;
        server->stop();
    }

    virtual void configure(sim::ServerOptions&) {}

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
                              kSimWaitMs));
        pumpFor(300);
        ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 0);
    }

    SimTime time;
    std::unique_ptr<sim::Server> server;
    TestWindows windows;
};
