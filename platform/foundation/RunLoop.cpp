#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

namespace detail {

// One delayed call or repeating timer. Every field is guarded by RunLoopCore::mutex.
struct TimerEntry {
    RunLoop::Task task;  // empty while it runs (running) and once finished
    std::int64_t due = 0;
    std::int64_t start = 0;     // repeating timers fire at start + k * interval, k >= 1
    std::int64_t interval = 0;  // 0 for a delayed call
    std::uint64_t sequence = 0;
    const void* owner = nullptr;
    std::string action;
    bool realTime = false;         // due on the system's monotonic clock, in RunLoopCore::realTimers
    bool madeForRealTime = false;  // made by afterRealTime, whichever clock the loop runs on
    bool watch = false;            // made by afterAsWatch
    bool scheduled = false;        // in RunLoopCore::timers or RunLoopCore::realTimers
    bool running = false;
    bool finished = false;  // cancelled, run (a delayed call) or dropped with the loop
};

// One watched descriptor. Loop thread only.
struct FdWatchEntry {
    std::uint64_t id = 0;  // in the order watches were made
    int fd = -1;
    FdEvents events = FdEvents::None;
    FdWatch::Callback callback;  // empty while it runs and once cancelled
    bool active = true;
    bool running = false;
};

// The loop's state shared with the Timer and FdWatch handles, which may outlive the loop.
struct RunLoopCore {
    using Key = std::pair<std::int64_t, std::uint64_t>;  // due time, then order of making

    RunLoopCore() { wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    ~RunLoopCore() {
        if (wakeFd >= 0) {
            ::close(wakeFd);
        }
    }
    RunLoopCore(const RunLoopCore&) = delete;
    RunLoopCore& operator=(const RunLoopCore&) = delete;

    // Wakes the loop's wait from any thread.
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
    void drainWake() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
    }

    std::mutex mutex;
    int wakeFd = -1;
    bool alive = true;
    bool quitRequested = false;
    std::thread::id loopThread = std::this_thread::get_id();
    std::deque<RunLoop::Task> posted;
    std::map<Key, std::shared_ptr<TimerEntry>> timers;
    // Calls due in real time while the loop runs on the manual clock (see RunLoop::afterRealTime).
    std::map<Key, std::shared_ptr<TimerEntry>> realTimers;
    // Tasks of calls cancelled from other threads, released by the loop at its next turn.
    std::vector<RunLoop::Task> released;
    std::uint64_t nextSequence = 0;
    // Watches by id. Changed on the loop's thread only, under the mutex.
    std::map<std::uint64_t, std::shared_ptr<FdWatchEntry>> watches;
    std::uint64_t nextWatchId = 1;
    // The descriptors of a poll and the watch of each (loop thread only), kept to spare an
    // allocation per wait. The descriptor list is built for every poll from the watches, so
    // starting, changing and ending a watch costs no system call.
    std::vector<pollfd> pollFds;
    std::vector<std::uint64_t> pollIds;
    // What the last wait saw, for the turn that follows it (loop thread only): that turn takes
    // these instead of polling again. seenValid is false when nothing is kept.
    std::vector<std::pair<std::uint64_t, short>> seen;
    bool seenValid = false;

    std::map<Key, std::shared_ptr<TimerEntry>>& timersOf(const TimerEntry& entry) {
        return entry.realTime ? realTimers : timers;
    }
    void schedule(const std::shared_ptr<TimerEntry>& entry) {
        entry->scheduled = true;
        timersOf(*entry).emplace(Key{entry->due, entry->sequence}, entry);
    }
    void unschedule(TimerEntry& entry) {
        if (entry.scheduled) {
            entry.scheduled = false;
            timersOf(entry).erase(Key{entry.due, entry.sequence});
        }
    }
    // Whether a task made on this thread needs the loop woken: not on the loop's own thread,
    // which is not waiting while it runs the task. Called with the mutex held.
    bool needsWake() const { return std::this_thread::get_id() != loopThread; }
};

}  // namespace detail

