#pragma once

#include <string>
#include <vector>

namespace platform {

// The usage-analytics client: started once with the app key, a new visit per launch, and page
// views begun and ended under a label. This stand-in sends nothing; it writes every call down in
// order so that tests can read what the app reported. Calls made before a start (or after a
// start without a key, which leaves the client off) are written down too, marked as not sent.
//
// Main thread only. The app key is never logged.
class Analytics {
public:
    struct Event {
        enum class Kind { Start, NewVisit, PageViewBegin, PageViewEnd };
        Kind kind = Kind::Start;
        std::string label;  // page views only
        // Whether the client was started with a key when the call was made.
        bool sent = false;
        bool operator==(const Event&) const = default;
    };

    // The current environment's client.
    static Analytics& shared();

    // An empty key leaves the client off, with one log line.
    void start(const std::string& appKey);
    void beginNewVisit();
    void beginLogPageView(const std::string& label);
    void endLogPageView(const std::string& label);

    bool isStarted() const { return !appKey_.empty(); }
    // The key the client was started with (for tests; never logged).
    const std::string& appKey() const { return appKey_; }

    // Everything reported, in order.
    const std::vector<Event>& events() const { return events_; }
    // The labels of the page views, in order, begun ("begin <label>") and ended ("end <label>").
    std::vector<std::string> pageViews() const;
    // Labels begun and not ended yet, oldest first.
    std::vector<std::string> openPageViews() const;
    void clearEvents() { events_.clear(); }

private:
    void record(Event::Kind kind, std::string label = {});

    std::string appKey_;
    std::vector<Event> events_;
};

}  // namespace platform
