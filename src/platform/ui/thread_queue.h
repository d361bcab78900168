#pragma once
// The message queue of a worker thread: any thread posts, the worker takes the
// messages in the order they were posted.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/ui/message.h"

namespace ui {

class ThreadQueue {
  public:
    void post(unsigned id, WParam wParam = 0, LParam lParam = 0);

    // Takes the oldest message, waiting up to timeout for one; nullopt when none came.
    std::optional<ThreadMessage> get(std::chrono::milliseconds timeout);

    // The oldest message without taking it.
    std::optional<ThreadMessage> peek() const;

    bool empty() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ThreadMessage> messages_;
};

}  // namespace ui
