#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace marlevo {

// The dividers of the News tab's scrolling category bar. A divider stands between two category
// buttons and shows only while some of both their titles is in sight, so that the bar never ends
// (or starts) with a divider that has no category beyond it. It follows the bar as it scrolls.
class NewsCategoryDividers : public platform::ScrollViewDelegate {
public:
    // The divider standing between a title ending at previousTitleRight and one starting at
    // nextTitleLeft, both in the strip's content.
    void add(std::shared_ptr<platform::View> divider, double previousTitleRight, double nextTitleLeft);

    // Shows the dividers whose two titles are in sight at the strip's offset.
    void scrollViewDidScroll(platform::ScrollView& strip) override;

private:
    struct Divider {
        std::weak_ptr<platform::View> view;
        double previousTitleRight = 0;
        double nextTitleLeft = 0;
    };
    std::vector<Divider> dividers_;
};

}  // namespace marlevo
