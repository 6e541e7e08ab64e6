/*
 * Exercises BottomTabBarView inside a 320 by 568 window. It covers the layout of the plain,
 * icon-only and shell forms, and selection by tap, by index, by button and by dragging the
 * selection background. It also covers the delegate callbacks and their order, title and colour
 * styling, and the animated hide and show. The test environment moves time only through advance,
 * so slides and hide completions finish only when a test moves the clock. The delegates log every
 * callback as a string, so a test can compare the whole order of select, current, speed, begin and
 * end as one vector.
 */
#include "src/UI/Base/BottomTabBarView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::AnimatedProperty;
using platform::Animation;
using platform::Color;
using platform::Picture;
using platform::Point;
using platform::Rect;

// Four titles give four items of 320 / 4 = 80 points each, and tests match buttons and titles
// against this list by index.
const std::vector<std::string> kTitles = {"首页", "资讯", "应用", "我的"};

// Fails the test for each name that does not load but still returns the pictures that did, so a
// missing asset shows up both as a failure and as a shorter vector, which the bar treats as an
// icon count mismatch.
std::vector<Picture> pictures(const std::vector<std::string>& names) {
    std::vector<Picture> result;
    for (const auto& name : names) {
        auto picture = Picture::named(name);
        EXPECT_TRUE(picture.has_value()) << name;
        if (picture) {
            result.push_back(*picture);
        }
    }
    return result;
}

std::vector<Picture> normalIcons() {
    return pictures({"home", "news", "yingyong", "user"});
}

// Pairs with normalIcons by position; the shell form shows the selected picture for the current
// item and the normal one for the rest.
std::vector<Picture> selectedIcons() {
    return pictures({"home_select", "news_select", "yingyong_choose", "user_select"});
}

// Implements only the required method, recording what it is told and in what state.
class RequiredDelegate : public BottomTabBarViewDelegate {
public:
    // Besides the index, snapshots the bar's selectedIndex and whether the selection background is
    // still sliding. Tests can then show that the callback comes after selectedIndex is updated
    // but before the slide has finished.
    void didSelectedAtIndex(BottomTabBarView& bar, int index) override {
        events.push_back("select " + std::to_string(index));
        indexWhenSelected = bar.selectedIndex();
        slidingWhenSelected = Animation::isAnimating(*bar.selectedBackgroundView(), AnimatedProperty::Frame);
    }

    std::vector<std::string> events;
    // Stays -1 until didSelectedAtIndex is called.
    int indexWhenSelected = -1;
    bool slidingWhenSelected = false;
};

// Implements every optional method too.
class FullDelegate : public RequiredDelegate {
public:
    // Logged only when the tapped button was already the selected one; the tag is its item index.
    void filterViewSelectedCurrentButton(platform::Button& button) override {
        events.push_back("current " + std::to_string(button.tag()));
    }
    // Logs each query, so tests see exactly when the bar asks; the returned value becomes the
    // selection slide's duration in seconds.
    std::optional<double> filterViewSelectionAnimationSpeed(BottomTabBarView&) override {
        events.push_back("speed");
        return selectionSpeed;
    }
    void filterViewSelectionAnimationDidBegin(BottomTabBarView&) override { events.push_back("begin"); }
    void filterViewSelectionAnimationDidEnd(BottomTabBarView&) override { events.push_back("end"); }
    // The answer sets the duration of the hide and show slide, not the selection slide.
    std::optional<double> filterViewDisplayAnimatioSpeed(BottomTabBarView&) override { return displaySpeed; }

    // Both defaults differ from the bar's own 0.2 seconds, so a slide's duration shows whether the
    // delegate's answer was used.
    double selectionSpeed = 0.5;
    double displaySpeed = 0.7;
};

class BottomTabBarViewTest : public testsupport::EnvironmentTest {
protected:
    // Prepares the window each bar uses as its container, with a root controller and as key and
    // visible, before any test body runs.
    BottomTabBarViewTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // The shell's form on the window, attached.
    std::shared_ptr<BottomTabBarView> makeShellBar() {
        // The shell form takes titles, normal icons, selected icons and its container; it does not
        // add itself to the window until attachToContainerView is called.
        auto bar = platform::View::make<BottomTabBarView>(kTitles, normalIcons(), selectedIcons(), window);
        bar->attachToContainerView();
        return bar;
    }

    platform::Button& button(BottomTabBarView& bar, int index) {
        // at() throws on an out-of-range index, so a wrong index fails the test instead of reading
        // past the vector.
        return *bar.buttons().at(static_cast<std::size_t>(index));
    }

    platform::ImageView* icon(BottomTabBarView& bar, int index) {
        // Icons carry tag 100 plus their item index; nullptr means that form shows no icon for the
        // item.
        return dynamic_cast<platform::ImageView*>(bar.viewWithTag(100 + index));
    }

