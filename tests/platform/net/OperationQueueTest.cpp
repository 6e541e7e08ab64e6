/*
 * Tests OperationQueue, a worker queue that runs up to its width of tasks at once in the order
 * added. The tests use a Tasks helper whose tasks block until the test lets them finish. Tasks
 * shares one mutex and condition variable between the queue's threads and the test thread. Each
 * task records its id on start, raises the running count and its peak, then waits for a permit or
 * for open(). The test can therefore hold tasks mid-run and observe start order, concurrency,
 * suspension, draining on destruction, self-destruction from a task, and how thrown exceptions and
 * null tasks are logged.
 */
#include "platform/net/OperationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/foundation/Log.h"

using platform::LogCapture;
using platform::OperationQueue;

namespace {

// Upper bound on every wait, so a queue that stalls fails the test instead of hanging it.
constexpr auto kLimit = std::chrono::seconds(30);

// Tasks that note when they start and then wait until the test lets them end.
class Tasks {
public:
    // The closure captures `this`, so the Tasks object must outlive every task the queue may still
    // run.
    OperationQueue::Task make(int id) {
        return [this, id] {
            std::unique_lock lock(mutex_);
            started_.push_back(id);
            peak_ = std::max(peak_, ++running_);
            // Wakes waitForStarted as well as other tasks, since all share one condition variable.
            changed_.notify_all();
            changed_.wait(lock, [&] { return permits_ > 0 || open_; });
            // A permit is used up only while the gate is closed; after open() any number of tasks
            // pass without consuming permits.
            if (!open_) {
                --permits_;
            }
            --running_;
            // Notifies so waitForFinished and any further waiting tasks re-check their conditions.
            ++finished_;
            changed_.notify_all();
        };
    }
    // Lets that many waiting tasks end; open() lets every task end from now on.
    void release(int count) {
        std::lock_guard lock(mutex_);
        permits_ += count;
        changed_.notify_all();
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitForStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kLimit, [&] { return started_.size() >= count; });
    }
    bool waitForFinished(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kLimit, [&] { return finished_ >= count; });
    }
    std::vector<int> started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    int peak() const {
        std::lock_guard lock(mutex_);
        return peak_;
    }
    int finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> started_;
    int running_ = 0;
    int peak_ = 0;
    int finished_ = 0;
    int permits_ = 0;
    bool open_ = false;
};

TEST(OperationQueue, RunsAtMostItsWidthAtOnceStartingTasksInTheOrderAdded) {
    Tasks tasks;
    OperationQueue queue(3);
    EXPECT_EQ(queue.width(), 3u);
    for (int id = 0; id < 8; ++id) {
        queue.add(tasks.make(id));
    }
    ASSERT_TRUE(tasks.waitForStarted(3));
    const std::vector<int> first = tasks.started();
    // The first three start on separate threads, so their relative order is not fixed; only
    // membership is checked.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(queue.runningCount(), 3u);
    EXPECT_EQ(queue.queuedCount(), 5u);

    for (std::size_t next = 3; next < 8; ++next) {
        // Exactly one permit is added, so exactly one task can end; the next started id must equal
        // `next`, proving first-in, first-out order.
        tasks.release(1);  // one ends, and the task at the head of the queue takes its place
        ASSERT_TRUE(tasks.waitForStarted(next + 1));
        EXPECT_EQ(tasks.started()[next], static_cast<int>(next));
    }
    // Opens the gate so the last three running tasks end without needing more permits.
    tasks.open();
    ASSERT_TRUE(tasks.waitForFinished(8));
    // Eight tasks on a width of three never had more than three running together.
    EXPECT_EQ(tasks.peak(), 3);
}

TEST(OperationQueue, ASuspendedQueueStartsNothingNewUntilResumed) {
    Tasks tasks;
    OperationQueue queue(2);
    queue.add(tasks.make(0));
    ASSERT_TRUE(tasks.waitForStarted(1));

    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    queue.add(tasks.make(1));
    queue.add(tasks.make(2));
    // Task 0 finishes while suspended, yet neither queued task may take its free slot.
    tasks.release(1);
    ASSERT_TRUE(tasks.waitForFinished(1));
    EXPECT_EQ(tasks.started(), std::vector<int>{0});
    EXPECT_EQ(queue.queuedCount(), 2u);

    // Opened before resuming, so tasks 1 and 2 end as soon as they start.
    tasks.open();
    queue.setSuspended(false);
    ASSERT_TRUE(tasks.waitForFinished(3));
    EXPECT_EQ(tasks.started().size(), 3u);
}

TEST(OperationQueue, DestroyingTheQueueRunsEveryTaskAddedEvenWhenSuspended) {
    Tasks tasks;
    // Opened first because the queue's destructor runs all five tasks; closed tasks would block it
    // forever.
    tasks.open();
    {
        OperationQueue queue(2);
        queue.setSuspended(true);
        for (int id = 0; id < 5; ++id) {
            queue.add(tasks.make(id));
        }
    }
    EXPECT_EQ(tasks.finished(), 5);
}

TEST(OperationQueue, ATaskMayDropTheLastReferenceToItsQueue) {
    struct Holder {
        std::shared_ptr<OperationQueue> queue;
        std::promise<void> released;
        ~Holder() {
            queue.reset();  // destroys the queue on its own thread
            released.set_value();
        }
    };
    auto queue = std::make_shared<OperationQueue>(1);
    auto holder = std::make_shared<Holder>();
    holder->queue = queue;
    std::future<void> released = holder->released.get_future();
    // The closure holds a copy of the shared_ptr. After the two resets below, the queue is kept
    // alive only through Holder, and Holder only through that closure.
    queue->add([holder] {});
    holder.reset();
    queue.reset();

    // The future becomes ready only if Holder's destructor ran to completion, so a deadlock while
    // destroying the queue shows up as a timeout.
    EXPECT_EQ(released.wait_for(kLimit), std::future_status::ready);
}

TEST(OperationQueue, ATaskThatThrowsIsLoggedAndTheQueueGoesOn) {
    LogCapture capture;
    Tasks tasks;
    tasks.open();
    {
        OperationQueue queue(1, "test queue");
        queue.add([] { throw std::runtime_error("disk on fire"); });
        queue.add(tasks.make(1));
        queue.add(nullptr);
    }
    // The throwing task is not counted, and the null task is refused rather than run, so only task
    // 1 finishes.
    EXPECT_EQ(tasks.finished(), 1);
    EXPECT_TRUE(capture.contains("test queue: a task threw: disk on fire"));
    EXPECT_TRUE(capture.contains("refused an empty task"));
}

}  // namespace
