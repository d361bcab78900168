// Two programs on one serial port: the one that holds it keeps it, the other is refused
// with the reason whoever runs it, root too, and the port is free once its holder ended.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include "batch_fixture.h"
#include "common/event_pump.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "kelvane_process.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

class PortInUseE2e : public BatchE2e {};

// A window connected to COM7, a paced pseudo-terminal of the simulator, holds it: a batch
// run on COM7 meanwhile is refused, says why on standard error and leaves the window's
// link alone; once the window closed, the batch run reads.
TEST_F(PortInUseE2e, APortAWindowHoldsIsRefusedToABatchRun) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7", 57600));
    ASSERT_TRUE(sim);
    WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
    KelvaneProcess window(settingsDir_.path().toStdString(), "COM7");
    ASSERT_TRUE(window.started());
    // The window polls once it is connected.
    const std::string log = SettingsPath("Morva_DLL.log");
    ASSERT_TRUE(
        pumpUntil([&] { return ReadFile(log).find("> ?pos x") != std::string::npos; }, waits::Scaled(30000)))
        << ReadFile(log);

    RunResult run = Run({"READ", "COM7"}, 1);
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "kelvane: COM7 is already in use (by another application).\n");
    EXPECT_FALSE(Exists(workDir_ + "MORVA_READOUT.ini"));
    // The window's questions still get their answers.
    const std::size_t after = ReadFile(log).size();
    EXPECT_TRUE(
        pumpUntil([&] { return ReadFile(log).find("< OK", after) != std::string::npos; }, waits::Exchange()))
        << ReadFile(log).substr(after);
    EXPECT_EQ(ReadFile(log).find("link lost"), std::string::npos);

    window.signal(SIGTERM);
    ASSERT_EQ(window.waitForExit(waits::Scaled(30000)), 0);
    run = Run({"READ", "COM7"}, 1);
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n") << run.err;
    EXPECT_EQ(run.exit, 0);
}

}  // namespace
