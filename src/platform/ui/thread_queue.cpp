/*
 * A deque under one mutex, with a condition variable on which get sleeps until post fills the
 * empty queue. Messages leave as copies, so no reference into the deque outlives the lock.
 */
#include "platform/ui/thread_queue.h"

namespace ui {

void ThreadQueue::post(unsigned id, WParam wParam, LParam lParam) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = messages_.empty();
        messages_.push_back({id, wParam, lParam});
    }
    // The taker waits only for an empty queue; waking it again costs a system call.
    if (wasEmpty) arrived_.notify_one();
}

std::optional<ThreadMessage> ThreadQueue::get(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a waiting message is taken even with a zero
    // timeout.
    if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) return std::nullopt;
    ThreadMessage message = messages_.front();
    messages_.pop_front();
    return message;
}

std::optional<ThreadMessage> ThreadQueue::peek() const {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    return messages_.front();
}

bool ThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return messages_.empty();
}

}  // namespace ui