    // Drags the selection background by dx in two moves and lets go.
    bool drag(BottomTabBarView& bar, double dx) {
        // Passes through the midpoint, so the recogniser sees at least one move between the touch
        // and the release; the result is whatever GestureDriver::pan reports.
        return platform::GestureDriver::pan(*bar.panGesture(), {Point{0, 0}, Point{dx / 2, 0}, Point{dx, 0}},
                                            Point{});
    }

    // Moves the environment clock, running any animation steps and completions due within that
    // time.
    void advance(double seconds) { environment_.advance(seconds); }

    // With four items each item is 80 wide, and a 52-point bar placed at the bottom sits at y 516.
    std::shared_ptr<platform::Window> window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<platform::ViewController> root =
        platform::ViewController::make<platform::ViewController>();
};

// Geometry, the initialisers and the default style.

TEST_F(BottomTabBarViewTest, PlainFormLaysItsItemsAcrossTheBottomOfTheContainer) {
    // The plain form takes only titles and the container; it computes its frame from the container
    // but stays out of the view tree.
    auto bar = platform::View::make<BottomTabBarView>(kTitles, window);
    // 516 is the window's 568 minus the bar's 52.
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
    EXPECT_EQ(bar->containerView(), window);
    EXPECT_EQ(bar->superview(), nullptr);

    const auto& subviews = bar->subviews();
    // Background view first, then the selection background, then one button per title, in title
    // order.
    ASSERT_EQ(subviews.size(), 2u + kTitles.size());
    EXPECT_EQ(subviews[0], bar->backgroundView());
    EXPECT_EQ(subviews[1], bar->selectedBackgroundView());
    EXPECT_EQ(bar->backgroundView()->frame(), Rect(0, 0, 320, 52));
    // The selection background is one item wide and starts over item 0, the initial selection.
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(0, 0, 80, 52));
    EXPECT_EQ(bar->selectedBackgroundImageView()->frame(), Rect(0, 0, 80, 52));
    EXPECT_EQ(bar->selectedTopBackgroundView()->frame(), Rect(0, 0, 80, 5));
    ASSERT_EQ(bar->selectedBackgroundView()->subviews().size(), 2u);
    EXPECT_EQ(bar->selectedBackgroundView()->subviews()[0], bar->selectedBackgroundImageView());
    EXPECT_EQ(bar->selectedBackgroundView()->subviews()[1], bar->selectedTopBackgroundView());

    for (int i = 0; i < 4; ++i) {
        auto& item = button(*bar, i);
        EXPECT_EQ(subviews[2 + static_cast<std::size_t>(i)].get(), &item);
        EXPECT_EQ(item.frame(), Rect(80.0 * i, 0, 80, 52));
        EXPECT_EQ(item.tag(), i);
        EXPECT_EQ(item.titleForState(platform::ControlStateNormal), kTitles[static_cast<std::size_t>(i)]);
        EXPECT_EQ(bar->titleAtIndex(i), kTitles[static_cast<std::size_t>(i)]);
        EXPECT_EQ(item.isSelected(), i == 0);
        // The plain form has no icons at all.
        EXPECT_EQ(icon(*bar, i), nullptr);
    }
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_EQ(bar->selectedButton().get(), &button(*bar, 0));

    bar->attachToContainerView();
    EXPECT_EQ(bar->superview(), window.get());
    const std::size_t windowSubviews = window->subviews().size();
    // A second attach must not add the bar to the window again.
    bar->attachToContainerView();
    EXPECT_EQ(window->subviews().size(), windowSubviews);
}

TEST_F(BottomTabBarViewTest, DefaultStyleAndDraggingAreOnAfterEveryInitialiser) {
    auto bar = makeShellBar();
    EXPECT_EQ(bar->backgroundColor(), std::optional(Color::lightGray()));
    EXPECT_FALSE(bar->backgroundView()->image().has_value());
    EXPECT_EQ(bar->selectedItemBackgroundColor(), std::optional(Color::darkGray()));
    EXPECT_EQ(bar->selectedBackgroundView()->backgroundColor(), std::optional(Color::darkGray()));
    EXPECT_EQ(bar->selectedItemTopBackgroundColor(), std::optional(Color::blue()));
    EXPECT_EQ(bar->selectedTopBackgroundView()->backgroundColor(), std::optional(Color::blue()));
    EXPECT_EQ(bar->selectedTopBackgroundView()->frame().height(), 5);
    EXPECT_EQ(bar->titlesColor(), std::optional(Color::black()));
    EXPECT_EQ(bar->titlesSelectedColor(), std::optional(Color::black()));
    EXPECT_EQ(bar->titlesFont(), platform::Font::systemFont(14));
    EXPECT_EQ(bar->titleInsets(), platform::EdgeInsets{});
    // The bar's stored title colours and font are also applied to every button.
    for (const auto& item : bar->buttons()) {
        EXPECT_EQ(item->titleColorForState(platform::ControlStateNormal), std::optional(Color::black()));
        EXPECT_EQ(item->titleColorForState(platform::ControlStateSelected), std::optional(Color::black()));
        EXPECT_EQ(item->titleLabel().font(), platform::Font::systemFont(14));
    }
    // Dragging is on by default: the pan recogniser sits on the selection background, which takes
    // touches.
    EXPECT_TRUE(bar->isDraggable());
    ASSERT_NE(bar->panGesture(), nullptr);
    EXPECT_EQ(bar->panGesture()->view(), bar->selectedBackgroundView().get());
    EXPECT_TRUE(bar->selectedBackgroundView()->isUserInteractionEnabled());
}

