// The position-list run of the worker thread and the pause both runs make. The run reads
// the page's buttons from their mirrors and the targets from the row store; the page's
// end of a run, its counter and every message box run on the user-interface thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/page_helpers.h"
#include "core/settings.h"
#include "files/position_list_file.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_inputs.h"
#include "link/unit_gate.h"
#include "link/worker_tasks.h"
#include "pages/tools/position_list_page.h"
#include "platform/clock.h"
#include "sync/error_texts.h"
#include "sync/reply_patterns.h"

namespace {

constexpr int kKeyTimeoutMs = 300;
constexpr int kLineTimeoutMs = 250;
constexpr int kErrorTextSize = 64;
constexpr char kCaption[] = "Position List";

// Decisions of WaitPositionListInput.
enum : int { kDecideStop = 0, kDecideNext = 1, kDecidePrevious = -1, kDecideJump = -2, kDecideAuto = 2 };
// Stop states of the previous step.
enum : int { kNotStopped = 0, kStoppedForward = 1, kStoppedBack = -1, kStoppedOther = 2 };

// Rows count from 0 here and last is one past the final row. From 3 and To 5 in a list of ten rows
// give first 2 and last 5, so rows 2, 3 and 4 are run.
struct RowRange {
    int first = 0;
    int last = 0;
    bool valid() const { return first >= 0 && last >= first; }
};

// The settings count rows from 1, hence the minus one for the start; the end needs none because it
// is exclusive. The end is capped at count but the start is not: From 12 in a list of ten gives
// first 11 and last 10, which valid() rejects.
RowRange ComputeRange(int count) {
    const PositionListSettings& s = g_PositionListSettings;
    RowRange r;
    r.first = s.FromItem != 0 ? s.ValFromItem - 1 : 0;
    r.last = s.ToItem != 0 ? std::min(s.ValToItem, count) : count;
    return r;
}

// The row's targets for the first axisCount axes; the axes moved end with the last
// filled cell.
struct RowTarget {
    double values[4] = {};
    int axes = 0;
};

// Cell 0 of a row holds no target, so axis 0 reads cell 1. With the first and third cells filled
// and the second empty, axes becomes 3, and the second axis takes part in the move with whatever
// CellValue makes of an empty text.
RowTarget ReadRow(int row) {
    RowTarget t;
    const PositionListCells cells = g_PositionListPage.List().Rows().Row(row);
    const int count = std::clamp(g_AxisCount, 0, 4);
    for (int axis = 0; axis < count; ++axis) {
        const std::string text = cells[static_cast<std::size_t>(axis + 1)].substr(0, 31);
        t.values[axis] = CellValue(text);
        if (!text.empty()) t.axes = axis + 1;
    }
    return t;
}

std::string StopKeyMoveCommand(const RowTarget& t) {
    std::string command = "!autostatus 1\r!moa";
    const int count = std::clamp(g_AxisCount, 0, 4);
    for (int axis = 0; axis < count; ++axis) command += " " + TrimmedDouble(t.values[axis], 12, true);
    return command + "\r";
}

// The condition each waiting loop checks between polls, so that a stop, a lost driver or a changed
// page button ends the wait within about one poll.
bool ListRunAlive(const CMorvaThread& w) {
    const CDialog5& page = g_PositionListPage;
    return w.NotStopped() && g_Driver != nullptr && page.m_bStartChecked.load() != 0 &&
           page.m_bAbortChecked.load() == 0;
}

bool ListPageGone(const CMorvaThread& w) {
    return w.m_pMainDlg == nullptr || w.m_pMainDlg->window(WorkerTarget::PositionListPage) == nullptr;
}

void PostListState(CMorvaThread& w, int state) {
    w.PostToWindow(WorkerTarget::PositionListPage, WM_POSLIST_STATE, state);
}

// The HDI key poll of an attached run: next, previous, stop, kRunWaitMore or kRunStop.
int PollListHdiKeys(CMorvaThread& w, int& previous) {
    const RunIoOptions& io = g_PositionListSettings.Io;
    // A key number of 0 means that direction has no key; keys are numbered 1 to 4 and index the
    // reply less one. With neither set, or one above 4, there is nothing to poll and the run
    // stops.
    if ((io.HdiKey == 0 && io.HdiKey2 == 0) || io.HdiKey > 4 || io.HdiKey2 > 4) return kDecideStop;
    char reply[16] = {};
    if (!ReadRunInput(w, "key\r", reply, kKeyTimeoutMs, kHdiKeyError, kCaption)) return kRunStop;
    int keys[4] = {};
    if (IntList(reply, keys, 4) != 4) {
        ReportRunInputError(w, kHdiKeyError, 0, kCaption);
        return kRunStop;
    }
    const int forward = io.HdiKey > 0 ? keys[io.HdiKey - 1] : 0;
    const int back = io.HdiKey2 > 0 ? keys[io.HdiKey2 - 1] : 0;
    // Both keys released: this arms the edge check for a later poll of the same wait.
    if (forward == 0 && back == 0) {
        previous = 1;
        return kRunWaitMore;
    }
    // With Edge set, a press counts once a release has been seen in this wait. A key still held
    // from the last step reads 1 while previous is 2 and is passed over; after a poll with both
    // keys at 0, the next 1 gives the step. Forward wins when both are pressed.
    const bool edgeSeen = io.Edge == 0 || previous == 1;
    if (forward == 1) return edgeSeen ? kDecideNext : kRunWaitMore;
    if (back != 1) return kRunStop;
    return edgeSeen ? kDecidePrevious : kRunWaitMore;
}

// The released input of an attached run; kRunStop ends the run.
int WaitListIo(CMorvaThread& w) {
    const RunIoOptions& io = g_PositionListSettings.Io;
    // Neither 0 nor 1, so a key already down when the wait begins is not taken for a fresh press.
    int previous = 2;
    for (;;) {
        // The value returned here hardly matters: WaitPositionListInput looks at the jump row
        // itself and turns the result into kDecideJump.
        if (w.m_nListJumpRow.load() >= 0) return kDecideNext;
        if (!ListRunAlive(w)) return kRunStop;
        // An input option other than 2 or 3 has nothing to poll, so the step is released at once.
        int step = kDecideNext;
        if (io.OptionInput == 2) step = PollListHdiKeys(w, previous);
        if (io.OptionInput == 3) step = PollAuxInput(w, io, previous, kCaption);
        if (step != kRunWaitMore) return step;
        steady::sleepMs(1);
    }
}

int WaitListStepRequest(CMorvaThread& w) {
    PositionListSettings& s = g_PositionListSettings;
    // A jump also ends this wait. The request is then usually 0 and yields kDecideStop, which
    // WaitPositionListInput replaces with kDecideJump because it tests the jump row before it
    // returns the result.
    while (s.StepRequest.load() == 0 && w.m_nListJumpRow.load() < 0) {
        if (!ListRunAlive(w)) return kRunStop;
        steady::sleepMs(1);
    }
    // Reading and clearing in one operation uses each request once and loses none that arrives
    // between the two.
    const int request = s.StepRequest.exchange(0);
    return request > 0 ? kDecideNext : (request < 0 ? kDecidePrevious : kDecideStop);
}

// Returns false in every case, so a caller can end the run and report that end in one return
// statement.
bool EndListRun(CMorvaThread& w, int error) {
    w.EndPositionListRun(error);
    return false;
}

// The stop-key move: the command goes out unchecked, then the key is polled until the
// controller's status line reports the end of the move; the first press during the move
// stops it. False when the run has ended.
MoveRun SendStopKeyMove(const RowTarget& target) {
    MoveRun move(StopKeyMoveCommand(target));
    move.Start(kLineTimeoutMs);
    return move;
}

// lastKeyLevel belongs to the caller and outlives the move, so a key held down since the previous
// row does not stop this one: levels 1, 1 do nothing, while 0 followed by 1 sends the stop.
// stopState records the direction that was interrupted, which the next step needs.
bool AwaitStopKeyMove(CMorvaThread& w, MoveRun& move, int decision, int& stopState, int& lastKeyLevel) {
    const std::string poll = "key" + std::to_string(g_PositionListSettings.Io.HdiStopKey) + "\r";
    for (;;) {
        if (!ListRunAlive(w)) return EndListRun(w, 0);
        char reply[32] = {};
        if (const int r = g_Driver->TVQ_SendString(poll.c_str(), reply, 31, 1, kKeyTimeoutMs); r != 0)
            return EndListRun(w, r);
        // The key's reply never is the status line, which waits for this read.
        if (std::string status; move.AwaitEnd(status, 0) == 0) {
            if (stopState == kNotStopped) PostListState(w, kListStateArrived);
            return true;
        }
        // Tested after the end of the move, so a missing key reply does no harm once the move is
        // over. During the move it ends the run, with error 0 and therefore without a message box.
        if (reply[0] == '\0') return EndListRun(w, 0);
        const int level = reply[0] == '1' ? 1 : 0;
        if (stopState == kNotStopped && level == 1 && lastKeyLevel == 0) {
            // The loop goes on after the stop command until the end of the move is reported. The
            // arrived state is not posted for a stopped move, and stopState keeps a second press
            // from sending the command again.
            if (const int r = g_Driver->TVQ_SendString("!a\r", nullptr, 0, 0, kLineTimeoutMs); r != 0)
                return EndListRun(w, r);
            stopState = decision == kDecideNext
                            ? kStoppedForward
                            : (decision == kDecidePrevious ? kStoppedBack : kStoppedOther);
            PostListState(w, kListStateStopped);
        }
        lastKeyLevel = level;
    }
}

// Moves to a row, fires the trigger, refreshes and pauses; false when the run has ended.
bool MoveToListRow(CMorvaThread& w, int row, int decision, int& stopState, int& lastKeyLevel) {
    const PositionListSettings& s = g_PositionListSettings;
    // The selection is made on the user-interface thread, so the row number is captured by value;
    // this call does not wait for it.
    CMorvaThread::PostToUi([row](WorkerUi&) { g_PositionListPage.List().SelectRow(row); });
    const RowTarget target = ReadRow(row);
    // A row without a value is no target: the stage stays where it is.
    if (target.axes == 0) {
        PostListState(w, kListStateArrived);
        if (s.Pause > 0) w.PauseRun(s.Pause);
        return true;
    }
    // The command text has no place for the relative flag, so a relative run goes through
    // TVQ_MoveEx even when a stop key is set.
    const bool stopKey = s.AttachIO == 1 && s.Io.OptionInput == 2 && s.Io.HdiStopKey > 0 && s.Relative == 0;
    // The result and the MoveRun live outside the block below: UnitSend is then gone before the
    // wait for the end of the move or an error's message box begins, and neither holds it for that
    // long.
    int moved = 0;
    MoveRun stopKeyMove;
    {
        // The row's values are in the axes' units as the page shows them, still when the
        // move goes out.
        UnitSend send;
        // One bit for each axis that moves: three axes give (1 << 3) - 1 = 7, bits 0 to 2.
        if (!send.AxisUnitsWritten((1 << target.axes) - 1)) return EndListRun(w, 0);
        PostListState(w, kListStateMoving);
        if (stopKey) {
            stopKeyMove = SendStopKeyMove(target);
        } else {
            const double* v = target.values;
            moved = g_Driver->TVQ_MoveEx(v[0], v[1], v[2], v[3], s.Relative, 1, target.axes);
        }
    }
    if (stopKey) {
        if (!AwaitStopKeyMove(w, stopKeyMove, decision, stopState, lastKeyLevel)) return false;
    } else {
        if (moved != 0) return EndListRun(w, moved);
        PostListState(w, kListStateArrived);
    }
    if (s.AttachIO == 1 && s.Io.OptionOutput == 1) SendRunTrigger();
    w.ReadStatus(0, 0);
    w.ReadPositions(0, 0);
    if (s.Pause > 0) w.PauseRun(s.Pause);
    return true;
}

// A completed pass: the counter goes up on the page.
void CountListPass() {
    ++g_PositionListPage.m_nLoopCounter;
    CMorvaThread::PostToUi([](WorkerUi&) { g_PositionListPage.UpdateLoopCounter(); });
}

void NormalListEnd(CMorvaThread& w) {
    // When the run was stopped or its page is gone, nothing is posted and no buffer is flushed;
    // for a stop, RunPositionListTask resets the page.
    if (!w.NotStopped() || ListPageGone(w)) return;
    PostListState(w, kListStateEnded);
    CMorvaThread::PostToUi([](WorkerUi&) { g_PositionListPage.StopPositionList(); });
    if (g_Driver != nullptr) g_Driver->TVQ_FlushBuffer(0);
}

// The row a step goes to, and whether it moves there and the run goes on after it.
struct ListStep {
    int row = 0;
    int passes = 0;
    bool move = false;
    bool goOn = true;
};

// After a stopped forward move or jump, row still names the unreached target, so a manual Next
// repeats it: stopped on the way forward to row 4, Next goes to 4 again. Stopped on the way back
// to row 4, Next goes to 5.
void StepForward(ListStep& st, const RowRange& range, bool automatic, int stopState) {
    const PositionListSettings& s = g_PositionListSettings;
    if (automatic || stopState <= 0) ++st.row;
    const auto wrap = [&] {
        CountListPass();
        st.row = range.first;
        ++st.passes;
    };
    // While Loop is on, RunPositionList sets passes to -3 before every step, so one wrap makes -2,
    // short of any Loops from 0 up. Once Loop is off, a negative count left over from it is read
    // as 0.
    const auto limitReached = [&] { return (s.Loop == 0 && st.passes < 0 ? 0 : st.passes) >= s.Loops; };
    if (automatic) {
        // With rows 0 to 2 and Loops 2, the first time row reaches 3 it wraps to 0 with one pass
        // done and moves on. The second time two passes are done, so the run ends without a move.
        if (st.row >= range.last) wrap();
        st.move = !limitReached();
        st.goOn = st.move;
        return;
    }
    if (st.row < range.last) {
        st.move = true;
    } else if (s.Loop == 0 && s.Loops <= 0) {
        // Without looping, Next on the last row stays there: no move is made, but the run goes on
        // and waits for the next step.
        st.row = range.last - 1;
    } else {
        wrap();
        st.move = true;
    }
    // Overrides the move chosen above: the wrap that completes the last pass ends the run instead
    // of returning to the first row.
    if (s.Loops > 0 && limitReached()) {
        st.move = false;
        st.goOn = false;
    }
}

void StepBack(ListStep& st, const RowRange& range, int stopState) {
    const PositionListSettings& s = g_PositionListSettings;
    // The mirror of StepForward: a stopped backward move leaves its target in row, so Previous
    // repeats that row. After any other move it goes one row up.
    if (stopState >= 0) --st.row;
    if (st.row >= range.first) {
        st.move = true;
    } else if (s.Loop == 0 && s.Loops >= 0) {
        // At the top without looping the row is held and no move is made; otherwise the step
        // continues from the last row of the range. Going back over the top does not count as a
        // pass.
        st.row = range.first;
    } else {
        st.row = range.last - 1;
        st.move = true;
    }
}

}  // namespace

