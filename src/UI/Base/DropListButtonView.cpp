/*
 * Builds a drop-down list's rows from titles and forwards taps on them. buttonWithName lays out
 * the top image and the row buttons tagged from kRowTagBase, each wired to buttontouched, which
 * hands the row to the weakly held delegate. setButtonSelectWithTag finds a row through the same
 * tag scheme.
 */
#include "src/UI/Base/DropListButtonView.h"

#include <cstddef>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace marlevo {

DropListButtonView::DropListButtonView(platform::Rect frame) : platform::View(frame) {}

void DropListButtonView::buttonWithName(const std::vector<std::string>& names) {
    const double width = bounds().width();
    const double height = bounds().height();

    auto top = View::make<platform::ImageView>(platform::Rect(0, 0, width, kTopImageHeight));
    top->setImageNamed(kTopImageName);
    addSubview(top);

    // With no titles only the top image is added, which also keeps the division below from
    // dividing by zero.
    if (names.empty()) {
        return;
    }
    // The rows share the height left under the top image: in a 65-high view with three titles each
    // row is 20 high, at y 5, 25 and 45.
    const double rowHeight = (height - kTopImageHeight) / static_cast<double>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto row = View::make<platform::Button>(
            platform::Rect(0, kTopImageHeight + static_cast<double>(i) * rowHeight, width, rowHeight));
        row->setBackgroundImage(kRowImageName, platform::ControlStateNormal);
        row->setBackgroundImage(kRowSelectedImageName, platform::ControlStateSelected);
        row->setTitle(names[i], platform::ControlStateNormal);
        row->setTag(kRowTagBase + static_cast<int>(i));
        // bindWeak keeps a row's action from reaching this view once the view has gone.
        row->addTarget(this,
                       platform::bindWeak(this,
                                          [](DropListButtonView& self, platform::Control& sender) {
                                              self.buttontouched(static_cast<platform::Button&>(sender));
                                          }),
                       platform::ControlEventTouchUpInside);
        addSubview(row);
    }
}

void DropListButtonView::setButtonSelectWithTag(int tag) {
    // A row index is turned back into its tag; an index with no row, or a tagged view that is not
    // a button, does nothing.
    if (auto* row = dynamic_cast<platform::Button*>(viewWithTag(kRowTagBase + tag))) {
        row->setSelected(true);
    }
}

void DropListButtonView::buttontouched(platform::Button& button) {
    // The delegate is held weakly; once it is gone a tap does nothing.
    if (auto listener = delegate()) {
        listener->dropListSelectCurrentCell(button);
    }
}

}  // namespace marlevo