TEST_F(BottomTabBarViewTest, ShellFormPutsButtonsFivePointsDownAndSwapsIconsOnSelection) {
    auto bar = makeShellBar();
    for (int i = 0; i < 4; ++i) {
        // In the shell form every button is moved 5 points down to y 5 while keeping the 52-point
        // height.
        EXPECT_EQ(button(*bar, i).frame(), Rect(80.0 * i, 5, 80, 52));
        auto* itemIcon = icon(*bar, i);
        ASSERT_NE(itemIcon, nullptr);
        EXPECT_EQ(itemIcon->superview(), bar.get());
        // Each icon is centred on its item, at 80 * i + 40, and at y 21.
        EXPECT_EQ(itemIcon->center(), Point(80.0 * i + 40, 21));
        EXPECT_EQ(itemIcon->frame().size, itemIcon->image()->size());
        EXPECT_EQ(itemIcon->frame().size, platform::Size(24, 24));
    }
    // Each icon lies right above its button.
    const auto& subviews = bar->subviews();
    // Button 0 is subview 2, so icon 0 at index 3 follows it and button 1 comes next at index 4.
    EXPECT_EQ(subviews[3].get(), icon(*bar, 0));
    EXPECT_EQ(subviews[4].get(), &button(*bar, 1));

    // Item 0 starts selected, so only it shows its selected icon.
    EXPECT_EQ(icon(*bar, 0)->image()->name(), "home_select");
    EXPECT_EQ(icon(*bar, 1)->image()->name(), "news");

    testsupport::ScreenDriver driver(window);
    // Tapping item 2 returns item 0 to its normal icon and gives item 2 its selected one, while
    // items 1 and 3 stay normal.
    ASSERT_TRUE(driver.tap(button(*bar, 2))) << driver.lastError();
    EXPECT_EQ(icon(*bar, 0)->image()->name(), "home");
    EXPECT_EQ(icon(*bar, 1)->image()->name(), "news");
    EXPECT_EQ(icon(*bar, 2)->image()->name(), "yingyong_choose");
    EXPECT_EQ(icon(*bar, 3)->image()->name(), "user");
}

TEST_F(BottomTabBarViewTest, IconsWithoutSelectedIconsAreShownButNeverSwapped) {
    // With normal icons only, the buttons keep y 0 and the icons centre at y 14 instead of 21.
    auto bar = platform::View::make<BottomTabBarView>(kTitles, normalIcons(), window);
    bar->attachToContainerView();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(button(*bar, i).frame(), Rect(80.0 * i, 0, 80, 52));
        ASSERT_NE(icon(*bar, i), nullptr);
        EXPECT_EQ(icon(*bar, i)->center(), Point(80.0 * i + 40, 14));
    }
    EXPECT_EQ(icon(*bar, 0)->image()->name(), "home");
    // Without selected icons, moving the selection to item 3 changes neither the old item's icon
    // nor the new one's.
    bar->setSelectedIndex(3);
    EXPECT_EQ(icon(*bar, 0)->image()->name(), "home");
    EXPECT_EQ(icon(*bar, 3)->image()->name(), "user");
}

TEST_F(BottomTabBarViewTest, IconsWhoseCountDiffersFromTheTitlesAreNotShownNorSwapped) {
    auto three = pictures({"home", "news", "yingyong"});
    auto threeSelected = pictures({"home_select", "news_select", "yingyong_choose"});
    // Three icons for four titles: no icon is added, so the subviews are just the two backgrounds
    // and the buttons.
    auto bar = platform::View::make<BottomTabBarView>(kTitles, three, threeSelected, window);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(icon(*bar, i), nullptr);
    }
    EXPECT_EQ(bar->subviews().size(), 2u + kTitles.size());
    bar->setSelectedIndex(1);  // finds no icon to swap, and does not fail
    EXPECT_EQ(bar->selectedIndex(), 1);

    // Selected icons of another length than the normal ones: icons shown, never swapped.
    auto mismatched = platform::View::make<BottomTabBarView>(kTitles, normalIcons(), threeSelected, window);
    ASSERT_NE(icon(*mismatched, 0), nullptr);
    EXPECT_EQ(icon(*mismatched, 0)->image()->name(), "home");
    mismatched->setSelectedIndex(1);
    EXPECT_EQ(icon(*mismatched, 1)->image()->name(), "news");
}

