#include "link/morva_thread.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/log.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/worker_task.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/ui_thread.h"

CMorvaThread* g_WorkerThread = nullptr;
std::atomic<int> g_WorkerBusy{0};
std::atomic<int> g_PollingSuspended{0};

namespace {

// How often a worker waiting for messages looks at its exit flag and the main window.
// The shut-down posts its end request as well, which wakes the worker at once; the look
// only catches an end without a message, so it is seldom: every wake-up of an idle
// worker costs processor time (at 20 ms it was half of what idle polling costs).
constexpr std::chrono::milliseconds kExitPoll{100};

bool DriverBound() {
    return g_Driver != nullptr;
}

std::function<void(const CMorvaThread&)>& WorkerStartHook() {
    static std::function<void(const CMorvaThread&)> hook;
    return hook;
}

// A firmware download is never stopped halfway.
bool IsFirmwareTask(unsigned id) {
    return id == WM_TASK_FIRMWARE_UPDATE || id == WM_TASK_MULTI_FIRMWARE_UPDATE;
}

// An abort and the start of a put-back exclude each other: an abort either comes before
// the put-back's first call, which it does not reach, or not at all while it is spared.
std::mutex g_AbortLock;

}  // namespace

void CMorvaThread::BeginPutBack() {
    if (m_nPutBackDepth++ > 0) return;
    const std::lock_guard lock(g_AbortLock);
    m_nPutBackUntil = steady::nowMs() + kPutBackTime.count();
}

void CMorvaThread::EndPutBack() {
    if (--m_nPutBackDepth > 0) return;
    m_nPutBackUntil = 0;
}

bool CMorvaThread::PutBackSpared() const {
    const std::int64_t until = m_nPutBackUntil.load();
    return until != 0 && steady::nowMs() < until;
}

void AbortDriverCalls() {
    if (g_Driver == nullptr) return;
    const std::lock_guard lock(g_AbortLock);
    const CMorvaThread* worker = g_WorkerThread;
    if (worker != nullptr && worker->PutBackSpared()) return;
    g_Driver->TVQ_SetAbortFlag();
}

struct CMorvaThread::Native {
    std::thread thread;
    std::thread::id id;
    std::mutex startMutex;
    // Numbers and queues a message in one step, so the numbers follow the queue's order.
    mutable std::mutex postMutex;
    std::condition_variable startSignal;
    bool resumed = false;
};

CMorvaThread::CMorvaThread()
    : m_queue(std::make_unique<ui::ThreadQueue>()), m_native(std::make_unique<Native>()) {
    m_bRunning = 1;
    m_native->thread = std::thread([this] {
        {
            std::unique_lock lock(m_native->startMutex);
            m_native->startSignal.wait(lock, [this] { return m_native->resumed; });
        }
        if (const auto hook = WorkerStartHook()) hook(*this);
        Run();
        m_bRunning = 0;
    });
    m_native->id = m_native->thread.get_id();
}

CMorvaThread::~CMorvaThread() {
    if (m_native->thread.joinable()) m_native->thread.join();
}

void CMorvaThread::Resume() {
    {
        std::lock_guard lock(m_native->startMutex);
        m_native->resumed = true;
    }
    m_native->startSignal.notify_one();
}

void CMorvaThread::PostThreadMessage(unsigned id, ui::WParam wParam, ui::LParam lParam) {
    std::lock_guard lock(m_native->postMutex);
    ++m_nPosted;
    m_queue->post(id, wParam, lParam);
}

std::uint64_t CMorvaThread::PostedCount() const {
    std::lock_guard lock(m_native->postMutex);
    return m_nPosted;
}

void CMorvaThread::StopThrough(std::uint64_t n) {
    std::uint64_t current = m_nStopThrough.load();
    while (current < n && !m_nStopThrough.compare_exchange_weak(current, n)) {
    }
}

void CMorvaThread::Detach() {
    m_native->thread.detach();
}

bool CMorvaThread::IsWorkerThread() const {
    return std::this_thread::get_id() == m_native->id;
}

void CMorvaThread::PostToUi(std::function<void(WorkerUi&)> call) {
    // The call looks the main window up when it runs: by then shut-down may have ended
    // the worker, and its calls are dropped.
    ui::postCall([call = std::move(call)] {
        if (g_WorkerThread != nullptr && g_WorkerThread->m_pMainDlg != nullptr)
            call(*g_WorkerThread->m_pMainDlg);
    });
}

void CMorvaThread::PostToWindow(WorkerTarget target, unsigned id, ui::WParam wParam, ui::LParam lParam) {
    if (m_pMainDlg != nullptr) ui::postMessage(m_pMainDlg->window(target), id, wParam, lParam);
}