using detail::FdWatchEntry;
using detail::RunLoopCore;
using detail::TimerEntry;

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kMaxSeconds = 1e9;  // about 31 years: longer delays are clamped to it

std::int64_t toNanoseconds(double seconds) {
    if (!(seconds > 0)) {  // negative or not a number
        return 0;
    }
    return std::llround(std::min(seconds, kMaxSeconds) * kNanosecondsPerSecond);
}

// The system's monotonic clock, which real-time calls are due on.
std::int64_t realNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double toSeconds(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / kNanosecondsPerSecond;
}

void runGuarded(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& error) {
        Log::error(std::string("RunLoop: a task threw: ") + error.what());
    } catch (...) {
        Log::error("RunLoop: a task threw something that is not a std::exception");
    }
}

// Whether tasks taken out of the loop are released on this thread: the loop's own, or any once the
// loop is gone. Otherwise the loop releases them at its next turn, so that captured screens die on
// the main thread.
bool releasesHere(const RunLoopCore& core) {
    return !core.alive || std::this_thread::get_id() == core.loopThread;
}

// Releases tasks taken out of the loop, here or by the loop (releasesHere). Called with the lock
// held; returns with it released. Tasks are never destroyed under the lock: a captured object's
// destructor may post to the loop.
void releaseTasks(RunLoopCore& core, std::unique_lock<std::mutex>& lock, std::vector<RunLoop::Task> tasks) {
    if (tasks.empty()) {
        lock.unlock();
        return;
    }
    if (releasesHere(core)) {
        lock.unlock();
        tasks.clear();
        return;
    }
    for (RunLoop::Task& task : tasks) {
        core.released.push_back(std::move(task));
    }
    lock.unlock();
    core.wake();
}

// The same for one task (none when empty), without a list to hold it.
void releaseTask(RunLoopCore& core, std::unique_lock<std::mutex>& lock, RunLoop::Task task) {
    if (task && !releasesHere(core)) {
        core.released.push_back(std::move(task));
        lock.unlock();
        core.wake();
        return;
    }
    lock.unlock();
}  // the task, when still held, is released here, after the lock

// After a call's task ran on this thread: hands the task back to a timer that still repeats,
// or releases it here.
void finishRun(RunLoopCore& core, TimerEntry& entry, RunLoop::Task& task) {
    std::unique_lock lock(core.mutex);
    entry.running = false;
    if (!entry.finished) {
        entry.task = std::move(task);
        return;
    }
    lock.unlock();
    task = nullptr;
}

}  // namespace

RunLoop::RunLoop(Clock& clock) : clock_(clock), core_(std::make_shared<RunLoopCore>()) {}

namespace {

short pollEvents(FdEvents events) {
    short out = 0;
    if (has(events, FdEvents::Readable)) {
        out |= POLLIN;
    }
    if (has(events, FdEvents::Writable)) {
        out |= POLLOUT;
    }
    return out;
}

// Errors and hang-ups are reported whatever is watched, as poll does.
FdEvents readyEvents(short events) {
    FdEvents out = FdEvents::None;
    if (events & (POLLIN | POLLRDHUP | POLLPRI)) {
        out = out | FdEvents::Readable;
    }
    if (events & POLLOUT) {
        out = out | FdEvents::Writable;
    }
    if (events & (POLLERR | POLLHUP | POLLNVAL)) {
        out = out | FdEvents::Error;
    }
    return out;
}

}  // namespace

RunLoop::~RunLoop() {
    std::deque<Task> posted;
    std::vector<Task> dropped;
    std::vector<FdWatch::Callback> droppedWatches;
    {
        std::lock_guard lock(core_->mutex);
        core_->alive = false;
        posted.swap(core_->posted);
        dropped.swap(core_->released);
        for (auto& [key, entry] : core_->timers) {
            entry->scheduled = false;
            entry->finished = true;
            dropped.push_back(std::exchange(entry->task, nullptr));
        }
        core_->timers.clear();
        for (auto& [key, entry] : core_->realTimers) {
            entry->scheduled = false;
            entry->finished = true;
            dropped.push_back(std::exchange(entry->task, nullptr));
        }
        core_->realTimers.clear();
        for (auto& [id, entry] : core_->watches) {
            entry->active = false;
            droppedWatches.push_back(std::exchange(entry->callback, nullptr));
        }
        core_->watches.clear();
    }
    // posted and dropped are destroyed here, outside the lock. Whatever their captured state
    // posts or schedules while it dies is dropped too, since the loop is no longer alive.
    posted.clear();
    dropped.clear();
    droppedWatches.clear();
    attachments_.clear();
}

