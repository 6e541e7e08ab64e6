/*
 * Checks Button's per-state values: titles, colours and pictures set for a state mask, and the
 * lookup that falls back to the normal value. It also covers the title label and image view laid
 * out from them, the description line and tap handling. Small helpers build URL-tagged pictures
 * and turn a state mask into the three setters.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/net/ImageLoader.h"

using namespace platform;

namespace {

// The url serves as the picture's identity in these tests; the image carries only a size, which
// layout reads.
Picture picture(int width, int height, std::string url) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    return Picture::fetched(image, std::move(url));
}

// Disabled is the one flag whose setter is inverted, so the mask round-trips through state().
void applyState(Button& button, std::uint32_t state) {
    button.setHighlighted((state & ControlStateHighlighted) != 0);
    button.setEnabled((state & ControlStateDisabled) == 0);
    button.setSelected((state & ControlStateSelected) != 0);
}

}  // namespace

TEST(Button, ShowsTheCurrentStatesValueElseTheNormalOne) {
    auto button = View::make<Button>(Rect(0, 0, 100, 40));
    button->setTitle("normal");
    button->setTitle("selected", ControlStateSelected);
    button->setTitle("highlighted", ControlStateHighlighted);
    button->setTitle("disabled", ControlStateDisabled);
    button->setTitleColor(Color::red());
    button->setTitleColor(Color::blue(), ControlStateSelected);
    button->setBackgroundImage(picture(1, 1, "http://h/normal.png"));
    button->setBackgroundImage(picture(1, 1, "http://h/selected.png"), ControlStateSelected);
    button->setImage(picture(1, 1, "http://h/icon.png"));

    struct Case {
        std::uint32_t state;
        const char* title;
        Color color;
        const char* background;
    };
    const Case cases[] = {
        {ControlStateNormal, "normal", Color::red(), "http://h/normal.png"},
        {ControlStateSelected, "selected", Color::blue(), "http://h/selected.png"},
        {ControlStateHighlighted, "highlighted", Color::red(), "http://h/normal.png"},
        {ControlStateDisabled, "disabled", Color::red(), "http://h/normal.png"},
        // A combination nobody set falls back to normal, not to one of its flags.
        {ControlStateSelected | ControlStateHighlighted, "normal", Color::red(), "http://h/normal.png"},
        {ControlStateSelected | ControlStateDisabled, "normal", Color::red(), "http://h/normal.png"},
    };
    for (const Case& c : cases) {
        applyState(*button, c.state);
        ASSERT_EQ(button->state(), c.state);
        EXPECT_EQ(button->currentTitle(), c.title) << c.state;
        EXPECT_EQ(button->currentTitleColor(), c.color) << c.state;
        EXPECT_EQ(button->currentBackgroundImage()->url(), c.background) << c.state;
        EXPECT_EQ(button->currentImage()->url(), "http://h/icon.png") << c.state;
        // The title label follows the state.
        EXPECT_EQ(button->titleLabel().text(), c.title) << c.state;
        EXPECT_EQ(button->titleLabel().textColor(), c.color) << c.state;
    }

    // A value set for the exact combination wins over the fallback, while single flags keep their
    // own values; clearing it with std::nullopt brings back the fallback to normal.
    button->setTitle("both", ControlStateSelected | ControlStateHighlighted);
    applyState(*button, ControlStateSelected | ControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "both");
    EXPECT_EQ(button->titleForState(ControlStateHighlighted), "highlighted");
    button->setTitle(std::nullopt, ControlStateSelected | ControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "normal");
}

TEST(Button, WithNothingSetItShowsNoTitleInWhite) {
    auto button = View::make<Button>();
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_EQ(button->currentImage(), std::nullopt);
    EXPECT_EQ(button->currentTitleColor(), Color::white());
    // Subviews are created lazily, so a bare button has none.
    EXPECT_TRUE(button->subviews().empty());  // no title label or image view until needed
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
}

TEST(Button, LaysTheImageAndTitleOutCentredAndMovedByTheirInsets) {
    auto button = View::make<Button>(Rect(0, 0, 100, 40));
    // The 10-wide image plus the 16.5-wide title make 26.5, centred in 100 at (100 − 26.5) / 2 =
    // 36.75. So the image starts at 36.75 and the title at 46.75; vertically they sit at (40 − 8)
    // / 2 = 16 and (40 − 18) / 2 = 11.
    button->setTitle("ab");  // system 15: 2 x 8.25 wide, 18 high
    button->setImage(picture(10, 8, "http://h/i.png"));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView().frame(), Rect(36.75, 16, 10, 8));
    EXPECT_EQ(button->titleLabel().frame(), Rect(46.75, 11, 16.5, 18));
    EXPECT_EQ(button->sizeThatFits(Size{}), (Size{26.5, 18}));

    // Each inset moves its view by half of left minus right: the image by 10 / 2 = 5 to 41.75, the
    // title by −120 / 2 = −60 to −13.25.
    button->setImageEdgeInsets(EdgeInsets{0, 10, 0, 0});
    button->setTitleEdgeInsets(EdgeInsets{0, 0, 0, 120});
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView().frame(), Rect(41.75, 16, 10, 8));
    EXPECT_EQ(button->titleLabel().frame(), Rect(-13.25, 11, 16.5, 18));

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    button->setImageEdgeInsets({});
    button->setTitleEdgeInsets({});
    button->layoutIfNeeded();
    // Right alignment puts the title's right edge at the button's 100, so x = 100 − 16.5 = 83.5.
    EXPECT_EQ(button->titleLabel().frame(), Rect(83.5, 11, 16.5, 18));
}

TEST(Button, TheTitleLabelsFontIsTheTitleFont) {
    auto button = View::make<Button>(Rect(0, 0, 100, 40));
    EXPECT_EQ(button->titleLabel().font(), Font::systemFont(15));
    // A font set on the label directly survives a later setTitle, which does not reset it to the
    // default system 15.
    button->titleLabel().setFont(Font::named("Helvetica", 16));
    button->setTitle("x");
    EXPECT_EQ(button->titleLabel().font(), Font::named("Helvetica", 16));
}

TEST(Button, DescriptionShowsTheCurrentTitleAndState) {
    auto button = View::make<Button>(Rect(0, 0, 100, 40));
    button->setTitle("赞");
    button->setTitle("已赞", ControlStateSelected);
    button->setSelected(true);
    button->setEnabled(false);
    button->setTitle("已赞", ControlStateSelected | ControlStateDisabled);
    // Only the first line of describe() is checked; it names the class, then the current title in
    // quotes followed by the set state flags.
    const std::string line = button->describe().substr(0, button->describe().find('\n'));
    EXPECT_NE(line.find("Button"), std::string::npos) << line;
    EXPECT_NE(line.find("\"已赞\" selected disabled"), std::string::npos) << line;
}

TEST(Button, TapRunsTheTouchUpInsideActionOnlyWhenEnabled) {
    auto button = View::make<Button>(Rect(0, 0, 44, 44));
    int taps = 0;
    button->addTarget(
        button.get(), [&](Control&) { ++taps; }, ControlEventTouchUpInside);
    // tap() returns whether the touch-up-inside action ran; once disabled it returns false and the
    // counter stays at 1.
    EXPECT_TRUE(button->tap());
    button->setEnabled(false);
    EXPECT_FALSE(button->tap());
    EXPECT_EQ(taps, 1);
}
