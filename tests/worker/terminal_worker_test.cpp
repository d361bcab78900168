// The terminal's work on the worker thread against the simulated controller: the idle
// reads and the service report hand their lines to the page on the user-interface
// thread, in the order they came.
#include <string>
#include <vector>

#include "core/settings.h"
#include "link/worker_messages.h"
#include "pages/tools/terminal_page.h"
#include "sim_worker_fixture.h"

namespace {

class TerminalWorkerTest : public SimWorkerTest {
  protected:
    void SetUp() override {
        SimWorkerTest::SetUp();
        g_Dialog3.Create(nullptr);
        // The new window's protocol is empty, whatever a test before measured.
        g_Dialog3.LongestLine = 0;
    }
    void TearDown() override {
        SimWorkerTest::TearDown();
        delete g_Dialog3.Window();
        g_ServiceRestricted = 1;
        g_PollingSuspended = 0;
    }

    std::vector<std::string> Protocol() const {
        std::vector<std::string> lines;
        const ui::Page* page = g_Dialog3.Window();
        for (int i = 0; i < page->count(IDC_TERMINAL_PROTOCOL); ++i)
            lines.push_back(page->textAt(IDC_TERMINAL_PROTOCOL, i));
        return lines;
    }

    void RunTask(unsigned task, int wParam) {
        g_WorkerThread->PostThreadMessage(task, wParam, 0);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }
};

TEST_F(TerminalWorkerTest, OneIdleReadDrainsABurstOfLinesInOrder) {
    RunTask(WM_TASK_READ_TERMINAL, 10);
    EXPECT_TRUE(Protocol().empty());
    // The controller sends the five lines at once; the first read that finds one reads on
    // while lines keep coming.
    const std::vector<std::string> burst = {"macro 1: a", "macro 1: b", "macro 1: c", "macro 1: d",
                                            "macro 1: e"};
    for (const std::string& line : burst) sim->Control().pushLine(line);
    const steady::Deadline deadline(waits::Exchange());
    while (Protocol().empty() && !deadline.expired()) RunTask(WM_TASK_READ_TERMINAL, 10);
    EXPECT_EQ(Protocol(), burst);
    EXPECT_EQ(g_Dialog3.LongestLine, 10);
}

TEST_F(TerminalWorkerTest, ServiceReportFollowsTheHeaderWithRestrictedLinesBlanked) {
    g_Dialog3.AddProtocolLine("header", 0);
    g_PollingSuspended = 1;
    g_Dialog3.Window()->enableItem(IDC_TERMINAL_SERVICE_PRINT, false);
    RunTask(WM_TASK_SERVICE_PRINT, 0);
    ASSERT_TRUE(pumpUntil([] { return g_Dialog3.Window()->isItemEnabled(IDC_TERMINAL_SERVICE_PRINT); }));
    const std::vector<std::string> lines = Protocol();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "header");
    EXPECT_EQ(lines[2], "SN 2412C0457");
    EXPECT_EQ(lines[3], "Axes 4");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "END_SERVICE_PRINT.");
    EXPECT_EQ(g_PollingSuspended, 0);
}

}  // namespace
