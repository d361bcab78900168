// The oscilloscope page against the simulated controller through the real driver library:
// a time run, a distance run with the move back, a distance run with a time part, and
// runs stopped by the user or by leaving the page, checked by the samples, the messages
// the page received and the lines the controller got.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/worker_messages.h"
#include "move_end_steps.h"
#include "pages/axis/scope_page.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class ScopeE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        g_ScopeSettings = ScopeSettings{};
        StartSim(SimSetup::Tcp("workbay"));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        g_ServiceFile = 1;
        dlg_->EnableTree(true);
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeScope);
        ASSERT_EQ(g_CurrentPage, &g_DialogScope);
        // The run's messages, in order, before the page handles them.
        Page().onMessage(WM_SCOPE_DATA, [this](ui::WParam kind, ui::LParam stamp) -> ui::MsgResult {
            data_.emplace_back(static_cast<int>(kind), static_cast<int>(stamp));
            g_DialogScope.OnScopeData(static_cast<int>(kind), static_cast<int>(stamp));
            return 0;
        });
        Idle();
        g_PollingSuspended = 0;
        Sim().clearJournal();
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_ScopeSettings = ScopeSettings{};
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_DialogScope.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static const ScopeBuffer& Samples() { return g_DialogScope.m_Buffer; }

    void Prepare(bool distance, const std::string& value) {
        Page().setCurSel(IDC_SCOPE_SIGNAL, 5);
        Page().setCurSel(IDC_SCOPE_AXIS, 0);
        Page().check(IDC_SCOPE_DISTANCE, distance);
        Page().check(IDC_SCOPE_TIME, !distance);
        Page().setItemText(IDC_SCOPE_VALUE, value);
        Page().check(IDC_SCOPE_AUTO, true);
        g_DialogScope.StorePage();
        g_DialogScope.UpdateUnitLabels();
    }

    bool Finished(int timeoutMs) {
        return pumpUntil([this] { return !data_.empty() && data_.back().first == kScopeFinished; },
                         timeoutMs);
    }

    // Polling stopped and the worker between tasks.
    static void Idle() {
        EXPECT_TRUE(StopPollingUntilWorkerDone());
    }

    // The position of X the controller reports, once the worker is quiet.
    double PositionX() {
        Idle();
        char reply[64] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString("?pos x\r", reply, 63, 1, 500), 0);
        return std::atof(reply);
    }

    // Starts the run and waits for its end; the number of samples, 0 when it did not end
    // regularly.
    int RunToRegularEnd() {
        Click(IDC_SCOPE_START);
        if (!Finished(waits::Motion())) return 0;
        const std::vector<std::pair<int, int>> regular = {{1, data_[0].second}, {kScopeFinished, 0}};
        EXPECT_EQ(data_, regular);
        return data_ == regular ? Samples().SampleCount.load() : 0;
    }

    int Count(const std::string& line) {
        const std::vector<std::string> journal = Journal();
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    // A 30 mm run at 3 mm/s (10 s each way; the page plans its samples for that speed),
    // its move back under way for a while.
    void StartLongMoveBack() {
        Send("!secvel x 3\r");
        g_AxisParams[0].SecVel = 3.0;
        Prepare(true, "30");
        Page().check(IDC_SCOPE_RET, true);
        g_DialogScope.StorePage();
        Sim().clearJournal();
        Click(IDC_SCOPE_START);
        ASSERT_TRUE(
            pumpUntil([this] { return Count("mor x-30") == 1; }, waits::Motion() + waits::Exchange()));
        pumpFor(3000);
    }

    // Once the worker is done, the status lines went on again after the move back, once X
    // stood, and the controller has them on.
    void ExpectStatusLinesBackOnceXStands(const std::string& moveBack) {
        ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion()));
        const std::vector<sim::JournalEntry> journal = Sim().journal();
        auto back = std::find_if(journal.begin(), journal.end(),
                                 [&](const sim::JournalEntry& e) { return e.line == moveBack; });
        ASSERT_NE(back, journal.end());
        const auto on = std::find_if(back, journal.end(),
                                     [](const sim::JournalEntry& e) { return e.line == "!autostatus 1"; });
        ASSERT_NE(on, journal.end()) << testing::PrintToString(Journal());
        EXPECT_NE(on->axes[0], 'M') << "sent while X still moved back";
        char reply[16] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?autostatus\r", reply, 15, 1, 500), 0);
        EXPECT_STREQ(reply, "1");
    }

    std::vector<std::pair<int, int>> data_;
};

TEST_F(ScopeE2e, ATimeRunSamplesEveryMillisecondForFiveSeconds) {
    Prepare(false, "5");
    Click(IDC_SCOPE_START);
    EXPECT_TRUE(Page().isChecked(IDC_SCOPE_START));
    ASSERT_TRUE(pumpUntil([] { return Samples().SampleCount.load() > 10; }, waits::Exchange()));
    EXPECT_FALSE(Page().isItemEnabled(IDC_SCOPE_SIGNAL));
    ASSERT_TRUE(Finished(waits::Scaled(5000) + waits::Exchange()));
    ASSERT_EQ(data_.size(), 2u);
    EXPECT_EQ(data_[0].first, 1);
    EXPECT_GE(data_[0].second, 50000);
    const int n = Samples().SampleCount.load();
    EXPECT_GT(n, 100);
    EXPECT_LE(n, 5001);
    EXPECT_EQ(Samples().Stamp[0], 0);
    EXPECT_GE(Samples().Stamp[n - 1], 50000);
    for (int i = 1; i < n; ++i) ASSERT_GE(Samples().Stamp[i] - Samples().Stamp[i - 1], 10) << i;
    EXPECT_EQ(Text(IDC_SCOPE_POINTS), std::to_string(n));
    EXPECT_FALSE(Page().isChecked(IDC_SCOPE_START));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_SAVE));
    EXPECT_EQ(Text(IDC_SCOPE_DATE).rfind("Date: ", 0), 0u);
    EXPECT_GE(Count("?pos x"), n);
}