// Selection.

TEST_F(BottomTabBarViewTest, TappingAnotherItemSelectsItBeforeTheTwoTenthsSlideEnds) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<RequiredDelegate>();
    bar->setDelegate(delegate);
    testsupport::ScreenDriver driver(window);

    ASSERT_TRUE(driver.tap(button(*bar, 1))) << driver.lastError();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 1"});
    // The delegate saw selectedIndex already at 1 while the slide was still running, so selection
    // is reported before the slide ends.
    EXPECT_EQ(delegate->indexWhenSelected, 1);
    EXPECT_TRUE(delegate->slidingWhenSelected);
    EXPECT_EQ(bar->selectedIndex(), 1);
    EXPECT_TRUE(button(*bar, 1).isSelected());
    EXPECT_FALSE(button(*bar, 0).isSelected());

    // With only the required method, the slide uses the bar's own timing: 0.2 seconds, no delay,
    // ease-out, towards item 1 at x 80.
    const auto slide = Animation::lastAnimation(*bar->selectedBackgroundView(), AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_TRUE(slide->animated);
    EXPECT_DOUBLE_EQ(slide->duration, 0.2);
    EXPECT_EQ(slide->delay, 0);
    EXPECT_EQ(slide->curve, platform::AnimationCurve::EaseOut);
    EXPECT_EQ(std::get<Rect>(slide->to), Rect(80, 0, 80, 52));
    // The frame already reads as the target while the slide plays.
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(80, 0, 80, 52));

    // Still sliding at 0.19 seconds and done by 0.21; no further event is logged, since this
    // delegate has no end method.
    advance(0.19);
    EXPECT_TRUE(Animation::isAnimating(*bar->selectedBackgroundView(), AnimatedProperty::Frame));
    advance(0.02);
    EXPECT_FALSE(Animation::isAnimating(*bar->selectedBackgroundView(), AnimatedProperty::Frame));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 1"});
}

TEST_F(BottomTabBarViewTest, TappingTheSelectedItemOnlyTellsTheDelegateThatItWasChosenAgain) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);
    testsupport::ScreenDriver driver(window);

    ASSERT_TRUE(driver.tap(button(*bar, 0))) << driver.lastError();
    // Tapping the already selected item sends only the current-button notice: no speed query, no
    // begin and no select.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"current 0"});
    EXPECT_FALSE(
        Animation::lastAnimation(*bar->selectedBackgroundView(), AnimatedProperty::Frame).has_value());
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_TRUE(button(*bar, 0).isSelected());

    // The same through setSelectedIndex: no didSelectedAtIndex either.
    delegate->events.clear();
    // Selecting the current index through the setter follows the same path as re-tapping it.
    bar->setSelectedIndex(0);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"current 0"});

    // Without the optional method nothing at all is sent.
    auto required = std::make_shared<RequiredDelegate>();
    // RequiredDelegate does not implement filterViewSelectedCurrentButton, so re-tapping item 0
    // logs nothing.
    bar->setDelegate(required);
    ASSERT_TRUE(driver.tap(button(*bar, 0)));
    EXPECT_TRUE(required->events.empty());
}

TEST_F(BottomTabBarViewTest, OptionalAnswersSetTheSlideAndItsNoticesFrameIt) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);

    // tap() on the button itself, without the window driver, still runs the bar's action.
    button(*bar, 3).tap();
    // The order is fixed: the bar asks for the speed, announces the slide's start, then reports
    // the selection, all before any time passes.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"speed", "begin", "select 3"}));
    const auto slide = Animation::lastAnimation(*bar->selectedBackgroundView(), AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_DOUBLE_EQ(slide->duration, 0.5);
    EXPECT_EQ(std::get<Rect>(slide->to), Rect(240, 0, 80, 52));

    // The 0.5-second slide is still running at 0.45 seconds; end arrives only once it completes,
    // by 0.55.
    advance(0.45);
    EXPECT_EQ(delegate->events.back(), "select 3");
    advance(0.1);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"speed", "begin", "select 3", "end"}));
}

TEST_F(BottomTabBarViewTest, AnInterruptedSlideSendsNoDidEnd) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    delegate->selectionSpeed = 0.2;
    bar->setDelegate(delegate);

    button(*bar, 1).tap();
    advance(0.1);
    // This tap comes 0.1 seconds into the first 0.2-second slide. The first slide never sends end,
    // so only one end appears, for the slide to item 2 at x 160.
    button(*bar, 2).tap();
    advance(1);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"speed", "begin", "select 1", "speed", "begin", "select 2", "end"}));
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(160, 0, 80, 52));
}