bool CMorvaThread::SendToWindow(WorkerTarget target, unsigned id, ui::WParam wParam, ui::LParam lParam) {
    if (m_pMainDlg == nullptr) return false;
    ui::Dialog* window = m_pMainDlg->window(target);
    return ui::callOnUiThread([=] { ui::sendMessage(window, id, wParam, lParam); }, m_bExit);
}

void CMorvaThread::SetWindowTextIfChanged(WorkerTarget target, int controlId, std::string text) {
    SetWindowTextIfChanged(target, controlId, [text = std::move(text)] { return text; });
}

void CMorvaThread::SetWindowTextIfChanged(WorkerTarget target, int controlId,
                                          std::function<std::string()> compose) {
    PostToUi([target, controlId, compose = std::move(compose)](WorkerUi& windows) {
        ui::Dialog* window = windows.window(target);
        if (window == nullptr) return;
        const std::string text = compose();
        if (window->itemText(controlId) != text) window->setItemText(controlId, text);
    });
}

void CMorvaThread::ShowWindowItem(WorkerTarget target, int controlId, bool show) {
    PostToUi([=](WorkerUi& windows) {
        ui::Dialog* window = windows.window(target);
        if (window != nullptr) window->showItem(controlId, show);
    });
}

std::int64_t CMorvaThread::CounterNow() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void CMorvaThread::Run() {
    m_bAbort = 0;
    // An end asked for before the thread got the processor (a shut-down right after the
    // start on a loaded machine) stays asked for.
    m_nCurrentMsg = 0;
    m_dBootTime = 0.0;
    m_nListJumpRow = -1;
    using Period = std::chrono::steady_clock::period;
    const std::int64_t frequency = Period::den / Period::num;
    m_nQpcFrequency = frequency;
    m_nTicksPerMs = frequency / 1000;
    m_nTicksPerMsBase = frequency / 1000;
    m_dTicksPer100us = static_cast<double>(frequency) / 10000.0;
    m_nQpcStart = CounterNow();
    for (;;) {
        Message msg{};
        if (!WaitForMessage(msg)) return;
        const bool goOn = PreTranslateMessage(msg);
        m_nHandled = msg.number;
        if (!goOn) return;
    }
}

bool CMorvaThread::WaitForMessage(Message& msg) {
    auto taken = m_queue->get(std::chrono::milliseconds(0));
    if (!taken && !OnIdle()) return false;
    while (!taken) {
        if (m_bExit.load() != 0 || MainWindowGone()) return false;
        taken = m_queue->get(kExitPoll);
    }
    msg = {taken->id, static_cast<std::int32_t>(taken->wParam), static_cast<std::int32_t>(taken->lParam),
           ++m_nTaken};
    return true;
}

bool CMorvaThread::OnIdle() {
    if (m_bExit.load() != 0 || MainWindowGone()) return false;
    m_nCurrentMsg = 0;
    g_WorkerBusy = 0;
    m_bIdle = 1;
    m_bReady = 1;
    return true;
}

bool CMorvaThread::PreTranslateMessage(const Message& msg) {
    if (m_bExit.load() != 0) return false;
    if (msg.id < kTaskRangeFirst || msg.id > kTaskRangeLast) return true;
    if (!ControllerReachable()) {
        qCDebug(logWorker) << "task" << Qt::hex << msg.id << "dropped: no controller";
        return true;
    }
    m_nCurrentMsg = static_cast<int>(msg.id);
    m_bIdle = 0;
    m_bReady = 1;
    m_bAbort = 0;
    // Looked at after the reset: a pause that comes meanwhile sees the task running and
    // stops it itself.
    if (msg.number <= m_nStopThrough.load() && !IsFirmwareTask(msg.id)) m_bAbort = 1;
    m_nTaskStart = steady::nowMs();
    qCDebug(logWorker) << "task" << Qt::hex << msg.id << Qt::dec << msg.wParam << msg.lParam << "starts";
    RunTask(msg);
    qCDebug(logWorker).nospace() << "task " << Qt::hex << msg.id << Qt::dec << " ends after "
                                 << steady::nowMs() - m_nTaskStart.load() << " ms"
                                 << (m_bAbort.load() != 0 ? " (aborted)" : "");
    g_WorkerBusy = 0;
    return m_bExit.load() == 0;
}

void CMorvaThread::RunTask(const Message& msg) {
    if (const WorkerTask task = FindWorkerTask(msg.id)) task(*this, msg.wParam, msg.lParam);
}

bool ControllerReachable() {
    return g_Connected != 0 && DriverBound();
}

void StartWorkerThread(WorkerUi* mainDlg) {
    g_WorkerThread = new CMorvaThread();
    g_WorkerThread->m_pMainDlg = mainDlg;
    g_WorkerThread->Resume();
}

