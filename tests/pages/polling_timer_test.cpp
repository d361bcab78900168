// The polling timer's tick: which requests go to the worker on which tick, and which
// ticks post nothing and move no counter.
#include "app/polling_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/page_state.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/worker_wait.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_ui.h"

namespace {

// One recorded request. The defaulted comparison lets a tick's whole list be compared in one step,
// including the order of its requests.
struct Posted {
    unsigned id;
    int wParam;
    int lParam;
    bool operator==(const Posted&) const = default;
};

// GoogleTest finds this through the argument's namespace, so failures print message numbers in hex
// instead of raw bytes.
void PrintTo(const Posted& p, std::ostream* os) {
    *os << std::hex << "{0x" << p.id << ", " << p.wParam << ", " << p.lParam << "}";
}

// Satisfies the worker's interface with empty answers, so the thread can run without a main
// window.
class NoWindows : public WorkerUi {
  public:
    ui::Dialog* window(WorkerTarget) override { return nullptr; }
    void SetJoystickButton(int) override {}
    void OnCalRmFinished(int) override {}
};

const Posted kStatus{WM_TASK_READ_STATUS, 0, 0};
const Posted kPositions{WM_TASK_READ_POSITIONS, 0, 0};
const Posted kJoystick{WM_TASK_READ_JOYSTICK, 0, 0};
const Posted kSwitchesMove{WM_TASK_READ_SWITCHES, 0, 0};
// Same message as the line above; only wParam tells the info page's request from the move page's,
// so all three fields have to be compared.
const Posted kSwitchesInfo{WM_TASK_READ_SWITCHES, 1, 0};
const Posted kAutoStatus{WM_TASK_POLL_AUTO_STATUS, 0, 0};
const Posted kInfoIdentity{WM_TASK_READ_INFO, 0, 0};
const Posted kInfoLive{WM_TASK_READ_INFO, 1, 0};
const Posted kCheck{WM_TASK_CHECK_SERIAL, 0, 0};

class PollingTimerTest : public ProgramTest {
  protected:
    void SetUp() override {
        // Connected with a driver and an idle worker: the gate is open. The worker itself
        // never sees the requests, which go to the recorder.
        ProgramTest::SetUp();
        BindDriver();
        g_Connected = 1;
        g_ControllerType = 0x100;
        StartWorkerThread(&windows);
        // The gate stays closed while the worker is busy or not idle, so starting it has to be
        // over before the first tick.
        ASSERT_TRUE(pumpUntilWorkerDone());
    }
    void TearDown() override {
        g_Connected = 0;
        EXPECT_TRUE(EndWorkerThread());
        ProgramTest::TearDown();
    }

    // Runs one timer tick and returns its requests in posting order. The recorder is called during
    // PollingTick, so the list is complete on return and the posting flag has to be back at 0.
    std::vector<Posted> Tick(unsigned timerId = 1) {
        std::vector<Posted> posted;
        PollingTick(timerId, [&posted](unsigned id, std::int32_t w, std::int32_t l) {
            // A tick tells waiting code that it is still posting.
            EXPECT_EQ(id == WM_TASK_CHECK_SERIAL || g_TimerPosting == 1, true);
            posted.push_back({id, w, l});
        });
        EXPECT_EQ(g_TimerPosting.load(), 0);
        return posted;
    }

