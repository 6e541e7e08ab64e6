/*
 * Dresses an edit view's navigation bar. Only bar buttons the item already has are restyled: each
 * gets a new title and a grey tint, and none is added. The title view is replaced by a bold grey
 * label carrying the controller's own title.
 */
#include "src/UI/Base/ShareEditViewStyle.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

namespace marlevo {

namespace {

constexpr char kEditViewCancel[] = "取消";
constexpr char kEditViewPost[] = "发布";
constexpr double kEditViewTitleSize = 18;

}  // namespace

void ShareEditViewStyle::apply(platform::ViewController& editView) {
    platform::NavigationItem& item = editView.navigationItem();
    if (auto left = item.leftBarButtonItem()) {
        left->title = kEditViewCancel;
        left->tintColor = platform::Color::gray();
        // The edited button is set back on the item once its title and tint have changed.
        item.setLeftBarButtonItem(left);
    }
    if (auto right = item.rightBarButtonItem()) {
        right->title = kEditViewPost;
        right->tintColor = platform::Color::gray();
        item.setRightBarButtonItem(right);
    }
    auto title = platform::View::make<platform::Label>();
    title->setBackgroundColor(std::nullopt);
    title->setTextColor(platform::Color::gray());
    title->setFont(platform::Font::boldSystemFont(kEditViewTitleSize));
    title->setText(editView.title());
    // The label is made without a frame, so sizeToFit gives it the size of the title text at 18
    // points.
    title->sizeToFit();
    item.setTitleView(title);
}

}  // namespace marlevo