std::int64_t RunLoop::nowNanoseconds() const {
    return std::llround(clock_.now() * kNanosecondsPerSecond);
}

void RunLoop::post(Task task) {
    postTo(*core_, std::move(task));
}

bool RunLoop::Poster::post(Task task) const {
    if (!core_) {
        return false;
    }
    return postTo(*core_, std::move(task));
}

bool RunLoop::postTo(RunLoopCore& core, Task task) {
    if (!task) {
        Log::error("RunLoop: refused to post an empty task");
        return false;
    }
    bool wake = false;
    {
        std::lock_guard lock(core.mutex);
        if (!core.alive) {
            return false;  // the loop is gone or being destroyed; task is released on this thread
        }
        core.posted.push_back(std::move(task));
        wake = core.needsWake();
    }
    if (wake) {
        core.wake();
    }
    return true;
}

Timer RunLoop::after(double seconds, Task task, const void* owner, std::string action) {
    return schedule(toNanoseconds(seconds), 0, std::move(task), owner, std::move(action));
}

Timer RunLoop::afterRealTime(double seconds, Task task) {
    // On the system clock the loop's own time is the real time already.
    Timer timer = schedule(toNanoseconds(seconds), 0, std::move(task), nullptr, {}, clock_.isManual());
    if (timer.entry_) {
        std::lock_guard lock(core_->mutex);
        timer.entry_->madeForRealTime = true;
    }
    return timer;
}

Timer RunLoop::afterAsWatch(double seconds, Task task) {
    Timer timer = after(seconds, std::move(task));
    if (timer.entry_) {
        std::lock_guard lock(core_->mutex);
        timer.entry_->watch = true;
    }
    return timer;
}

Timer RunLoop::every(double interval, Task task, const void* owner, std::string action) {
    const std::int64_t nanoseconds = toNanoseconds(interval);
    if (nanoseconds <= 0) {
        Log::error("RunLoop: refused a repeating timer with interval " + std::to_string(interval) + " s");
        return {};
    }
    return schedule(nanoseconds, nanoseconds, std::move(task), owner, std::move(action));
}

Timer RunLoop::schedule(std::int64_t delay, std::int64_t interval, Task task, const void* owner,
                        std::string action, bool realTime) {
    if (!task) {
        Log::error("RunLoop: refused to schedule an empty task");
        return {};
    }
    auto entry = std::make_shared<TimerEntry>();
    entry->task = std::move(task);
    entry->interval = interval;
    entry->owner = owner;
    entry->action = std::move(action);
    entry->realTime = realTime;
    bool wake = false;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->alive) {
            return {};
        }
        entry->start = realTime ? realNanoseconds() : nowNanoseconds();
        entry->due = entry->start + delay;
        entry->sequence = core_->nextSequence++;
        core_->schedule(entry);
        wake = core_->needsWake();
    }
    if (wake) {
        core_->wake();
    }
    return Timer(core_, entry);
}

void RunLoop::cancel(const void* owner, std::string_view action) {
    cancelMatching(owner, action);
}

void RunLoop::cancel(const void* owner) {
    cancelMatching(owner, std::nullopt);
}