TEST_F(BottomTabBarViewTest, AnIndexNoItemHasIsIgnored) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);
    bar->setSelectedIndex(2);
    delegate->events.clear();

    // None of these indices matches an item, so the selection, the button state, the icon and the
    // delegate log all stay as they were.
    bar->setSelectedIndex(4);
    bar->setSelectedIndex(-1);
    bar->setSelectedIndex(100);  // an icon's tag, not an item
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_TRUE(button(*bar, 2).isSelected());
    EXPECT_EQ(icon(*bar, 2)->image()->name(), "yingyong_choose");

    // Out of range, titleAtIndex gives an empty title, and setTitle ignores indices 4 and -1, so
    // the last real title is unchanged.
    EXPECT_EQ(bar->titleAtIndex(4), "");
    bar->setTitle("x", 4);
    bar->setTitle("x", -1);
    EXPECT_EQ(bar->titleAtIndex(3), "我的");
}

TEST_F(BottomTabBarViewTest, SetSelectedButtonSelectsTheButtonsTag) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<RequiredDelegate>();
    bar->setDelegate(delegate);
    // setSelectedButton takes the button's tag, here 3, as the index and notifies the delegate as
    // a tap would.
    bar->setSelectedButton(button(*bar, 3));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 3"});
    EXPECT_EQ(bar->selectedButton().get(), &button(*bar, 3));
}

TEST_F(BottomTabBarViewTest, TheDelegateIsHeldWeakly) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);
    // The bar holds no strong reference: dropping the test's only shared_ptr expires the delegate,
    // and delegate() then reads nullptr.
    std::weak_ptr<FullDelegate> watch = delegate;
    delegate.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(bar->delegate(), nullptr);
    // With no delegate left, tapping and sliding still work and the selection still moves.
    button(*bar, 1).tap();
    advance(1);
    EXPECT_EQ(bar->selectedIndex(), 1);
}

// Titles and style.

TEST_F(BottomTabBarViewTest, SetTitleReplacesTheStoredTitleAndTheButtons) {
    auto bar = makeShellBar();
    // Changes both the stored title and that button's normal-state title, for index 2 only.
    bar->setTitle("发现", 2);
    EXPECT_EQ(bar->titleAtIndex(2), "发现");
    EXPECT_EQ(button(*bar, 2).titleForState(platform::ControlStateNormal), "发现");
    EXPECT_EQ(button(*bar, 1).titleForState(platform::ControlStateNormal), "资讯");
}

TEST_F(BottomTabBarViewTest, BackgroundColourClearsTheShownBackgroundImageButKeepsTheStoredOne) {
    auto bar = makeShellBar();
    const auto image = Picture::named("bottom_bg");
    ASSERT_TRUE(image.has_value());
    // This asset matches the bar's full 320 by 52 size.
    EXPECT_EQ(image->size(), platform::Size(320, 52));
    bar->setBackgroundImage(image);
    EXPECT_EQ(bar->backgroundView()->image(), image);

    // Setting a colour empties the shown image, but backgroundImage still returns the stored
    // picture.
    bar->setBackgroundColor(Color::white());
    EXPECT_FALSE(bar->backgroundView()->image().has_value());
    EXPECT_EQ(bar->backgroundImage(), image);
    EXPECT_EQ(bar->backgroundColor(), std::optional(Color::white()));
}

TEST_F(BottomTabBarViewTest, SelectionImageAndSelectionColourClearEachOther) {
    auto bar = makeShellBar();
    // The shell's call: no image at all leaves neither fill nor top line.
    bar->setSelectedItemBackgroundImage(std::nullopt);
    EXPECT_FALSE(bar->selectedItemBackgroundColor().has_value());
    EXPECT_FALSE(bar->selectedBackgroundView()->backgroundColor().has_value());
    EXPECT_FALSE(bar->selectedTopBackgroundView()->backgroundColor().has_value());
    EXPECT_EQ(bar->selectedItemTopBackgroundColor(), std::optional(Color::blue()));
    EXPECT_FALSE(bar->selectedBackgroundImageView()->image().has_value());

    const auto image = Picture::named("listhoverbg");
    bar->setSelectedItemTopBackgroundColor(Color::red());
    // With an image set, the top line shows no colour even though red is stored, and the stored
    // red still reads back.
    bar->setSelectedItemBackgroundImage(image);
    EXPECT_EQ(bar->selectedBackgroundImageView()->image(), image);
    EXPECT_EQ(bar->selectedItemBackgroundImage(), image);
    EXPECT_FALSE(bar->selectedTopBackgroundView()->backgroundColor().has_value());
    EXPECT_EQ(bar->selectedItemTopBackgroundColor(), std::optional(Color::red()));

    // A fill colour removes the shown image but keeps the stored one.
    bar->setSelectedItemBackgroundColor(Color::green());
    EXPECT_FALSE(bar->selectedBackgroundImageView()->image().has_value());
    EXPECT_EQ(bar->selectedBackgroundView()->backgroundColor(), std::optional(Color::green()));
    EXPECT_EQ(bar->selectedItemBackgroundImage(), image);

    // With a fill colour in place, setting the top-line colour makes it show again.
    bar->setSelectedItemTopBackgroundColor(Color::white());
    EXPECT_EQ(bar->selectedTopBackgroundView()->backgroundColor(), std::optional(Color::white()));
}

