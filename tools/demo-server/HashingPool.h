#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace marlevo::demo {

// A few threads for the password hashing, with a bounded queue: a flood of logins spread over
// numbers and addresses (which no budget holds) then takes no more than these threads' share of the
// processor, and the requests past the queue are refused at once instead of waiting. The threads
// keep the server's own priority: on a busy machine a lower one left a single login unanswered
// past the client's time-out. A caller takes a place first (none when the threads are busy and the
// queue is full), then runs its work in it and waits for the result. Thread-safe.
class HashingPool {
public:
    // A taken place; given back when the work in it ends, or when it goes unused.
    class Place {
    public:
        Place(Place&& other) noexcept : pool_(other.pool_) { other.pool_ = nullptr; }
        Place& operator=(Place&&) = delete;
        Place(const Place&) = delete;
        ~Place();

    private:
        friend class HashingPool;
        explicit Place(HashingPool* pool) : pool_(pool) {}
        HashingPool* pool_;
    };

    HashingPool(unsigned threads, std::size_t queue);
    ~HashingPool();
    HashingPool(const HashingPool&) = delete;
    HashingPool& operator=(const HashingPool&) = delete;

    // A place for one piece of work; std::nullopt when every thread is busy and the queue is full.
    std::optional<Place> take();
    // Runs the work on one of the threads and waits for it to end; what it throws is thrown here.
    void run(Place place, const std::function<void()>& work);

private:
    void giveBack();
    void serve();

    const std::size_t places_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
};

}  // namespace marlevo::demo
