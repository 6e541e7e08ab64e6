/*
 * Checks that SerialQueue runs posted tasks one at a time on a single thread other than the
 * caller's, in posting order. Tests post closures that record order, thread ids or counts, then
 * block on waitUntilIdle, a future or a RunLoop before asserting. Several tests hold the worker in
 * a first task gated by a promise, so later tasks queue up behind it. That makes draining on
 * destruction, destruction from inside a task and dropQueued observable. LogCapture checks the
 * messages logged for self-destruction, thrown exceptions and waitUntilIdle called from the
 * worker.
 */
#include "platform/foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using platform::LogCapture;
using platform::ManualClock;
using platform::RunLoop;
using platform::SerialQueue;

namespace {

TEST(SerialQueue, RunsTasksInOrderOnOneBackgroundThread) {
    SerialQueue queue;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 100; ++i) {
        queue.post([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }

    // Only the worker touches order and threads, so reading them afterwards relies on
    // waitUntilIdle returning after all 100 tasks ran.
    queue.waitUntilIdle();

    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    ASSERT_EQ(threads.size(), 1u);
    // A single id shows one worker thread, and it must differ from the test thread.
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(SerialQueue, PostsFromSeveralThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    SerialQueue queue;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                queue.post([&, t, i] { seen[t].push_back(i); });
            }
        });
    }
    // Joining first ensures all 800 posts are queued before waitUntilIdle is called.
    for (std::thread& thread : threads) {
        thread.join();
    }

    queue.waitUntilIdle();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) {
            // Tasks from different threads may interleave, but each poster's own tasks must appear
            // in the order it posted them.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST(SerialQueue, DestroyingItRunsWhatIsQueuedThenJoins) {
    int count = 0;
    std::promise<void> open;
    std::future<void> opened = open.get_future();
    {
        SerialQueue queue;
        queue.post([&] { opened.wait(); });  // holds the rest back until the queue is being destroyed
        for (int i = 0; i < 100; ++i) {
            queue.post([&] { ++count; });
        }
        queue.post([&] { queue.post([&] { ++count; }); });  // queued while draining
        open.set_value();
    }
    // 100 increments plus the one posted from inside a draining task make 101, so destruction must
    // also run tasks posted while it drains.
    EXPECT_EQ(count, 101);
}

TEST(SerialQueue, ItsLastOwnerGoingInsideOneOfItsTasksNeitherAbortsNorDropsTheRest) {
    LogCapture capture;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<int> finished;
    std::future<int> lastRan = finished.get_future();
    auto count = std::make_shared<std::atomic<int>>(0);
    auto owner = std::make_shared<SerialQueue>("reply queue");
    // The first task blocks on opened, so every post through this reference happens before the
    // task holding owner can destroy the queue.
    SerialQueue& queue = *owner;
    queue.post([opened] { opened.wait(); });
    queue.post([owner = std::move(owner)]() mutable { owner.reset(); });  // the last owner goes here
    for (int i = 0; i < 10; ++i) {
        queue.post([count] { ++*count; });
    }
    // Moving the move-only promise into a shared_ptr makes the closure copyable.
    queue.post([count, finished = std::make_shared<std::promise<int>>(std::move(finished))] {
        finished->set_value(count->load());
    });

    open.set_value();

    // The 30-second bound makes a hang fail instead of stalling. The value 10 shows all increments
    // ran after the last owner was released.
    ASSERT_EQ(lastRan.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(lastRan.get(), 10);
    EXPECT_TRUE(capture.contains("reply queue: destroyed inside its own task"));
}

TEST(SerialQueue, TasksNotStartedCanBeDroppedAndAreReleasedByTheCaller) {
    struct Held {
        explicit Held(std::thread::id* thread) : releasedOn(thread) {}
        std::thread::id* releasedOn;
        ~Held() { *releasedOn = std::this_thread::get_id(); }
    };
    std::thread::id releasedOn;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<void> running;
    int ran = 0;
    SerialQueue queue;
    queue.post([opened, &running] {
        running.set_value();
        opened.wait();
    });
    // Waiting here keeps the three Held tasks queued behind a running task, so none can start
    // before dropQueued.
    running.get_future().wait();  // the first task runs: the rest wait behind it
    for (int i = 0; i < 3; ++i) {
        queue.post([&ran, held = std::make_shared<Held>(&releasedOn)] { ++ran; });
    }

    EXPECT_EQ(queue.dropQueued(), 3u);
    // Held's destructor records its thread, so this shows the dropped closures were destroyed on
    // the calling thread by the time dropQueued returned.
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
    open.set_value();
    queue.post([&ran] { ran += 100; });
    queue.waitUntilIdle();

    // 100 rather than 103 shows no dropped task ran. The queue is empty afterwards, so a second
    // drop returns 0.
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(queue.dropQueued(), 0u);
}

TEST(SerialQueue, AResultGoesBackToTheMainLoop) {
    ManualClock clock;
    RunLoop loop(clock);
    SerialQueue queue;
    std::string result;
    std::thread::id workedOn;
    std::thread::id deliveredOn;

    queue.post([&] {
        const std::string computed = "unpacked";
        const std::thread::id worker = std::this_thread::get_id();
        // computed and worker are copied because the outer task's locals are gone by the time the
        // loop runs this reply.
        loop.post([&, computed, worker] {
            workedOn = worker;
            deliveredOn = std::this_thread::get_id();
            result = computed;
        });
    });

    ASSERT_TRUE(loop.runUntil([&] { return !result.empty(); }, 60));
    EXPECT_EQ(result, "unpacked");
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_NE(workedOn, std::this_thread::get_id());
}

TEST(SerialQueue, AThrowingTaskIsLoggedAndTheQueueGoesOn) {
    LogCapture capture;
    SerialQueue queue("file queue");
    bool nextRan = false;
    // The queue must catch this exception, log it with its name and what(), and still run the next
    // task.
    queue.post([] { throw std::runtime_error("no space left"); });
    queue.post([&] { nextRan = true; });

    queue.waitUntilIdle();

    EXPECT_TRUE(nextRan);
    EXPECT_TRUE(capture.contains("file queue: a task threw: no space left"));
}

TEST(SerialQueue, WaitUntilIdleFromItsOwnWorkerReturnsAtOnce) {
    LogCapture capture;
    SerialQueue queue;
    bool reached = false;
    queue.post([&] {
        // On the worker, a real wait would wait on itself. The test expects an immediate return
        // with a log line, so the outer wait can finish.
        queue.waitUntilIdle();
        reached = true;
    });

    queue.waitUntilIdle();

    EXPECT_TRUE(reached);
    EXPECT_TRUE(capture.contains("from its own worker"));
}

}  // namespace
