/*
 * Checks a message queue that several threads post to and one reads, covering each poster's order,
 * timed waiting and looking without taking. get waits up to the given time and returns an empty
 * optional if nothing came, while peek shows the front message and leaves it there. Each test
 * builds its own queue, so no message carries over.
 */
#include "platform/ui/thread_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

using namespace std::chrono_literals;
using ui::ThreadMessage;
using ui::ThreadQueue;

constexpr unsigned WM_TASK_READ_POSITIONS = 0x8004;
constexpr unsigned WM_TASK_EXIT = 0x8022;

TEST(ThreadQueue, KeepsEachPostersOrderAcrossThreads) {
    ThreadQueue queue;
    constexpr int kPerPoster = 2000;
    auto poster = [&queue](ui::WParam which) {
        // The loop index travels as lParam, so the reader can tell a lost, doubled or swapped
        // message.
        for (int i = 0; i < kPerPoster; ++i) queue.post(WM_TASK_READ_POSITIONS, which, i);
    };
    std::vector<ThreadMessage> received;
    std::thread worker([&] {
        while (received.size() < 2 * kPerPoster) {
            // An empty result ends the loop, so a lost message fails the size check below instead
            // of hanging the test.
            if (auto message = queue.get(1000ms))
                received.push_back(*message);
            else
                break;
        }
    });
    std::thread first(poster, 1);
    std::thread second(poster, 2);
    first.join();
    second.join();
    worker.join();
    ASSERT_EQ(received.size(), 2u * kPerPoster);
    ui::LParam next[3] = {0, 0, 0};
    for (const ThreadMessage& m : received) {
        EXPECT_EQ(m.id, WM_TASK_READ_POSITIONS);
        // Only the order within one poster counts; the two may interleave freely. wParam is 1 or
        // 2, so slot 0 stays unused.
        ASSERT_EQ(m.lParam, next[m.wParam]) << "poster " << m.wParam;
        ++next[m.wParam];
    }
}

TEST(ThreadQueue, GetWaitsForAMessagePostedLater) {
    ThreadQueue queue;
    std::thread poster([&] {
        steady::sleepMs(20);
        queue.post(WM_TASK_EXIT, 0, 0);
    });
    const auto message = queue.get(5000ms);
    poster.join();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->id, WM_TASK_EXIT);
}

TEST(ThreadQueue, GetGivesUpAfterItsTimeOut) {
    ThreadQueue queue;
    const auto start = steady::nowMs();
    EXPECT_FALSE(queue.get(30ms).has_value());
    // Waking late is allowed, waking early is not.
    EXPECT_GE(steady::nowMs() - start, 30);
    EXPECT_FALSE(queue.get(0ms).has_value());
}

TEST(ThreadQueue, PeekLeavesTheMessageInPlace) {
    ThreadQueue queue;
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.peek().has_value());
    queue.post(0x800E, 3, 4);
    queue.post(0x800F, 0, 0);
    ASSERT_TRUE(queue.peek().has_value());
    EXPECT_EQ(queue.peek()->id, 0x800Eu);
    EXPECT_FALSE(queue.empty());
    const auto first = queue.get(0ms);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, 0x800Eu);
    EXPECT_EQ(first->wParam, 3u);
    EXPECT_EQ(first->lParam, 4);
    EXPECT_EQ(queue.get(0ms)->id, 0x800Fu);
    EXPECT_TRUE(queue.empty());
}

}  // namespace