    // The worker gets a pointer to this member. TearDown ends the thread while the fixture still
    // exists, so the pointer stays valid for the thread's whole life.
    NoWindows windows;
};

using Ticks = std::vector<std::vector<Posted>>;

TEST_F(PollingTimerTest, PositionPagesPollPositionsEveryTickAndTheRestInTurn) {
    g_PollState = 2;
    // Four phases, chosen by the tick count modulo 4: status, joystick, then switches twice. The
    // fifth tick has count 4 and is phase 0 again. Positions close each tick.
    const Ticks want = {{kStatus, kPositions},
                        {kJoystick, kPositions},
                        {kSwitchesMove, kPositions},
                        {kSwitchesMove, kPositions},
                        {kStatus, kPositions}};
    for (const auto& tick : want) EXPECT_EQ(Tick(), tick);
    EXPECT_EQ(g_PollTick.load(), 5);
}

TEST_F(PollingTimerTest, ManualMoveFetchesTheAutomaticStatusOnceThenPollsAsPositionPages) {
    g_PollState = 1;
    EXPECT_EQ(Tick(), (std::vector<Posted>{kAutoStatus, kStatus, kPositions}));
    // The first tick itself moves the state from 1 to 2, which is what makes the automatic status
    // a one-time request.
    EXPECT_EQ(g_PollState.load(), 2);
    EXPECT_EQ(Tick(), (std::vector<Posted>{kJoystick, kPositions}));
}

TEST_F(PollingTimerTest, InfoPageRotationDependsOnTheControllerType) {
    g_PollState = 3;
    const Ticks other = {{kPositions, kSwitchesInfo, kStatus},
                         {kInfoIdentity},
                         {kPositions, kSwitchesInfo, kStatus},
                         {kInfoLive}};
    for (const auto& tick : other) EXPECT_EQ(Tick(), tick);
    // Types with bit 0x8 or bit 0x100000 read positions only in the last phase.
    for (unsigned type : {0x8u, 0x100004u}) {
        g_ControllerType = type;
        // Starts each type at phase 0, so that its four expected ticks line up with the rotation.
        g_PollTick = 0;
        const Ticks typed = {{kSwitchesInfo, kStatus}, {kInfoIdentity}, {kInfoLive}, {kPositions}};
        for (const auto& tick : typed) EXPECT_EQ(Tick(), tick) << std::hex << type;
    }
}

TEST_F(PollingTimerTest, ModulePageReadsStatusWithPositionsThenPositions) {
    g_PollState = 4;
    // The 1 in lParam asks for the positions along with the status, so this phase needs no
    // separate positions request.
    const Posted status{WM_TASK_OVRA_STATUS, 0, 1};
    const Posted positions{WM_TASK_OVRA_POSITIONS, 0, 0};
    const Ticks want = {{status}, {positions}, {positions}, {positions}, {status}};
    for (const auto& tick : want) EXPECT_EQ(Tick(), tick);
}

TEST_F(PollingTimerTest, PollStatesWithoutRequestsStillAdvanceTheTick) {
    g_PollState = 5;
    EXPECT_TRUE(Tick().empty());
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(g_PollTick.load(), 2);
    // State 0 leaves the counter alone, unlike state 5, which posts nothing either but still
    // counts.
    g_PollState = 0;
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(g_PollTick.load(), 2);
}

TEST_F(PollingTimerTest, ClosedGatePostsNothingAndMovesNoCounter) {
    g_PollState = 2;
    g_Settings.DetectCtrlChange = 2;
    // Nonzero starting values, so that a reset would show up as well as an increment. The check
    // count of 3 also keeps the final tick clear of a serial check: it brings the count to 4, and
    // the check comes with the fifth.
    g_PollTick = 1;
    g_SerialCheckTicks = 3;
    struct Closer {
        const char* name;
        void (*close)();
        void (*open)();
    };
    // Each entry closes the gate by one condition and opens it again, so every condition is tested
    // alone. The lambdas capture nothing, which lets them convert to plain function pointers.
    const Closer closers[] = {
        {"suspended", [] { g_PollingSuspended = 1; }, [] { g_PollingSuspended = 0; }},
        {"busy", [] { g_WorkerBusy = 1; }, [] { g_WorkerBusy = 0; }},
        {"not connected", [] { g_Connected = 0; }, [] { g_Connected = 1; }},
        {"not idle", [] { g_WorkerThread->m_bIdle = 0; }, [] { g_WorkerThread->m_bIdle = 1; }},
    };
    for (const Closer& c : closers) {
        c.close();
        EXPECT_TRUE(Tick().empty()) << c.name;
        EXPECT_EQ(g_PollTick.load(), 1) << c.name;
        EXPECT_EQ(g_SerialCheckTicks.load(), 3) << c.name;
        c.open();
    }
    // Kept so that the driver can be put back; the last tick and TearDown run with it.
    CMorvaDriver* driver = g_Driver;
    g_Driver = nullptr;
    EXPECT_TRUE(Tick().empty());
    g_Driver = driver;
    // The rotation goes on where it stopped.
    EXPECT_EQ(Tick(), (std::vector<Posted>{kJoystick, kPositions}));
}

TEST_F(PollingTimerTest, NoWorkerClosesTheGate) {
    EXPECT_TRUE(PollingGateOpen());
    // Only the pointer is hidden while the thread lives on. It has to be restored, because
    // TearDown expects EndWorkerThread to succeed.
    CMorvaThread* worker = g_WorkerThread;
    g_WorkerThread = nullptr;
    EXPECT_FALSE(PollingGateOpen());
    g_WorkerThread = worker;
}

TEST_F(PollingTimerTest, PageSwitchStartsTheNewPageAtPhaseZero) {
    g_PollState = 2;
    // Two ticks bring the rotation to phase 2. Without the reset below, the new page would begin
    // with switches instead of status.
    Tick();
    Tick();
    // What the page switch does to the rotation.
    g_PollTick = 0;
    g_PollState = 1;
    EXPECT_EQ(Tick(), (std::vector<Posted>{kAutoStatus, kStatus, kPositions}));
}

TEST_F(PollingTimerTest, LooseCheckRunsOnlyOnPollingPagesStrictOnEveryPage) {
    // 1 is the loose check and 2 the strict one. The poll state is still 0 here, so the loose
    // check does not even count its ticks.
    g_Settings.DetectCtrlChange = 1;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(g_SerialCheckTicks.load(), 0);

    g_Settings.DetectCtrlChange = 2;
    Ticks ticks;
    // The check falls on every fifth tick, at i = 4 and i = 9, and its count starts over
    // afterwards. That leaves it at 0 for the loose part below, where the fifth tick is again the
    // one that posts.
    for (int i = 0; i < 10; ++i) ticks.push_back(Tick());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ticks[i], (i % 5 == 4 ? std::vector<Posted>{kCheck} : std::vector<Posted>{})) << i;

