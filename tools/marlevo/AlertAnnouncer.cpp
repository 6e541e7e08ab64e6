/*
 * Remembers which pending alerts and action sheets have been printed. Each is keyed by its address
 * and held by a weak pointer, so a panel that was freed, and a new one later made at the same
 * address, is not taken for one already printed. newlyAppeared gathers the pending alerts, then
 * the pending sheets, and drops the entries whose panel is gone. It then describes each panel not
 * seen before through a ScreenDescription, skipping the one the screen already shows.
 */
#include "tools/marlevo/AlertAnnouncer.h"

#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"

namespace marlevo::console {

std::string AlertAnnouncer::newlyAppeared(platform::ScreenLookup& lookup, const platform::View* shownPanel) {
    std::vector<std::shared_ptr<const platform::View>> pending;
    for (const auto& alert : platform::AlertView::pending()) {
        pending.push_back(alert);
    }
    for (const auto& sheet : platform::ActionSheet::pending()) {
        pending.push_back(sheet);
    }
    std::erase_if(printed_, [](const auto& entry) { return entry.second.expired(); });
    std::string out;
    for (const auto& panel : pending) {
        if (seen(*panel)) {
            continue;
        }
        remember(*panel);
        // The shown panel is remembered before it is skipped, so it is not announced later when
        // another panel takes the front.
        if (panel.get() == shownPanel) {
            continue;
        }
        platform::ScreenDescription text(lookup);
        panel->describeOnScreen(text);
        out += text.text();
    }
    return out;
}

bool AlertAnnouncer::seen(const platform::View& panel) {
    const auto found = printed_.find(&panel);
    return found != printed_.end() && !found->second.expired();
}

void AlertAnnouncer::remember(const platform::View& panel) {
    printed_[&panel] = panel.weak_from_this();
}

}  // namespace marlevo::console
