/*
 * Keeps an in-memory list of analytics events on the instance shared through the current app
 * environment. start, beginNewVisit and the page-view calls all go through record, which appends
 * one Event holding its kind, its label and the isStarted() value at that moment. pageViews and
 * openPageViews only read that list back.
 */
#include "platform/services/Analytics.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"

namespace platform {

Analytics& Analytics::shared() {
    return AppEnvironment::current().singleton<Analytics>();
}

void Analytics::start(const std::string& appKey) {
    if (appKey.empty()) {
        Log::warning("Analytics: no app key set; page views are not sent");
    }
    // The key is stored and the Start event recorded even when the key is empty; only the warning
    // marks that case.
    appKey_ = appKey;
    record(Event::Kind::Start);
}

void Analytics::beginNewVisit() {
    record(Event::Kind::NewVisit);
}

void Analytics::beginLogPageView(const std::string& label) {
    record(Event::Kind::PageViewBegin, label);
}

void Analytics::endLogPageView(const std::string& label) {
    record(Event::Kind::PageViewEnd, label);
}

void Analytics::record(Event::Kind kind, std::string label) {
    events_.push_back(Event{kind, std::move(label), isStarted()});
}

std::vector<std::string> Analytics::pageViews() const {
    // Lists begin and end entries in recording order as "begin X" and "end X"; start and visit
    // events are left out.
    std::vector<std::string> out;
    for (const Event& event : events_) {
        if (event.kind == Event::Kind::PageViewBegin) {
            out.push_back("begin " + event.label);
        } else if (event.kind == Event::Kind::PageViewEnd) {
            out.push_back("end " + event.label);
        }
    }
    return out;
}

std::vector<std::string> Analytics::openPageViews() const {
    std::vector<std::string> open;
    for (const Event& event : events_) {
        if (event.kind == Event::Kind::PageViewBegin) {
            open.push_back(event.label);
        } else if (event.kind == Event::Kind::PageViewEnd) {
            // An end closes the earliest open begin with the same label, and an end with no open
            // begin is ignored: begin A, begin A, end A leaves ["A"].
            if (auto it = std::find(open.begin(), open.end(), event.label); it != open.end()) {
                open.erase(it);
            }
        }
    }
    return open;
}

}  // namespace platform
