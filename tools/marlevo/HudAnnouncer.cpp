/*
 * Collects the HUDs reported by ProgressHUD's show observer, one entry per HUD holding its latest
 * escaped text. newlyShown hands out the text-only entries, records each in printed_ for
 * printedSinceForget, and then empties the list.
 */
#include "tools/marlevo/HudAnnouncer.h"

#include <algorithm>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenDescription.h"

namespace marlevo::console {

HudAnnouncer::HudAnnouncer() {
    // Taken back by the destructor.
    platform::ProgressHUD::setShowObserver([this](const platform::ProgressHUD& hud) { heard(hud); });
}

HudAnnouncer::~HudAnnouncer() {
    platform::ProgressHUD::setShowObserver({});
}

void HudAnnouncer::heard(const platform::ProgressHUD& hud) {
    const std::weak_ptr<const platform::View> alive = hud.weak_from_this();
    Shown now{&hud, alive, platform::ScreenDescription::escaped(hud.consoleText()),
              hud.mode() == platform::ProgressHUD::Mode::Text};
    // The same HUD (not a new one made where a gone one was) keeps its place with its latest texts.
    for (Shown& entry : shown_) {
        // Owner order false both ways means the same control block, so a new HUD built at a freed
        // HUD's address gets its own entry.
        if (entry.hud == &hud && !entry.alive.owner_before(alive) && !alive.owner_before(entry.alive)) {
            entry = std::move(now);
            return;
        }
    }
    shown_.push_back(std::move(now));
}

std::string HudAnnouncer::newlyShown(const std::string& screen) {
    std::string out;
    for (const Shown& entry : shown_) {
        if (!entry.textOnly) {
            continue;
        }
        // Recorded even when the screen shows the line, since it then counts as printed with the
        // screen.
        printed_ += entry.line + "\n";
        // The leading newline lets the screen's first line match, and only a whole line counts: a
        // line with more text around it does not.
        if (("\n" + screen).find("\n" + entry.line + "\n") == std::string::npos) {
            out += entry.line + "\n";
        }
    }
    shown_.clear();
    return out;
}

bool HudAnnouncer::hasNewlyShown() const {
    return std::any_of(shown_.begin(), shown_.end(), [](const Shown& entry) { return entry.textOnly; });
}

bool HudAnnouncer::printedSinceForget(const std::string& text) const {
    return printed_.find(text) != std::string::npos;
}

}  // namespace marlevo::console
