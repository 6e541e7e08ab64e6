#include "tools/marlevo/PendingWork.h"

#include <cstdio>

#include "platform/net/HttpRequestManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/ScreenText.h"

namespace marlevo::console {

namespace {

std::string counted(std::size_t count, const std::string& one, const std::string& many,
                    const std::string& what) {
    return std::to_string(count) + " " + (count == 1 ? one : many) + " " + what;
}

}  // namespace

std::vector<std::string> PendingWork::of(const ConsoleSettings& settings) {
    std::vector<std::string> pending;
    if (const std::size_t requests = platform::HttpOperation::unfinishedCount(); requests > 0) {
        pending.push_back(counted(requests, "request", "requests", "in flight"));
    }
    if (const std::size_t animations = platform::Animation::runningCount(); animations > 0) {
        pending.push_back(counted(animations, "animation", "animations", "running"));
    }
    if (const std::size_t moving = platform::ScrollView::movingCount(); moving > 0) {
        pending.push_back(counted(moving, "scroll view", "scroll views", "moving"));
    }
    if (const auto due = mainLoop().secondsToNextDelayedCall(); due && *due <= settings.timerHorizon) {
        char text[48];
        std::snprintf(text, sizeof text, "a timer due in %.1f s", *due);
        pending.emplace_back(text);
    }
    if (settings.starting && settings.starting()) {
        const platform::View* alert = nullptr;
        ScreenText::render(keyWindow(), alert);
        if (alert == nullptr) {
            pending.emplace_back("the app is starting");
        }
    }
    return pending;
}

std::string PendingWork::described(const std::vector<std::string>& pending) {
    std::string line;
    for (const std::string& item : pending) {
        line += (line.empty() ? "" : ", ") + item;
    }
    return line;
}

}  // namespace marlevo::console