// The move back goes without the automatic status lines, and the controller holds its input
// until it has ended: they go on again once X stands, however long the move back takes (at
// 10 mm/s, 10 mm take 1 s, 30 mm 3 s).
TEST_F(ScopeE2e, ADistanceRunWithRetMovesBackToItsStartAndPutsTheStatusLinesBack) {
    const double start = PositionX();
    for (const char* distance : {"10", "30"}) {
        SCOPED_TRACE(distance);
        Prepare(true, distance);
        Page().check(IDC_SCOPE_RET, true);
        g_DialogScope.StorePage();
        Sim().clearJournal();
        data_.clear();
        const int n = RunToRegularEnd();
        ASSERT_GT(n, 10);
        EXPECT_GT(Samples().Trace1[n - 1] - Samples().Trace1[0], std::atof(distance) - 1.0)
            << "the last sample at the end of the move";
        EXPECT_EQ(Count("?statuslimit x"), 1);
        EXPECT_EQ(Count(std::string("mor x") + distance), 1);
        EXPECT_EQ(Count(std::string("mor x-") + distance), 1);
        EXPECT_TRUE(pumpUntil([&] { return std::abs(PositionX() - start) < 0.001; }, waits::Motion()));
        ExpectStatusLinesBackOnceXStands(std::string("mor x-") + distance);
    }
}

// STOP while the move back runs: the axis stops where it is, and the status lines go on again.
TEST_F(ScopeE2e, StopDuringTheMoveBackPutsTheStatusLinesBack) {
    const double start = PositionX();
    StartLongMoveBack();
    dlg_->itemAs<QAbstractButton>(IDC_STOP)->click();
    Idle();
    EXPECT_GT(std::abs(PositionX() - start), 1.0) << "stopped on its way back";
    ExpectStatusLinesBackOnceXStands("mor x-30");
}

// A distance run ends on the line in which the measured axis has stopped: the end of
// another axis's move that comes while X still runs ends neither the run nor its samples,
// and the move back starts once X stands.
TEST_F(ScopeE2e, ADistanceRunEndsOnlyOnceItsAxisHasStopped) {
    Prepare(true, "2");
    Page().check(IDC_SCOPE_RET, true);
    g_DialogScope.StorePage();
    ASSERT_TRUE(Sim().addFault("mor:status:once"));
    Sim().clearJournal();
    const int n = RunToRegularEnd();
    ASSERT_GT(n, 10);
    EXPECT_GT(Samples().Trace1[n - 1] - Samples().Trace1[0], 1.8) << "the last sample at the end of the move";
    ASSERT_TRUE(pumpUntil([this] { return Count("mor x-2") == 1; }, waits::Exchange()));
    const std::vector<move_end::Step> steps = move_end::StepsAfter(Sim().journal(), "mor x2", "mor x-2");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(move_end::AxesStopped(steps[0], 1)) << steps[0].line << " at " << steps[0].axes;
}

TEST_F(ScopeE2e, ADistanceRunWithATimePartGoesOnAfterTheMove) {
    Prepare(true, "2");
    Page().check(IDC_SCOPE_RET, true);
    Click(IDC_SCOPE_DIST_TIME);
    Click(IDC_SCOPE_TIME);
    Page().setItemText(IDC_SCOPE_VALUE, "0.5");
    Click(IDC_SCOPE_DISTANCE);
    EXPECT_EQ(Text(IDC_SCOPE_TIME), "+ Time");
    g_DialogScope.StorePage();
    ASSERT_DOUBLE_EQ(g_ScopeSettings.ValueTime, 0.5);
    const int n = RunToRegularEnd();
    ASSERT_GT(n, 10);
    EXPECT_EQ(Samples().State[0], 1);
    EXPECT_EQ(Samples().State[n - 1], -1);
    int firstAfter = 0;
    while (firstAfter < n && Samples().State[firstAfter] != -1) ++firstAfter;
    EXPECT_GE(Samples().Stamp[n - 1] - Samples().Stamp[firstAfter], 4000);
    EXPECT_TRUE(pumpUntil([this] { return Count("mor x-2") == 1; }, waits::Exchange()));
}

TEST_F(ScopeE2e, StoppingARunAndLeavingThePageEndTheRun) {
    Prepare(false, "60");
    Click(IDC_SCOPE_START);
    ASSERT_TRUE(pumpUntil([] { return Samples().SampleCount.load() > 20; }, waits::Exchange()));
    Click(IDC_SCOPE_START);
    ASSERT_TRUE(Finished(waits::Exchange()));
    EXPECT_EQ(data_, (std::vector<std::pair<int, int>>{{0, 0}, {kScopeFinished, 0}}));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_START));

    data_.clear();
    Click(IDC_SCOPE_START);
    ASSERT_TRUE(pumpUntil([] { return Samples().SampleCount.load() > 20; }, waits::Exchange()));
    dlg_->SelectNode(kNodeManualMove);
    ASSERT_TRUE(Finished(waits::Exchange()));
    EXPECT_EQ(data_, (std::vector<std::pair<int, int>>{{0, 0}, {kScopeFinished, 0}}));
}

}  // namespace
