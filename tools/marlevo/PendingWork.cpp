/*
 * Gathers what keeps the app busy at one moment: unfinished HTTP operations, running animations,
 * moving scroll views, the first delayed call due within the settings' horizon, and whether the
 * app is still starting. now() takes that reading as a Moment. of() turns a reading into short
 * phrases, and described() joins those phrases into one line.
 */
#include "tools/marlevo/PendingWork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/net/HttpRequestManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/ScreenText.h"

namespace marlevo::console {

namespace {

// Two readings of when the first delayed call is due that differ by less than this (seconds) are
// of the same call: the clock moves between reading it and reading the time left.
constexpr double kSameCallTolerance = 0.001;

std::string counted(std::size_t count, const std::string& one, const std::string& many,
                    const std::string& what) {
    // For example, counted(1, "request", "requests", "in flight") gives "1 request in flight", and
    // a count of 2 gives "2 requests in flight".
    return std::to_string(count) + " " + (count == 1 ? one : many) + " " + what;
}

}  // namespace

bool PendingWork::Moment::idle() const {
    return requests == 0 && animations == 0 && moving == 0 && !callDue && !starting;
}

bool PendingWork::Moment::sameWorkAs(const Moment& other) const {
    if (requests != other.requests || animations != other.animations || moving != other.moving ||
        starting != other.starting || callDue.has_value() != other.callDue.has_value()) {
        return false;
    }
    // Due times are absolute on the loop's clock, so a call that has only come nearer still counts
    // as the same work. For example, 10.0004 and 10.0001 are the same call.
    return !callDue || std::fabs(*callDue - *other.callDue) < kSameCallTolerance;
}

PendingWork::Moment PendingWork::now(const ConsoleSettings& settings) {
    Moment moment;
    moment.requests = platform::HttpOperation::unfinishedCount();
    moment.animations = platform::Animation::runningCount();
    moment.moving = platform::ScrollView::movingCount();
    // A delayed call that is due later than timerHorizon leaves callDue empty, just as if no call
    // were pending.
    if (const auto due = mainLoop().secondsToNextDelayedCall(); due && *due <= settings.timerHorizon) {
        moment.callDue = mainLoop().clock().now() + *due;
    }
    // The app counts as starting only when a starting check is set and it returns true. Even then,
    // an alert that render reports on screen means the app is waiting for the user, not starting.
    if (settings.starting && settings.starting()) {
        const platform::View* alert = nullptr;
        ScreenText::render(keyWindow(), alert);
        moment.starting = alert == nullptr;
    }
    return moment;
}

std::vector<std::string> PendingWork::of(const ConsoleSettings& settings) {
    const Moment moment = now(settings);
    std::vector<std::string> pending;
    if (moment.requests > 0) {
        pending.push_back(counted(moment.requests, "request", "requests", "in flight"));
    }
    if (moment.animations > 0) {
        pending.push_back(counted(moment.animations, "animation", "animations", "running"));
    }
    if (moment.moving > 0) {
        pending.push_back(counted(moment.moving, "scroll view", "scroll views", "moving"));
    }
    if (moment.callDue) {
        // The time left is read again and held at 0, so a call that is already overdue shows "a
        // timer due in 0.0 s".
        const double due = std::max(0.0, *moment.callDue - mainLoop().clock().now());
        char text[48];
        std::snprintf(text, sizeof text, "a timer due in %.1f s", due);
        pending.emplace_back(text);
    }
    if (moment.starting) {
        pending.emplace_back("the app is starting");
    }
    return pending;
}

std::string PendingWork::described(const std::vector<std::string>& pending) {
    std::string line;
    for (const std::string& item : pending) {
        // The first item gets no separator: ["a", "b"] gives "a, b", and an empty list gives an
        // empty line.
        line += (line.empty() ? "" : ", ") + item;
    }
    return line;
}

}  // namespace marlevo::console
