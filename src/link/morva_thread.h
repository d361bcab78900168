#pragma once
// The worker thread: long and periodic controller work runs here so the user-interface
// thread never waits on it. Requests arrive as thread messages (link/worker_messages.h)
// and are carried out one at a time, each to its end, by the task the task list gives
// for the request (link/worker_task.h).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/worker_messages.h"
#include "link/worker_ui.h"
#include "platform/ui/message.h"

namespace ui {
class ThreadQueue;
}

class CMorvaThread {
  public:
    CMorvaThread();
    ~CMorvaThread();
    CMorvaThread(const CMorvaThread&) = delete;
    CMorvaThread& operator=(const CMorvaThread&) = delete;

    // The thread is created suspended: it takes no message before Resume.
    void Resume();
    void PostThreadMessage(unsigned id, ui::WParam wParam = 0, ui::LParam lParam = 0);
    bool IsWorkerThread() const;
    bool IsRunning() const { return m_bRunning.load() != 0; }
    // Lets a thread that would not end run on by itself; its object must then live on.
    void Detach();

    // How many messages have been posted so far; the n-th posted is the n-th taken.
    std::uint64_t PostedCount() const;
    // True once the first n messages have been handled (or the thread has ended).
    bool HandledThrough(std::uint64_t n) const { return m_nHandled.load() >= n || !IsRunning(); }
    // Every task among the first n messages that has not started yet starts stopped.
    void StopThrough(std::uint64_t n);

    // Steady-clock milliseconds when the current task started.
    std::atomic<std::int64_t> m_nTaskStart{0};
    std::atomic<int> m_nCurrentMsg{0};
    std::atomic<int> m_bAbort{0};
    std::atomic<int> m_bExit{0};
    // 0 until the first idle moment.
    std::atomic<int> m_bIdle{0};
    // 0 until the thread has first looked at its messages (it is idle then, or runs the
    // task it took): before, it runs nothing, however long the system takes to start it.
    std::atomic<int> m_bReady{0};
    std::atomic<double> m_dBootTime{0.0};
    std::atomic<int> m_nListJumpRow{-1};
    // The time base of the oscilloscope's sampling: a high-resolution counter (the steady
    // clock's ticks) and its rate, set when the thread starts.
    std::atomic<std::int64_t> m_nQpcFrequency{1};
    // Counter ticks per millisecond; the oscilloscope sets it to its sampling interval.
    std::atomic<std::int64_t> m_nTicksPerMs{-1};
    std::atomic<std::int64_t> m_nTicksPerMsBase{-1};
    std::atomic<double> m_dTicksPer100us{1.0};
    std::atomic<std::int64_t> m_nQpcStart{0};
    std::atomic<std::int64_t> m_nQpcLast{0};
    static std::int64_t CounterNow();

    // The main window; set before the thread is resumed and never changed.
    WorkerUi* m_pMainDlg = nullptr;

    // True while the current task has neither an abort nor an exit request.
    bool NotStopped() const { return m_bExit.load() == 0 && m_bAbort.load() == 0; }

    // While the current task puts back what its run changed for its own time
    // (link/run_put_back.h): its driver calls are spared the aborts of STOP, the pause and
    // the shut-down until its time-out has passed, and those wait for it meanwhile.
    void BeginPutBack();
    void EndPutBack();
    bool PutBackSpared() const;

    // Hands a notification to a window, in order with everything else the worker hands
    // over, and goes on at once.
    void PostToWindow(WorkerTarget target, unsigned id, ui::WParam wParam = 0, ui::LParam lParam = 0);
    // Waits until the window has handled the notification; false when the thread is told
    // to exit first.
    bool SendToWindow(WorkerTarget target, unsigned id, ui::WParam wParam = 0, ui::LParam lParam = 0);
    // Writes a control's text only when it differs, so unchanged read-outs do not flicker.
    void SetWindowTextIfChanged(WorkerTarget target, int controlId, std::string text);
    // The same for a text that holds words of the current language: it is put together
    // on the user-interface thread, which owns the language.
    void SetWindowTextIfChanged(WorkerTarget target, int controlId, std::function<std::string()> compose);
    void ShowWindowItem(WorkerTarget target, int controlId, bool show);
    // Hands any other call on the main window to the user-interface thread.
    static void PostToUi(std::function<void(WorkerUi&)> call);

    // The position and status read-outs of the main window, run on the worker thread.
    int ReadPositions(std::int32_t wParam, std::int32_t lParam);
    int ReadStatus(std::int32_t wParam, std::int32_t lParam);

    // The Info page's read-out: part 0 the identity, 1 the live values.
    void ReadControllerInfo(int part);
    // "-" into the Info page's values after a failed query, unless the connection is gone.
    void ResetControllerInfo();
    // Identifies the input device and writes its name into the control; the device id,
    // 16 when nothing was read. wheel (may be null) tells whether a multi-function wheel
    // is present.
    int GetHdiIdText(WorkerTarget target, int controlId, int* wheel);

