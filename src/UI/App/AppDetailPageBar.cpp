/*
 * Builds and drives the page bar. create lays out the two segment buttons, the top and bottom
 * hairlines and the selection marker, and wires each segment to the callback it is given. showPage
 * marks a page as shown by setting the segments' selected states and sliding the marker. The
 * buttons' targets name the bar itself, and the destructor removes them.
 */
#include "src/UI/App/AppDetailPageBar.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kBarDetail[] = "详情";
constexpr char kBarRatings[] = "评价";
constexpr char kBarHairlineImage[] = "news_line_center.png";
constexpr char kBarMarkerImage[] = "choose_line";

}  // namespace

std::shared_ptr<AppDetailPageBar> AppDetailPageBar::create(double width, std::function<void()> showDetail,
                                                           std::function<void()> showRatings) {
    auto bar = platform::View::make<AppDetailPageBar>(platform::Rect(0, 0, width, kHeight));
    bar->setBackgroundColor(platform::Color::white());
    // Detail takes x 0 and ratings x 160, each 160 wide, so a 320-wide bar is split evenly.
    bar->detailButton_ = bar->segment(0, kBarDetail, std::move(showDetail));
    bar->ratingsButton_ = bar->segment(kSegmentWidth, kBarRatings, std::move(showRatings));
    // Hairlines 0.5 high at y 0 and y 40, across the full width.
    for (double y : {0.0, kHeight}) {
        auto line = platform::View::make<platform::ImageView>(platform::Rect(0, y, width, 0.5));
        line->setImageNamed(kBarHairlineImage);
        line->setBackgroundColor(platform::Color::clear());
        bar->addSubview(line);
    }
    // The marker starts under the detail segment; it is 2 high at y 38, so it covers the bar's
    // bottom 2 points.
    bar->marker_ = platform::View::make<platform::ImageView>(platform::Rect(0, 38, kSegmentWidth, 2));
    bar->marker_->setImageNamed(kBarMarkerImage);
    bar->addSubview(bar->marker_);
    return bar;
}

AppDetailPageBar::AppDetailPageBar(platform::Rect frame) : View(frame) {}

AppDetailPageBar::~AppDetailPageBar() {
    // Each button registered this bar as its target in segment, so that registration is taken off
    // before the bar goes.
    for (const auto& button : {detailButton_, ratingsButton_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
}

std::shared_ptr<platform::Button> AppDetailPageBar::segment(double x, const char* title,
                                                            std::function<void()> action) {
    auto button = platform::View::make<platform::Button>(platform::Rect(x, 0, kSegmentWidth, kHeight));
    button->setTitle(std::string(title));
    button->titleLabel().setFont(platform::Font::named("Helvetica", 16));
    button->setTitleColor(platform::Color::black());
    // The title is black normally and #316cbc while showPage has the segment selected.
    button->setTitleColor(colorWithHexString("#316cbc"), platform::ControlStateSelected);
    button->addTarget(
        this,
        [action = std::move(action)](platform::Control&) {
            // An empty callback makes a tap do nothing, rather than calling an empty
            // std::function, which would throw.
            if (action) {
                action();
            }
        },
        platform::ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void AppDetailPageBar::showPage(bool detail) {
    detailButton_->setSelected(detail);
    ratingsButton_->setSelected(!detail);
    // The animation holds only a weak reference, so if the marker is gone before the animation
    // runs, there is nothing to move.
    std::weak_ptr<platform::ImageView> shown = marker_;
    // The detail page puts the marker at x 0 and the ratings page at x 160; only x changes.
    const double x = detail ? 0 : kSegmentWidth;
    platform::Animation::animate(kMarkerDuration, [shown, x] {
        if (auto marker = shown.lock()) {
            const platform::Rect frame = marker->frame();
            marker->setFrame(platform::Rect(x, frame.y(), frame.width(), frame.height()));
        }
    });
}

}  // namespace marlevo
