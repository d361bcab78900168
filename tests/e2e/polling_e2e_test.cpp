// The main window connected to a simulated controller: the polling timer keeps the
// position read-outs, the status word and the axis-state pictures up to date, and a
// different controller on the same connection raises the question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"

namespace {

constexpr int kStatusWordId = 1061;

class PollingE2e : public ProgramTest {
  protected:
    // The program started and connected through its Connect page; it then shows the
    // Manual Move page, which polls.
    void StartConnected(SimSetup setup = SimSetup::Tcp()) {
        sim_ = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim_);
        Start();
        ConnectThroughPage(sim_->Port());
        ASSERT_EQ(g_Connected, 1);
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
    }

    std::string Text(int id) const { return dlg_->itemText(id); }
    int Picture(int id) const { return dlg_->ItemPicture(id); }

    // A command of the test's own, next to the worker's read-outs.
    static void Send(const char* command) {
        ASSERT_EQ(g_Driver->TVQ_SendString(command, nullptr, 0, 0, 200), 0);
    }

    std::unique_ptr<TestSim> sim_;
};

TEST_F(PollingE2e, MoveShowsChangingPositionsAndTheActiveAxisIcon) {
    StartConnected();
    ASSERT_TRUE(pumpUntil([this] { return !Text(kPositionIds[0]).empty(); }, waits::Exchange()));
    EXPECT_EQ(Text(kPositionIds[0]), "0.0000");
    ASSERT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }, waits::Exchange()));
    EXPECT_EQ(Picture(kAxisStateIds[3]), 245);
    EXPECT_EQ(Text(kStatusWordId), "OK");

    // A move of some seconds, watched to its end.
    Send("!vel x 4\r");
    Send("!moa x 10\r");
    std::vector<std::string> seen;
    EXPECT_TRUE(pumpUntil(
        [&] {
            const std::string x = Text(kPositionIds[0]);
            if (seen.empty() || seen.back() != x) seen.push_back(x);
            return x == "10.0000";
        },
        waits::Motion()));
    // Five read-outs a second: the move shows several positions, rising.
    ASSERT_GE(seen.size(), 4u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(std::stod(seen[i]), std::stod(seen[i - 1]));
    EXPECT_EQ(Text(kPositionIds[1]), "0.0000");
    EXPECT_EQ(Picture(kAxisStateIds[0]), 245);
}

TEST_F(PollingE2e, CalibrationAndRangeMeasureShowTheirLimitBars) {
    StartConnected();
    ASSERT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 300; }, waits::Exchange()));
    Send("!secvel x 100\r!vel x 100\r");
    Send("!cal x\r");
    EXPECT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 301; }, waits::Motion()));
    Send("!rm x\r");
    EXPECT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 303; }, waits::Motion()));
    EXPECT_EQ(Picture(kLimitBarIds[1]), 300);
}

TEST_F(PollingE2e, AmplifiersOffShowTheirIcons) {
    StartConnected();
    ASSERT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }, waits::Exchange()));
    Send("!pa 0\r");
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "ERR 29"; }, waits::Exchange()));
    // The controller tells that every axis is concerned.
    EXPECT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 366; }, waits::Exchange()));
    dlg_->OnReactivateAmplifiers();
    EXPECT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }, waits::Exchange()));
}

TEST_F(PollingE2e, StatusTimeOutShowsTimeout) {
    StartConnected(SimSetup::Tcp().Fault("status:error=4"));
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "[TIMEOUT]"; }, waits::Exchange()));
    // Positions go on.
    EXPECT_TRUE(pumpUntil([this] { return Text(kPositionIds[0]) == "0.0000"; }, waits::Exchange()));
    // No axis-state report came: the icon is still the blank of the page switch.
    EXPECT_EQ(Picture(kAxisStateIds[0]), 311);
}

TEST_F(PollingE2e, ControllerChangeAsksWhetherToReadTheNewOne) {
    StartConnected();
    g_Settings.DetectCtrlChange = 1;
    ui::prompter().scriptAnswer(ui::Answer::No);
    // The same controller: nothing is asked.
    pumpFor(1500);
    EXPECT_TRUE(ui::prompter().messages().empty());

    Send("!simsn 2412C0999\r");
    ASSERT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, waits::Exchange()));
    const ui::MessageRequest& asked = ui::prompter().messages().front();
    EXPECT_EQ(
        asked.text,
        "Different controller detected:\nSN 2412C0457 --> SN 2412C0999\n\nVersion, type and axis count have "
        "been re-read.\n\nAlso read the settings and ETS of the NEW controller now?\n(No keeps the current "
        "data in memory, e.g. for transferring\nit to the new controller)");
    EXPECT_EQ(asked.caption, "Kelvane");
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked.icon, ui::Icon::Question);
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_EQ(g_SerialNumber, "2412C0999");
    // Re-read, not shifted: the same model and axes as before.
    EXPECT_EQ(g_ControllerType, 0x100u);
    EXPECT_EQ(g_AxisCount, 4);
    EXPECT_EQ(g_PollingSuspended.load(), 0);
    // Polling goes on afterwards, and the same new controller is not reported again.
    EXPECT_TRUE(pumpUntil([this] { return Text(kPositionIds[0]) == "0.0000"; }, waits::Exchange()));
    pumpFor(1500);
    EXPECT_EQ(ui::prompter().messages().size(), 1u);
}

TEST_F(PollingE2e, ControllerCheckIsOffByDefault) {
    StartConnected();
    Send("!simsn 2412C0999\r");
    pumpFor(1500);
    EXPECT_TRUE(ui::prompter().messages().empty());
}

}  // namespace