// Runs before every step and decides in a fixed order: a stop outranks a jump, and a jump outranks
// the step that was waited for. With neither attached inputs nor single steps the result is
// kDecideAuto at once.
int CMorvaThread::WaitPositionListInput() {
    const PositionListSettings& s = g_PositionListSettings;
    const CDialog5& page = g_PositionListPage;
    if (!NotStopped() || g_Driver == nullptr || ListPageGone(*this)) return kDecideStop;
    // Halt holds the run between two rows, not during a move. A jump request gets past it.
    while (page.m_bHaltChecked.load() != 0 && m_nListJumpRow.load() < 0) {
        if (!ListRunAlive(*this)) return kDecideStop;
        steady::sleepMs(1);
    }
    int result = kDecideAuto;
    if (s.AttachIO == 1) {
        result = WaitListIo(*this);
    } else if (s.WaitForKey == 1) {
        result = WaitListStepRequest(*this);
    }
    if (result == kRunStop) return kDecideStop;
    if (page.m_bAbortChecked.load() != 0 || page.m_bStartChecked.load() == 0) return kDecideStop;
    if (m_nListJumpRow.load() >= 0) return kDecideJump;
    return result;
}

void CMorvaThread::EndPositionListRun(int error) {
    if (!NotStopped() || ListPageGone(*this)) return;
    PostListState(*this, kListStateEnded);
    // An aborted command is no error to the user, so it ends the run like error 0, without a box.
    // The page's buttons are reset after the box call.
    if (error != 0 && error != MORVA_ERR_ABORTED) {
        char text[kErrorTextSize] = {};
        GetErrorText(text, kErrorTextSize, error);
        char message[160];
        std::snprintf(message, sizeof message, "Error %d: %s", error, text);
        ShowRunBox(*this, message, std::string(kCaption) + " aborted on Error!", ui::Icon::Error);
    }
    PostToUi([](WorkerUi&) { g_PositionListPage.StopPositionList(); });
    if (g_Driver != nullptr) g_Driver->TVQ_FlushBuffer(0);
}

