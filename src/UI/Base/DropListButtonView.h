#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "src/UI/Base/DropListButtonViewDelegate.h"

namespace platform {
class Button;
}

namespace marlevo {

// The body of a drop-down list: a thin top image over a column of full-width row
// buttons, one per title, that reports the tapped row to its delegate. Part of the shared kit; no
// screen of the app shows it. Make it with View::make.
class DropListButtonView : public platform::View {
public:
    static constexpr char kTopImageName[] = "topOfDDList";
    static constexpr char kRowImageName[] = "nomoelDDList";
    static constexpr char kRowSelectedImageName[] = "listhoverbg";
    static constexpr double kTopImageHeight = 5;
    static constexpr int kRowTagBase = 100;

    // The plain view; it adds nothing.
    explicit DropListButtonView(platform::Rect frame = {});

    std::shared_ptr<DropListButtonViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DropListButtonViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Adds the top image (0, 0, W, 5) and, for title i of n, a row button at
    // (0, 5 + i (H - 5) / n, W, (H - 5) / n) with tag 100 + i, W and H being the view's size now.
    // Each call adds a further top image and rows; nothing is removed.
    void buttonWithName(const std::vector<std::string>& names);
    // Marks the row with tag 100 + index selected; the other rows keep their state.
    void setButtonSelectWithTag(int tag);
    // The action of every row: passes the row to the delegate. Changes no row's state.
    void buttontouched(platform::Button& button);

private:
    std::weak_ptr<DropListButtonViewDelegate> delegate_;
};

}  // namespace marlevo