void RunLoop::cancelMatching(const void* owner, std::optional<std::string_view> action) {
    if (owner == nullptr) {
        return;
    }
    std::unique_lock lock(core_->mutex);
    std::vector<Task> tasks;
    for (auto it = core_->timers.begin(); it != core_->timers.end();) {
        TimerEntry& entry = *it->second;
        if (entry.owner == owner && (!action || entry.action == *action)) {
            entry.scheduled = false;
            entry.finished = true;
            if (!entry.running) {
                tasks.push_back(std::exchange(entry.task, nullptr));
            }
            it = core_->timers.erase(it);
        } else {
            ++it;
        }
    }
    releaseTasks(*core_, lock, std::move(tasks));
}

void RunLoop::run() {
    while (true) {
        {
            std::lock_guard lock(core_->mutex);
            if (core_->quitRequested) {
                core_->quitRequested = false;
                core_->seenValid = false;  // stale by the time the loop runs again
                return;
            }
        }
        runTurn();
        waitForWork(std::nullopt, true);
    }
}

void RunLoop::quit() {
    {
        std::lock_guard lock(core_->mutex);
        core_->quitRequested = true;
    }
    core_->wake();
}

void RunLoop::advance(double seconds) {
    auto* manual = dynamic_cast<ManualClock*>(&clock_);
    if (manual == nullptr) {
        Log::error("RunLoop::advance needs the manual clock; time was not moved");
        return;
    }
    if (!(seconds >= 0)) {
        Log::error("RunLoop::advance refused to move time by " + std::to_string(seconds) + " s");
        return;
    }
    const std::int64_t end = nowNanoseconds() + toNanoseconds(seconds);
    runUntilIdle();
    while (true) {
        const std::optional<std::int64_t> next = nextDue();
        if (!next || *next > end) {
            break;
        }
        if (*next <= nowNanoseconds()) {
            // runUntilIdle gave up on work that keeps coming at this instant; let time go on.
            Log::error(
                "RunLoop::advance stopped stepping through due calls: work keeps coming at one instant");
            break;
        }
        manual->setNow(toSeconds(*next));
        runUntilIdle();
    }
    if (nowNanoseconds() < end) {
        manual->setNow(toSeconds(end));
        runUntilIdle();
    }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double limitSeconds) {
    if (!predicate) {
        Log::error("RunLoop::runUntil needs a predicate");
        return false;
    }
    const double limit = limitSeconds > 0 ? std::min(limitSeconds, kMaxSeconds) : 0;
    const TimePoint deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limit));
    while (true) {
        if (predicate()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        waitForWork(deadline, false);
        runTurn();
    }
}

RunLoop::TurnEndObserverId RunLoop::addTurnEndObserver(Task observer) {
    if (!observer) {
        Log::error("RunLoop: refused an empty turn-end observer");
        return 0;
    }
    const TurnEndObserverId id = nextTurnEndObserverId_++;
    turnEndObservers_.push_back({id, std::make_shared<Task>(std::move(observer))});
    return id;
}

void RunLoop::removeTurnEndObserver(TurnEndObserverId id) {
    std::erase_if(turnEndObservers_, [id](const TurnEndObserver& observer) { return observer.id == id; });
}

std::size_t RunLoop::runTurn() {
    // Made only for a turn with posted tasks: an empty deque allocates already.
    std::optional<std::deque<Task>> posted;
    std::vector<Task> released;
    std::vector<std::shared_ptr<TimerEntry>> due;
    std::vector<std::shared_ptr<TimerEntry>> realDue;
    std::int64_t turnTime = 0;
    std::int64_t realTurnTime = 0;
    {
        std::lock_guard lock(core_->mutex);
        core_->loopThread = std::this_thread::get_id();
        if (!core_->posted.empty()) {
            posted.emplace().swap(core_->posted);
        }
        released.swap(core_->released);
        turnTime = nowNanoseconds();
        for (const auto& [key, entry] : core_->timers) {
            if (key.first > turnTime) {
                break;
            }
            due.push_back(entry);
        }
        if (!core_->realTimers.empty()) {
            realTurnTime = realNanoseconds();
            for (const auto& [key, entry] : core_->realTimers) {
                if (key.first > realTurnTime) {
                    break;
                }
                realDue.push_back(entry);
            }
        }
    }
    released.clear();

    std::size_t ran = 0;
    if (posted) {
        for (Task& task : *posted) {
            runGuarded(task);
            task = nullptr;  // its captured state goes before the next task runs
            ++ran;
        }
    }
    ran += runReadyWatches();
    for (const std::shared_ptr<TimerEntry>& entry : due) {
        if (runDueCall(entry, turnTime)) {
            ++ran;
        }
    }
    for (const std::shared_ptr<TimerEntry>& entry : realDue) {
        if (runDueCall(entry, realTurnTime)) {
            ++ran;
        }
    }
    runTurnEndObservers();
    return ran;
}