void CMorvaThread::RunPositionList() {
    const PositionListSettings& s = g_PositionListSettings;
    if (g_Driver == nullptr) return NormalListEnd(*this);
    // The row count is taken once for the whole run, whereas the range is computed again after
    // each wait, so changed From and To values apply from the next step.
    const int count = g_PositionListPage.List().Rows().Count();
    g_Driver->TVQ_FlushBuffer(0);
    ReadStatus(0, 0);
    ReadPositions(0, 0);
    RowRange range = ComputeRange(count);
    if (count <= 0 || !range.valid()) return NormalListEnd(*this);
    ListStep st;
    // One row before the start, because StepForward adds one before it looks: with first 2, row
    // begins at 1 and the first step goes to 2.
    st.row = range.first - 1;
    const int jump = m_nListJumpRow.load();
    if (jump >= 0 && s.Relative == 0 && jump >= range.first && jump < range.last) st.row = jump - 1;
    int stopState = kNotStopped;
    int lastKeyLevel = 0;
    while (st.goOn) {
        if (s.Loop != 0) st.passes = -3;
        const int decision = WaitPositionListInput();
        range = ComputeRange(count);
        if (!range.valid()) break;
        st.move = false;
        if (decision == kDecideStop) return EndPositionListRun(0);
        if (decision != kDecidePrevious && decision != kDecideJump) {
            StepForward(st, range, decision != kDecideNext, stopState);
        } else if (decision == kDecidePrevious) {
            StepBack(st, range, stopState);
        } else if (const int target = m_nListJumpRow.load(); target >= 0) {
            st.row = target;
            // Any negative value means no jump; without this the next wait would return the same
            // jump again.
            m_nListJumpRow = -2;
            st.move = true;
        }
        // Cleared after the step has used it and before the move that may set it anew.
        stopState = kNotStopped;
        if (st.move && !MoveToListRow(*this, st.row, decision, stopState, lastKeyLevel)) return;
    }
    NormalListEnd(*this);
}

// ---- The pause of both runs -------------------------------------------------------------

void CMorvaThread::PauseRun(double seconds) {
    // The wait is cut into short sleeps so that a stop or the loss of the driver ends it early;
    // 0.25 seconds becomes 250 ms. After a stop the closing text is left unset.
    if (seconds == 0) return;
    const std::int64_t start = steady::nowMs();
    if (!NotStopped()) return;
    SetRunPauseText("| Pause...");
    const auto wait = static_cast<std::int64_t>(seconds * 1000.0);
    while (steady::nowMs() - start < wait) {
        if (!NotStopped() || g_Driver == nullptr) break;
        steady::sleepMs(1);
    }
    if (!NotStopped()) return;
    SetRunPauseText("| Pause");
}

void RunPositionListTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    worker.RunPositionList();
    // A run the STOP ended leaves silently; its page is reset all the same.
    if (worker.m_bAbort.load() != 0 && worker.m_bExit.load() == 0)
        CMorvaThread::PostToUi([](WorkerUi&) { g_PositionListPage.StopPositionList(); });
}
