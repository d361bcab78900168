// What the user does while the program talks to a slow controller, against the simulator:
// clicks made while the page's polls wait each come after the wait and reach the controller.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/mouse_click.h"
#include "core/settings.h"
#include "pages/io/io_monitor_page.h"
#include "program_on_sim.h"

namespace {

class HeldInputE2e : public ProgramOnSim {
  protected:
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_IoMonitorSettings = IoMonitorSettings{};
    }

    std::vector<std::string> LinesStarting(const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& line : Journal()) {
            if (line.rfind(start, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

// The I/O 1 Port page polls its inputs three ways while every reply comes 150 ms late, so
// that the window is nearly always held for a poll. The user clicks the eight output boxes
// two at a time: each pair of clicks waits for the same poll, and a later one starts as
// soon as the first pair's output is out. Every click reaches the controller, in order.
TEST_F(HeldInputE2e, ClicksWhileThreePollsWaitForASlowControllerAllReachIt) {
    StartSim(SimSetup::Tcp("workbay"));
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    dlg_->SelectNode(kNodeIoPort);
    g_PollingSuspended = 0;
    ui::Page& monitor = *g_Dialog2.Window();
    const int polls[] = {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX};
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    ASSERT_TRUE(Sim().addFault("*:late=150"));
    Sim().clearJournal();

    std::vector<std::string> expected;
    std::string outputs(8, '0');
    for (int pair = 0; pair < 4; ++pair) {
        const WhileHeldWork user([] { return true; }, [&monitor, pair] {
            ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair]));
            ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair + 1]));
        });
        ASSERT_TRUE(pumpUntil([&] { return user.done(); }, waits::Exchange()));
        for (const int box : {2 * pair, 2 * pair + 1}) {
            outputs[static_cast<std::size_t>(box)] = '1';
            expected.push_back("!digout " + outputs);
        }
    }
    EXPECT_TRUE(pumpUntil([&] { return LinesStarting("!digout").size() >= expected.size(); }, waits::Exchange()));
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    Sim().clearFaults();
    EXPECT_EQ(LinesStarting("!digout"), expected);
    for (const int box : kIoMonOutputs) EXPECT_TRUE(monitor.isChecked(box)) << box;
}

}  // namespace