bool RunLoop::runDueCall(const std::shared_ptr<TimerEntry>& shared, std::int64_t turnTime) {
    TimerEntry& entry = *shared;
    Task task;
    {
        std::lock_guard lock(core_->mutex);
        if (!entry.scheduled || entry.running || entry.finished || entry.due > turnTime) {
            return false;  // cancelled or fired since the turn began
        }
        core_->unschedule(entry);
        if (entry.interval > 0) {
            // The first boundary after now: under advance that is the next one, after a jump of
            // the clock the missed ones are skipped.
            const std::int64_t now = std::max(nowNanoseconds(), entry.due);
            entry.due = entry.start + ((now - entry.start) / entry.interval + 1) * entry.interval;
            core_->schedule(shared);
        } else {
            entry.finished = true;
        }
        entry.running = true;
        task = std::exchange(entry.task, nullptr);
    }
    runGuarded(task);
    finishRun(*core_, entry, task);
    return true;
}

void RunLoop::runTurnEndObservers() {
    const std::vector<TurnEndObserver> pass = turnEndObservers_;
    for (const TurnEndObserver& observer : pass) {
        const bool stillAdded = std::any_of(turnEndObservers_.begin(), turnEndObservers_.end(),
                                            [&](const TurnEndObserver& o) { return o.id == observer.id; });
        if (stillAdded) {
            runGuarded(*observer.observer);
        }
    }
}

std::size_t RunLoop::runUntilIdle() {
    std::size_t ran = 0;
    for (std::size_t turn = 0;; ++turn) {
        if (turn == kMaxIdleTurns) {
            Log::error("RunLoop: still busy after " + std::to_string(kMaxIdleTurns) +
                       " turns at one instant (a task re-posts itself?); giving up for now");
            return ran;
        }
        ran += runTurn();
        if (!hasReadyWork()) {
            return ran;
        }
    }
}

bool RunLoop::hasReadyWork() {
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->posted.empty() ||
            (!core_->timers.empty() && core_->timers.begin()->first.first <= nowNanoseconds()) ||
            (!core_->realTimers.empty() && core_->realTimers.begin()->first.first <= realNanoseconds())) {
            return true;
        }
        if (core_->watches.empty()) {
            return false;
        }
    }
    return pollWatches(0, false) > 0;
}

int RunLoop::pollWatches(int timeout, bool withWake) {
    std::vector<pollfd>& fds = core_->pollFds;
    std::vector<std::uint64_t>& ids = core_->pollIds;
    fds.clear();
    ids.clear();
    if (withWake) {
        fds.push_back({core_->wakeFd, POLLIN, 0});
        ids.push_back(0);
    }
    {
        std::lock_guard lock(core_->mutex);
        for (const auto& [id, entry] : core_->watches) {
            fds.push_back({entry->fd, pollEvents(entry->events), 0});
            ids.push_back(id);
        }
    }
    if (fds.empty() && timeout == 0) {
        return 0;
    }
    const int count = ::poll(fds.data(), fds.size(), timeout);
    if (count <= 0) {
        return 0;
    }
    int watched = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) {
            continue;
        }
        if (ids[i] == 0) {
            core_->drainWake();
        } else {
            ++watched;
        }
    }
    return watched;
}

