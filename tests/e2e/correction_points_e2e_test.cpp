// The correction acquisition's point jobs against the simulated controller: a point is
// read twice and kept when it lies within a third of a step of its place, and a step
// moves the axis to the place of the current point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/corr_points.h"
#include "pages/ets/correction_page.h"
#include "platform/clock.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class CorrectionPointsE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        Send("!secvel x 200\r!accel x 20\r");
        CorrAcquisition = CorrAcquisitionRecord{};
        CorrAcquisition.Axis = 0;
        CorrAcquisition.StepSize = 1.0;
        CorrAcquisition.PossibleLength = 100.0;
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        CorrAcquisition = CorrAcquisitionRecord{};
        ResetParameterImage(-1);
    }

    // The technician's joystick: the axis stands at the position.
    void StandAt(double position) {
        std::string line;
        ASSERT_EQ(RunMove(("!moa x " + std::to_string(position) + "\r").c_str(), line, 10000), 0);
    }

    void SetPoint(int index) {
        CorrAcquisition.PointIndex = index;
        const std::uint64_t posted = g_WorkerThread->PostedCount() + 1;
        g_WorkerThread->PostThreadMessage(WM_TASK_CORR_SET_POINT, 0, 0);
        ASSERT_TRUE(
            pumpUntil([posted] { return g_WorkerThread->HandledThrough(posted); }, waits::Exchange()));
        ASSERT_TRUE(pumpUntil([] { return g_PollingSuspended.load() == 0; }, waits::Ui()));
        // The page takes the answer.
        bool taken = false;
        ui::postCall([&taken] { taken = true; });
        ASSERT_TRUE(pumpUntil([&taken] { return taken; }, waits::Ui()));
    }
};

TEST_F(CorrectionPointsE2e, PointsAreKeptWithinAThirdOfAStep) {
    StandAt(10.0);
    SetPoint(0);
    EXPECT_NEAR(CorrAcquisition.Measured[0], 10.0, 1e-6);
    EXPECT_EQ(CorrAcquisition.LastSetIndex, 0);

    StandAt(13.4);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    SetPoint(3);
    EXPECT_FALSE(CorrAcquisition.PointSet[3]);
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages().back().caption, "Set Point error");

    StandAt(13.3);
    SetPoint(3);
    EXPECT_NEAR(CorrAcquisition.Measured[3], 13.3, 1e-6);
    EXPECT_TRUE(CorrAcquisition.PointSet[3]);
    EXPECT_EQ(CorrAcquisition.LastSetIndex, 3);

    Send("nn\r");
    // A point's read sets the encoder mode right before its resolution; the polling
    // between the jobs may set the mode back on its own.
    int start = 0;
    int later = 0;
    const std::vector<std::string> lines = Journal();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i + 1] != "!resolution 6") continue;
        start += lines[i] == "!encpos 0" ? 1 : 0;
        later += lines[i] == "!encpos 1" ? 1 : 0;
    }
    EXPECT_EQ(start, 2);  // the start point, read twice
    EXPECT_EQ(later, 4);
}

TEST_F(CorrectionPointsE2e, AStepMovesToThePlaceOfThePoint) {
    StandAt(10.0);
    SetPoint(0);
    CorrAcquisition.PointIndex = 2;
    const std::uint64_t posted = g_WorkerThread->PostedCount() + 1;
    g_WorkerThread->PostThreadMessage(WM_TASK_CORR_STEP, 0, 1);
    ASSERT_TRUE(pumpUntil([posted] { return g_WorkerThread->HandledThrough(posted); }, waits::Motion()));
    char reply[64] = {};
    ASSERT_EQ(g_Driver->TVQ_SendString("?pos x\r", reply, 63, 1, 500), 0);
    EXPECT_NEAR(std::stod(reply), 12.0, 1e-3);
    ASSERT_TRUE(pumpUntil([] { return g_DialogCorrection.Window()->itemText(1033) == "Pos: 12.0000 mm"; },
                          waits::Ui()));
}

// The page takes the step's answer and lets the polling go on: the job itself leaves the
// polling as it found it. Waited for without serving the page, so that the job's end is
// seen before the page's answer.
TEST_F(CorrectionPointsE2e, AStepLeavesThePollingAsItFoundIt) {
    StandAt(10.0);
    SetPoint(0);
    CorrAcquisition.PointIndex = 1;
    g_PollingSuspended = 0;
    const std::uint64_t posted = g_WorkerThread->PostedCount() + 1;
    g_WorkerThread->PostThreadMessage(WM_TASK_CORR_STEP, 0, 1);
    const steady::Deadline deadline(waits::Motion());
    while (!g_WorkerThread->HandledThrough(posted) && !deadline.expired()) steady::sleepMs(5);
    ASSERT_TRUE(g_WorkerThread->HandledThrough(posted));
    EXPECT_EQ(g_PollingSuspended.load(), 0);
    ASSERT_TRUE(pumpUntil([] { return g_DialogCorrection.Window()->itemText(1033) == "Pos: 11.0000 mm"; },
                          waits::Ui()));
}

}  // namespace