void SetWorkerStartHook(std::function<void(const CMorvaThread&)> hook) {
    WorkerStartHook() = std::move(hook);
}

namespace {

// The shut-down waits about 2.5 s in all (501 steps of 5 ms), the pause 50 x 20 ms.
constexpr std::chrono::milliseconds kEndWait{2505};
constexpr std::chrono::milliseconds kPauseWait{1000};
constexpr std::chrono::milliseconds kAbortRepeat{50};
constexpr std::chrono::milliseconds kIdleEndWait{30000};

bool FirmwareTaskRunning(const CMorvaThread& worker) {
    return IsFirmwareTask(static_cast<unsigned>(worker.m_nCurrentMsg.load()));
}

std::vector<CMorvaThread*>& DetachedWorkerList() {
    // Never destroyed: a detached worker may run on while the process ends.
    static auto* workers = new std::vector<CMorvaThread*>;
    return *workers;
}

// Waits for done while serving the worker's calls. A stopped task may check its flags
// just before the abort and then start another driver call, which that abort no longer
// reaches: so while stopping() holds, the abort is repeated for every call begun since,
// except while the task puts back what its run changed. That put-back is waited for
// beyond the time-out, up to its own.
bool WaitEndingDriverCalls(const CMorvaThread& worker, const std::function<bool()>& done,
                           const std::function<bool()>& stopping, std::chrono::milliseconds timeout) {
    const std::int64_t end = steady::nowMs() + timeout.count();
    std::int64_t nextAbort = steady::nowMs() + kAbortRepeat.count();
    bool over = false;
    const bool ended = ui::waitWhileServing(
        [&] {
            if (done()) return true;
            const std::int64_t now = steady::nowMs();
            if (now >= nextAbort && stopping()) {
                AbortDriverCalls();
                nextAbort = now + kAbortRepeat.count();
            }
            over = now >= end && !worker.PutBackSpared();
            return over;
        },
        timeout + kPutBackTime + kAbortRepeat);
    return ended && !over;
}

}  // namespace

const std::vector<CMorvaThread*>& DetachedWorkers() {
    return DetachedWorkerList();
}

bool EndWorkerThread() {
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr) return true;
    worker->PostThreadMessage(WM_TASK_EXIT);
    worker->m_bAbort = 1;
    worker->m_bExit = 1;
    // A task may sit in a driver call with a long time-out; the abort ends it.
    AbortDriverCalls();
    const auto gone = [worker] { return !worker->IsRunning(); };
    bool ended = WaitEndingDriverCalls(
        *worker, gone, [] { return true; }, kEndWait);
    // Only a task can hang (inside the driver); a worker between tasks that has not ended
    // yet merely has not been given the processor on a loaded machine.
    if (!ended && worker->m_nCurrentMsg.load() == 0) ended = ui::waitWhileServing(gone, kIdleEndWait);
    g_WorkerThread = nullptr;
    if (!ended) {
        // Killing a thread inside the driver could leave the library in any state; the
        // process is ending anyway, so the thread and its object are left to it.
        worker->Detach();
        DetachedWorkerList().push_back(worker);
        return false;
    }
    delete worker;
    return true;
}

void PauseWorker() {
    CMorvaThread* worker = g_WorkerThread;
    if (worker != nullptr) {
        // A task the worker takes from its queue at this very moment counts as posted
        // before the pause, whether or not it has been marked busy yet.
        const std::uint64_t posted = worker->PostedCount();
        worker->StopThrough(posted);
        if (worker->m_bIdle.load() == 0 && !FirmwareTaskRunning(*worker)) {
            worker->m_bAbort = 1;
            // Ends a long driver call of the task at once, so the task stops before the
            // wait runs out.
            AbortDriverCalls();
        }
        if (!worker->IsWorkerThread()) {
            const auto stopped = [worker] {
                return worker->m_bAbort.load() != 0 && !FirmwareTaskRunning(*worker);
            };
            // Idle again, unless requests posted since keep it busy: those are not waited for.
            const auto ended = [worker, posted] {
                return worker->HandledThrough(posted) &&
                       (worker->m_bIdle.load() != 0 || worker->PostedCount() > posted);
            };
            if (!WaitEndingDriverCalls(*worker, ended, stopped, kPauseWait))
                qCDebug(logLink) << "the worker pause ran out with task" << Qt::hex
                                 << worker->m_nCurrentMsg.load() << "still running";
        }
    }
    // Replies the stopped tasks were still owed are dropped by the driver, arrived or not.
    if (DriverBound()) g_Driver->TVQ_FlushBuffer(0);
}