TEST_F(BottomTabBarViewTest, TopLineHeightKeepsItsOriginAndWidth) {
    auto bar = makeShellBar();
    // Only the height changes; the top line keeps origin 0,0 and the 80-point width.
    bar->setSelectedItemTopBackroundColorHeight(2.5);
    EXPECT_EQ(bar->selectedItemTopBackroundColorHeight(), 2.5);
    EXPECT_EQ(bar->selectedTopBackgroundView()->frame(), Rect(0, 0, 80, 2.5));
}

TEST_F(BottomTabBarViewTest, TitleStyleSettersRestyleEveryButton) {
    auto bar = makeShellBar();
    const Color grey = Color::fromBytes(0x45, 0x44, 0x44);
    const Color blue = Color::fromBytes(0x31, 0x6c, 0xbc);
    const auto font = platform::Font::named("Helvetica-Bold", 11);
    const platform::EdgeInsets insets{18, 0, 0, 0};
    // Each setter restyles every existing button: normal and selected title colours, font and
    // title insets.
    bar->setTitlesColor(grey);
    bar->setTitlesSelectedColor(blue);
    bar->setTitlesFont(font);
    bar->setTitleInsets(insets);
    EXPECT_EQ(bar->titleInsets(), insets);
    for (const auto& item : bar->buttons()) {
        EXPECT_EQ(item->titleColorForState(platform::ControlStateNormal), std::optional(grey));
        EXPECT_EQ(item->titleColorForState(platform::ControlStateSelected), std::optional(blue));
        EXPECT_EQ(item->titleLabel().font(), font);
        EXPECT_EQ(item->titleEdgeInsets(), insets);
    }
    // currentTitleColor follows the selected state: item 0 shows the selected colour until the
    // selection moves to item 1.
    EXPECT_EQ(button(*bar, 0).currentTitleColor(), blue);
    EXPECT_EQ(button(*bar, 1).currentTitleColor(), grey);
    bar->setSelectedIndex(1);
    EXPECT_EQ(button(*bar, 0).currentTitleColor(), grey);
    EXPECT_EQ(button(*bar, 1).currentTitleColor(), blue);
}

// Dragging.

TEST_F(BottomTabBarViewTest, ButtonsIntersectForFrameListsOverlappedItemsLeftToRight) {
    auto bar = makeShellBar();
    // A rect from x 70 to 90 crosses the item boundary at 80, so buttons 0 and 1 both come back,
    // left to right.
    auto both = bar->buttonsIntersectForFrame(Rect(70, 10, 20, 10));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].get(), &button(*bar, 0));
    EXPECT_EQ(both[1].get(), &button(*bar, 1));
    // A rect exactly on item 1 only shares edges with items 0 and 2, which do not count as
    // overlap.
    EXPECT_EQ(bar->buttonsIntersectForFrame(Rect(80, 0, 80, 52)).size(), 1u);
    EXPECT_TRUE(bar->buttonsIntersectForFrame(Rect(400, 0, 80, 52)).empty());
}

TEST_F(BottomTabBarViewTest, ADragReleasedOverTwoItemsSelectsTheOneItCoversMore) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<RequiredDelegate>();
    bar->setDelegate(delegate);

    ASSERT_TRUE(drag(*bar, 50));  // covers 50..130: 30 of item 0, 50 of item 1
    // Item 1 has the larger overlap, so it is selected with a normal select event, and the
    // background settles at x 80.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 1"});
    EXPECT_EQ(bar->selectedIndex(), 1);
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(80, 0, 80, 52));
    advance(0.2);
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(80, 0, 80, 52));
    // The drag path gives item 1 its selected icon, just as a tap does.
    EXPECT_EQ(icon(*bar, 1)->image()->name(), "news_select");
}

TEST_F(BottomTabBarViewTest, ADragReleasedOverTwoItemsEquallySelectsTheLeftOne) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    delegate->selectionSpeed = 0.2;
    // Moves to item 2 and lets its default 0.2-second slide finish before setting the delegate, so
    // the log holds only the drag's events.
    bar->setSelectedIndex(2);
    advance(0.2);
    bar->setDelegate(delegate);

    ASSERT_TRUE(drag(*bar, -40));  // covers 120..200: 40 of item 1, 40 of item 2
    // Equal overlaps of 40 go to the left item, here 1, with the full speed, begin and select
    // sequence.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"speed", "begin", "select 1"}));
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(80, 0, 80, 52));
}