std::optional<double> RunLoop::secondsToNextDelayedCall() const {
    const std::int64_t now = nowNanoseconds();
    std::lock_guard lock(core_->mutex);
    for (const auto& [key, entry] : core_->timers) {
        if (entry->interval == 0 && !entry->finished && !entry->madeForRealTime && !entry->watch) {
            return toSeconds(std::max<std::int64_t>(0, key.first - now));
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> RunLoop::nextDue() {
    std::lock_guard lock(core_->mutex);
    if (core_->timers.empty()) {
        return std::nullopt;
    }
    return core_->timers.begin()->first.first;
}

void RunLoop::waitForWork(std::optional<TimePoint> deadline, bool wakeOnQuit) {
    std::optional<std::int64_t> wait;  // nanoseconds; none: until woken
    {
        std::lock_guard lock(core_->mutex);
        core_->loopThread = std::this_thread::get_id();
        if ((wakeOnQuit && core_->quitRequested) || !core_->posted.empty()) {
            return;
        }
        if (!core_->timers.empty()) {
            const std::int64_t due = core_->timers.begin()->first.first - nowNanoseconds();
            if (due <= 0) {
                return;
            }
            if (!clock_.isManual()) {
                wait = due;
            }
        }
        if (!core_->realTimers.empty()) {
            const std::int64_t due = core_->realTimers.begin()->first.first - realNanoseconds();
            if (due <= 0) {
                return;
            }
            wait = std::min(wait.value_or(due), due);
        }
    }
    if (deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - std::chrono::steady_clock::now())
                .count();
        wait = std::min(wait.value_or(left), std::max<std::int64_t>(left, 0));
    }
    // Whole milliseconds, rounded up so that a call is never woken for before it is due.
    int timeout = -1;
    if (wait) {
        timeout = static_cast<int>(std::min<std::int64_t>((*wait + 999999) / 1000000, 24 * 3600 * 1000));
    }
    pollWatches(timeout, true);
    keepSeen();
}

// Keeps what the poll just made saw for the turn that follows.
void RunLoop::keepSeen() {
    core_->seen.clear();
    for (std::size_t i = 0; i < core_->pollFds.size(); ++i) {
        if (core_->pollIds[i] != 0 && core_->pollFds[i].revents != 0) {
            core_->seen.emplace_back(core_->pollIds[i], core_->pollFds[i].revents);
        }
    }
    core_->seenValid = true;
}

std::size_t RunLoop::runReadyWatches() {
    if (!std::exchange(core_->seenValid, false)) {
        // No wait just before this turn: ask now.
        if (pollWatches(0, false) == 0) {
            return 0;
        }
        keepSeen();
        core_->seenValid = false;
    }
    // Taken out: a callback may run the loop's waits again.
    std::vector<std::pair<std::uint64_t, short>> seen;
    seen.swap(core_->seen);
    std::size_t ran = 0;
    for (const auto& [id, revents] : seen) {
        std::shared_ptr<FdWatchEntry> entry;
        FdWatch::Callback callback;
        FdEvents ready = FdEvents::None;
        {
            std::lock_guard lock(core_->mutex);
            auto it = core_->watches.find(id);
            if (it == core_->watches.end() || !it->second->active || it->second->running) {
                continue;  // cancelled since the wait
            }
            // Work that ran since the wait may have changed what is watched.
            ready = readyEvents(revents) & (it->second->events | FdEvents::Error);
            if (ready == FdEvents::None) {
                continue;
            }
            entry = it->second;
            entry->running = true;
            callback = std::exchange(entry->callback, nullptr);
        }
        runGuarded([&] { callback(ready); });
        ++ran;
        std::unique_lock lock(core_->mutex);
        entry->running = false;
        if (entry->active && (revents & POLLNVAL) != 0) {
            // Closed while watched: nothing can come from it any more, and polling it again would
            // report the same at once, forever. The watch ends after reporting it once.
            entry->active = false;
            core_->watches.erase(entry->id);
            lock.unlock();
            Log::error("RunLoop: descriptor " + std::to_string(entry->fd) +
                       " was closed while watched; the watch ends");
            callback = nullptr;
        } else if (entry->active) {
            entry->callback = std::move(callback);
        } else {
            lock.unlock();
            callback = nullptr;  // cancelled inside its own callback: released now it has returned
        }
    }
    if (core_->seen.empty()) {
        seen.clear();
        seen.swap(core_->seen);  // its room serves the next wait
    }
    return ran;
}

FdWatch RunLoop::watch(int fd, FdEvents events, FdWatch::Callback callback) {
    // Files and folders are always "ready": waiting on them would spin.
    struct stat facts {};
    if (callback && fd >= 0 &&
        (::fstat(fd, &facts) != 0 || S_ISREG(facts.st_mode) || S_ISDIR(facts.st_mode))) {
        Log::error("RunLoop: cannot watch descriptor " + std::to_string(fd) + ": " +
                   (errno == EBADF ? std::strerror(EBADF) : "not a pipe, socket or device"));
        return {};
    }
    return watchSocket(fd, events, std::move(callback));
}

FdWatch RunLoop::watchSocket(int fd, FdEvents events, FdWatch::Callback callback) {
    if (!callback || fd < 0) {
        Log::error("RunLoop: refused a watch without a callback or a descriptor");
        return {};
    }
    auto entry = std::make_shared<FdWatchEntry>();
    entry->fd = fd;
    entry->events = events & (FdEvents::Readable | FdEvents::Writable);
    entry->callback = std::move(callback);
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->alive) {
            return {};
        }
        for (const auto& [id, other] : core_->watches) {
            if (other->fd == fd) {
                Log::error("RunLoop: descriptor " + std::to_string(fd) + " is watched already");
                return {};
            }
        }
        entry->id = core_->nextWatchId++;
        core_->watches.emplace(entry->id, entry);
    }
    return FdWatch(core_, entry);
}