    g_Settings.DetectCtrlChange = 1;
    g_PollState = 5;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(Tick(), (std::vector<Posted>{kCheck}));
}

TEST_F(PollingTimerTest, CheckCountRunsAcrossPageSwitches) {
    g_Settings.DetectCtrlChange = 2;
    g_PollState = 2;
    // Three ticks here and two after the page switch make five. Resetting g_PollTick must not
    // touch the separate count of the serial check.
    for (int i = 0; i < 3; ++i) Tick();
    g_PollTick = 0;
    g_PollState = 0;
    Tick();
    EXPECT_EQ(Tick(), (std::vector<Posted>{kCheck}));
}

TEST_F(PollingTimerTest, OtherTimersAdvanceTheRotationButPostNoRequests) {
    g_Settings.DetectCtrlChange = 2;
    g_PollState = 2;
    // Timer 3 moves the rotation but not the check count. Six ticks leave it at 6 modulo 4 = 2, so
    // the next tick of timer 1 posts the switches phase.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Tick(3).empty());
    EXPECT_EQ(g_PollTick.load(), 6);
    EXPECT_EQ(g_SerialCheckTicks.load(), 0);
    EXPECT_EQ(Tick(), (std::vector<Posted>{kSwitchesMove, kPositions}));
}

TEST_F(PollingTimerTest, SuspensionDuringTheTickDropsTheClosingPositionRequest) {
    g_PollState = 2;
    std::vector<Posted> posted;
    // Calls PollingTick directly because the recorder has to change state in the middle of a tick.
    // Phase 0 would post status and then positions; the second is dropped, so suspension is looked
    // at again before the closing request and not just at the gate.
    PollingTick(1, [&posted](unsigned id, std::int32_t w, std::int32_t l) {
        posted.push_back({id, w, l});
        // A page that takes the controller for itself right after the first request.
        g_PollingSuspended = 1;
    });
    EXPECT_EQ(posted, (std::vector<Posted>{kStatus}));
}

}  // namespace
