#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {
class ScreenLookup;
class View;
}  // namespace platform

namespace marlevo::console {

// Prints each alert and action sheet once, when it appears. The screen's text shows only the
// front-most one; the others that appeared since the last look (pushed messages arriving one
// after another, say) are announced by this on their own line, once each, however long they stay
// pending.
class AlertAnnouncer {
public:
    // The lines of the pending alerts and sheets not printed before, oldest first, leaving out
    // the one the screen shows (which counts as printed from now on).
    std::string newlyAppeared(platform::ScreenLookup& lookup, const platform::View* shownPanel);

private:
    // Whether the panel was printed; forgets panels that are gone.
    bool seen(const platform::View& panel);
    void remember(const platform::View& panel);

    std::map<const platform::View*, std::weak_ptr<const platform::View>> printed_;
};

}  // namespace marlevo::console