std::shared_ptr<void> RunLoop::attachment(const std::string& key,
                                          const std::function<std::shared_ptr<void>()>& make) {
    auto it = attachments_.find(key);
    if (it == attachments_.end()) {
        it = attachments_.emplace(key, make()).first;
    }
    return it->second;
}

void RunLoop::cancelWatch(RunLoopCore& core, FdWatchEntry& entry) {
    FdWatch::Callback callback;
    {
        std::lock_guard lock(core.mutex);
        if (!entry.active) {
            return;
        }
        entry.active = false;
        if (core.alive) {
            core.watches.erase(entry.id);
        }
        if (!entry.running) {
            callback = std::exchange(entry.callback, nullptr);
        }
    }
    // callback is released here, outside the lock.
}

bool RunLoop::isWatchActive(RunLoopCore& core, const FdWatchEntry& entry) {
    std::lock_guard lock(core.mutex);
    return core.alive && entry.active;
}

bool RunLoop::setWatchEvents(RunLoopCore& core, FdWatchEntry& entry, FdEvents events) {
    std::lock_guard lock(core.mutex);
    if (!core.alive || !entry.active) {
        return false;
    }
    entry.events = events & (FdEvents::Readable | FdEvents::Writable);
    return true;
}

void RunLoop::cancelTimer(RunLoopCore& core, TimerEntry& entry) {
    std::unique_lock lock(core.mutex);
    if (entry.finished) {
        return;
    }
    entry.finished = true;
    core.unschedule(entry);
    releaseTask(core, lock, entry.running ? nullptr : std::exchange(entry.task, nullptr));
}

bool RunLoop::isTimerValid(RunLoopCore& core, const TimerEntry& entry) {
    std::lock_guard lock(core.mutex);
    return core.alive && !entry.finished;
}

void RunLoop::fireTimer(RunLoopCore& core, TimerEntry& entry) {
    Task task;
    {
        std::lock_guard lock(core.mutex);
        if (!core.alive || entry.finished || entry.running) {
            return;
        }
        if (entry.interval == 0) {
            entry.finished = true;
            core.unschedule(entry);
        }
        entry.running = true;
        task = std::exchange(entry.task, nullptr);
    }
    runGuarded(task);
    finishRun(core, entry, task);
}

}  // namespace platform