TEST_F(BottomTabBarViewTest, ADragBackOntoTheSelectedItemSlidesBackWithoutSelecting) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);

    ASSERT_TRUE(drag(*bar, 30));  // covers 30..110: 50 of item 0, 30 of item 1
    // The larger overlap is the already selected item 0, so the bar sends the current notice and
    // asks for a speed to slide back, with no begin, select or end.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"current 0", "speed"}));
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(0, 0, 80, 52));
    // The frame already reads x 0, while the return slide, 0.5 seconds from FullDelegate, is still
    // running.
    EXPECT_TRUE(Animation::isAnimating(*bar->selectedBackgroundView(), AnimatedProperty::Frame));
    advance(0.5);
    EXPECT_FALSE(Animation::isAnimating(*bar->selectedBackgroundView(), AnimatedProperty::Frame));
}

TEST_F(BottomTabBarViewTest, TheDragStaysWithinTheBar) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<RequiredDelegate>();
    bar->setDelegate(delegate);

    // A 500-point drag is held within the bar, so the background ends over item 3 at x 240 and
    // item 3 is selected.
    ASSERT_TRUE(platform::GestureDriver::pan(*bar->panGesture(), {Point{0, 0}, Point{500, 0}}, Point{}));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 3"});
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(240, 0, 80, 52));

    delegate->events.clear();
    // Leftward the background stops at x 0, over item 0, which is selected again after the first
    // drag moved away from it.
    ASSERT_TRUE(platform::GestureDriver::pan(*bar->panGesture(), {Point{0, 0}, Point{-1000, 0}}, Point{}));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"select 0"});
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(0, 0, 80, 52));
}

TEST_F(BottomTabBarViewTest, TheDragMovesTheBackgroundWithTheFingerWithoutAJump) {
    auto bar = makeShellBar();
    auto& recognizer = *bar->panGesture();
    auto* selection = bar->selectedBackgroundView().get();
    // Down 20 points into the background, 13 down: the anchor moves there and the frame stays.
    ASSERT_TRUE(recognizer.touchesBegan(selection->convertPointToView(Point{20, 13}, nullptr),
                                        selection->convertPointToView(Point{20, 13}, nullptr), Point{}));
    // Touching at 20,13 in an 80 by 52 view moves the anchor to 20 / 80 = 0.25 and 13 / 52 = 0.25,
    // and shifts the position with it so the frame does not jump.
    EXPECT_EQ(selection->anchorPoint(), Point(0.25, 0.25));
    EXPECT_EQ(selection->frame(), Rect(0, 0, 80, 52));
    recognizer.touchesMoved(selection->convertPointToView(Point{45, 33}, nullptr), Point{});
    // The finger moved 25 across and 20 down; the background follows the 25 across only.
    EXPECT_EQ(selection->frame(), Rect(25, 0, 80, 52));  // only across
    // The translation is reset to zero after each move is applied, so the next move adds only its
    // own change.
    EXPECT_EQ(recognizer.translationInView(bar.get()), Point(0, 0));
    recognizer.touchesCancelled();  // a cancelled drag ends like a released one
    EXPECT_EQ(bar->selectedIndex(), 0);
    // At x 25 the background covers 55 points of item 0 and 25 of item 1, so item 0 stays selected
    // and the background is put back at x 0.
    EXPECT_EQ(selection->frame(), Rect(0, 0, 80, 52));
}

TEST_F(BottomTabBarViewTest, ADragReleasedOverNoItemSlidesBackToTheSelectedItem) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    delegate->selectionSpeed = 0.3;
    bar->setSelectedIndex(1);
    advance(0.2);
    bar->setDelegate(delegate);

    // Somehow past the end of the bar, then touched and let go without a move.
    bar->selectedBackgroundView()->setFrame(Rect(400, 0, 80, 52));
    ASSERT_TRUE(platform::GestureDriver::pan(*bar->panGesture(), {}, Point{}));
    // At x 400 the background overlaps no item, so the release only asks for the speed and slides
    // back to item 1 at x 80 over 0.3 seconds, with no begin, select or end.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"speed"});
    EXPECT_EQ(bar->selectedIndex(), 1);
    const auto slide = Animation::lastAnimation(*bar->selectedBackgroundView(), AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_TRUE(slide->animated);
    EXPECT_DOUBLE_EQ(slide->duration, 0.3);
    EXPECT_EQ(bar->selectedBackgroundView()->frame(), Rect(80, 0, 80, 52));
    advance(0.3);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"speed"});
}

