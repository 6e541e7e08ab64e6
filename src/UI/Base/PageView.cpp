/*
 * Gives analytics page views one label per screen, such as "name-[ClassName]", and opens or closes
 * them through the shared analytics client. A begin and its end must be given the same name and
 * screen so that the two labels match.
 */
#include "src/UI/Base/PageView.h"

#include "platform/services/Analytics.h"
#include "platform/ui/ViewController.h"

namespace marlevo {

std::string PageView::label(std::string_view name, const platform::ViewController& screen) {
    return std::string(name) + "-[" + screen.className() + "]";
}

void PageView::begin(std::string_view name, const platform::ViewController& screen) {
    platform::Analytics::shared().beginLogPageView(label(name, screen));
}

void PageView::end(std::string_view name, const platform::ViewController& screen) {
    platform::Analytics::shared().endLogPageView(label(name, screen));
}

}  // namespace marlevo
