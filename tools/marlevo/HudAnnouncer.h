#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ProgressHUD;
class View;
}  // namespace platform

namespace marlevo::console {

// Prints each text HUD once, when it shows. A text HUD ("修改成功") shows for a moment and is
// gone by the time the console has waited for a settled app, so the screen printed after the
// command seldom shows it: its line "(( TEXT ))" is then printed on its own, once. A spinner's
// HUD is only announced by the screens that show it.
//
// Listens to every HUD shown while it exists (one announcer at a time).
class HudAnnouncer {
public:
    HudAnnouncer();
    ~HudAnnouncer();
    HudAnnouncer(const HudAnnouncer&) = delete;
    HudAnnouncer& operator=(const HudAnnouncer&) = delete;

    // The lines of the text HUDs shown since the last call, oldest first, leaving out those the
    // screen about to be printed shows (which count as printed with it).
    std::string newlyShown(const std::string& screen);
    // Whether a text HUD showed since the last call of newlyShown.
    bool hasNewlyShown() const;
    // Whether the text is in a HUD line printed (by newlyShown or with a screen) since forget.
    bool printedSinceForget(const std::string& text) const;
    void forget() { printed_.clear(); }

private:
    struct Shown {
        const platform::ProgressHUD* hud = nullptr;
        std::weak_ptr<const platform::View> alive;
        std::string line;
        bool textOnly = false;
    };

    void heard(const platform::ProgressHUD& hud);

    std::vector<Shown> shown_;
    // The HUD lines printed since forget, one a line.
    std::string printed_;
};

}  // namespace marlevo::console
