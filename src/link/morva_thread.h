#pragma once
// The worker thread: takes requests from its own queue and runs each to its end.
// Only its life cycle is here so far: start, requests queued in order, the exit
// request and the three flags the main window uses.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "link/worker_messages.h"

class CKelvaneDlg;

class CMorvaThread {
  public:
    CMorvaThread() = default;
    ~CMorvaThread();
    CMorvaThread(const CMorvaThread&) = delete;
    CMorvaThread& operator=(const CMorvaThread&) = delete;

    void Start();
    void PostThreadMessage(WorkerMsgId id, std::int32_t wParam, std::int32_t lParam);
    bool IsRunning() const { return m_running.load(); }
    // Joins an ended thread and returns true; a thread still running is detached and
    // left to the process exit, and its object must then be kept alive.
    bool Finish();

    std::atomic<int> m_bAbort{0};
    std::atomic<int> m_bExit{0};
    std::atomic<int> m_bIdle{1};
    CKelvaneDlg* m_pMainDlg = nullptr;

  private:
    struct Message {
        WorkerMsgId id;
        std::int32_t wParam;
        std::int32_t lParam;
    };
    void Run();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Message> m_queue;
    std::atomic<bool> m_running{false};
};

extern CMorvaThread* g_WorkerThread;