TEST_F(BottomTabBarViewTest, WithoutDraggingTheBackgroundTakesNoDrag) {
    auto bar = makeShellBar();
    auto recognizer = bar->panGesture();
    // Turning dragging off detaches the recogniser, removes it from the background and stops the
    // background taking touches, so a pan through the old recogniser fails.
    bar->setDraggable(false);
    EXPECT_FALSE(bar->isDraggable());
    EXPECT_EQ(recognizer->view(), nullptr);
    EXPECT_TRUE(bar->selectedBackgroundView()->gestureRecognizers().empty());
    EXPECT_FALSE(bar->selectedBackgroundView()->isUserInteractionEnabled());
    EXPECT_FALSE(platform::GestureDriver::pan(*recognizer, {Point{100, 0}}, Point{}));

    bar->setDraggable(true);
    bar->setDraggable(true);
    EXPECT_EQ(bar->selectedBackgroundView()->gestureRecognizers().size(), 1u);
    // Turning dragging on twice installs exactly one recogniser, and it is a new one rather than
    // the old one.
    EXPECT_NE(bar->panGesture(), recognizer);
    EXPECT_TRUE(bar->selectedBackgroundView()->isUserInteractionEnabled());
}

// Hide and show.

TEST_F(BottomTabBarViewTest, HideWithoutAnimationMovesAtOnceAndCompletesBeforeReturning) {
    auto bar = makeShellBar();
    bool completed = false;
    bar->hide(true, false, [&] { completed = true; });
    // Without animation the completion runs before hide returns.
    EXPECT_TRUE(completed);
    // 620 is 568 plus 52, just below the window; hiding moves the bar there instead of setting
    // isHidden, and it stays in the window.
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
    EXPECT_EQ(bar->superview(), window.get());
    EXPECT_FALSE(bar->isHidden());

    completed = false;
    bar->hide(false, false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
    bar->hide(false, false, {});  // an empty completion is allowed
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
}

TEST_F(BottomTabBarViewTest, AnimatedHideSlidesForTwoTenthsThenCompletes) {
    auto bar = makeShellBar();
    int completions = 0;
    bar->hide(true, true, [&] { ++completions; });
    EXPECT_EQ(bar->frame(), Rect(0, 620, 320, 52));
    const auto slide = Animation::lastAnimation(*bar, AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_DOUBLE_EQ(slide->duration, 0.2);
    EXPECT_EQ(slide->curve, platform::AnimationCurve::EaseOut);
    // The animated hide starts from the shown frame at y 516 and slides for 0.2 seconds with
    // ease-out.
    EXPECT_EQ(std::get<Rect>(slide->from), Rect(0, 516, 320, 52));
    EXPECT_EQ(completions, 0);
    // The completion waits for the slide: none at 0.19 seconds, one by 0.21.
    advance(0.19);
    EXPECT_EQ(completions, 0);
    advance(0.02);
    EXPECT_EQ(completions, 1);
}

TEST_F(BottomTabBarViewTest, TheDelegateSetsTheDisplaySpeed) {
    auto bar = makeShellBar();
    auto delegate = std::make_shared<FullDelegate>();
    bar->setDelegate(delegate);
    int completions = 0;
    bar->hide(true, true, [&] { ++completions; });
    const auto slide = Animation::lastAnimation(*bar, AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    // The delegate's display speed of 0.7 sets the duration, so the completion arrives between 0.6
    // and 0.8 seconds.
    EXPECT_DOUBLE_EQ(slide->duration, 0.7);
    advance(0.6);
    EXPECT_EQ(completions, 0);
    advance(0.2);
    EXPECT_EQ(completions, 1);
}

TEST_F(BottomTabBarViewTest, AnInterruptedHideSkipsItsCompletion) {
    auto bar = makeShellBar();
    bool hidden = false;
    bool shown = false;
    bar->hide(true, true, [&] { hidden = true; });
    advance(0.1);
    // Starting a show 0.1 seconds into the hide drops the hide's completion; only the show's
    // completion runs, and the bar ends shown at y 516.
    bar->hide(false, true, [&] { shown = true; });
    advance(1);
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(shown);
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));

    // A direct move interrupts too.
    hidden = false;
    bar->hide(true, true, [&] { hidden = true; });
    // An unanimated show right after an animated hide also drops the hide's completion.
    bar->hide(false, false, {});
    advance(1);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(bar->frame(), Rect(0, 516, 320, 52));
}

TEST_F(BottomTabBarViewTest, ABarOutlivedByItsButtonsAndRecogniserDoesNothing) {
    auto bar = makeShellBar();
    auto kept = bar->buttons().front();
    auto recognizer = bar->panGesture();
    bar->removeFromSuperview();
    bar.reset();
    // The kept button's action and the recogniser must not reach the destroyed bar; the recogniser
    // is left with no view, and advancing time runs nothing that needs the bar.
    kept->sendActions(platform::ControlEventTouchUpInside);
    EXPECT_EQ(recognizer->view(), nullptr);
    advance(1);
}

}  // namespace
}  // namespace marlevo