    // The position-list run: steps through the page's rows until it ends by itself, by
    // the page or on an error; the step decision (0 stop, 1 next, -1 previous, -2 jump to
    // m_nListJumpRow, 2 automatic); the end after an error (a box unless 0 or aborted).
    void RunPositionList();
    int WaitPositionListInput();
    void EndPositionListRun(int error);
    // The meander run: a raster of steps and lines, optionally over Z layers and endless;
    // the wait before each move (1 go on, 0 stop); the end of a run that was not stopped,
    // after the run has given the joystick back the state it had at the start.
    void RunMeander();
    int WaitMeanderInput();
    void EndMeanderRun();
    // The pause after a step of either run; it ends early on abort or exit only.
    void PauseRun(double seconds);

    // True once the main window is gone: nothing may be reported any more.
    bool MainWindowGone() const { return m_pMainDlg == nullptr; }

  private:
    struct Message {
        unsigned id;
        std::int32_t wParam;
        std::int32_t lParam;
        std::uint64_t number;
    };

    void Run();
    // Both return false when the thread is to end.
    bool PreTranslateMessage(const Message& msg);
    bool OnIdle();
    bool WaitForMessage(Message& msg);
    void RunTask(const Message& msg);
    void ShowEncoderBox(int show);
    void ReportAxisState(unsigned status, unsigned limit, unsigned extra);

    // Steady-clock milliseconds of the next forced report of the position marks.
    std::int64_t m_nNextMarksReport = 0;
    std::unique_ptr<ui::ThreadQueue> m_queue;
    std::uint64_t m_nPosted = 0;
    // Touched only by the worker.
    std::uint64_t m_nTaken = 0;
    std::atomic<std::uint64_t> m_nHandled{0};
    std::atomic<std::uint64_t> m_nStopThrough{0};
    struct Native;
    std::unique_ptr<Native> m_native;
    std::atomic<int> m_bRunning{0};
    // Steady-clock milliseconds until which a put-back under way is spared; 0: none runs.
    std::atomic<std::int64_t> m_nPutBackUntil{0};
    // Touched only by the worker: put-backs inside put-backs share the outermost's time.
    int m_nPutBackDepth = 0;
};

// How long a run's put-back is spared the aborts, and so how much longer the pause and
// the shut-down wait for the worker while one runs: a put-back is a few settings, each a
// command and the controller's error answer (a resynchronisation first, at the most).
inline constexpr std::chrono::milliseconds kPutBackTime{2000};

// Ends the driver calls in progress (TVQ_SetAbortFlag) to stop the worker's task, as
// STOP, the pause and the shut-down do; not while the worker puts back what its run
// changed (within the put-back's time-out), whose calls run to their own end.
void AbortDriverCalls();

// The one worker; null before start-up and after shut-down.
extern CMorvaThread* g_WorkerThread;

// Set by the worker during tasks that drive the controller for a long time; the polling
// timer posts nothing while it is set.
extern std::atomic<int> g_WorkerBusy;
// Set by whoever talks to the controller outside the worker; the polling timer posts
// nothing while it is set.
extern std::atomic<int> g_PollingSuspended;

// The extra word of the current status read-out; the main window reads it when it
// handles WM_AXIS_STATE.
extern std::atomic<unsigned> g_AxisExtraWord;

// True when a controller is connected and the driver library is bound.
bool ControllerReachable();

// Creates the worker suspended, gives it its main window and starts it.
void StartWorkerThread(WorkerUi* mainDlg);

// For tests: runs on every worker that starts, before it looks at its messages, as a
// loaded machine that gives the new thread the processor late holds it there. Empty:
// nothing runs.
void SetWorkerStartHook(std::function<void(const CMorvaThread&)> hook);

// Ends the worker at shut-down: asks it three ways, ends driver calls in progress and
// waits up to about 2.5 s (longer while a put-back runs, up to its time-out), serving the
// worker's calls meanwhile; a worker that is not in a task then is waited for until it
// ends (up to 30 s), since nothing can hold it. Returns
// true when the thread ended. A thread that still runs is left to itself (never killed);
// the caller must then keep the driver library loaded.
bool EndWorkerThread();

// The workers EndWorkerThread had to leave running, in the order it left them; each
// ends by itself once its driver call returns.
const std::vector<CMorvaThread*>& DetachedWorkers();

// The pause a page or engine makes before it talks to the controller itself: stops the
// worker's task and every task already posted (never a firmware download), waits at most
// 50 x 20 ms until they have ended (longer while the task puts back what its run changed,
// up to the put-back's time-out; not when called on the worker itself) and discards
// stale input; a reply still owed to a stopped task can then reach no one.
void PauseWorker();
