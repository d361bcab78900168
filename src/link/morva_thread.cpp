#include "link/morva_thread.h"

CMorvaThread* g_WorkerThread = nullptr;

CMorvaThread::~CMorvaThread() {
    if (m_thread.joinable()) m_thread.join();
}

void CMorvaThread::Start() {
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void CMorvaThread::PostThreadMessage(WorkerMsgId id, std::int32_t wParam, std::int32_t lParam) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({id, wParam, lParam});
    }
    m_wake.notify_one();
}

bool CMorvaThread::Finish() {
    if (!m_thread.joinable()) return true;
    if (m_running) {
        m_thread.detach();
        return false;
    }
    m_thread.join();
    return true;
}

void CMorvaThread::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_bExit) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_bExit; });
        while (!m_queue.empty()) {
            const Message msg = m_queue.front();
            m_queue.pop_front();
            if (msg.id == WM_TASK_EXIT) m_bExit = 1;
        }
    }
    m_running = false;
}
