/*
 * Tests a drop-down list view that, given titles, stacks a 120 x 5 top image and one button per
 * title, and reports taps to a delegate. The buttons share the 90 points below the top image
 * equally and are tagged from 100. The fixture puts the list inside the root view of a visible key
 * window so a screen driver can tap rows, and row() finds a button by its tag. The tests cover
 * layout, empty input, repeated builds, selection by tag and the delegate's optional tap method.
 */
#include "src/UI/Base/DropListButtonView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Rect;

// Records the tag of each tapped button in tap order, so a test can check which rows reported a
// tap.
class RecordingDropListDelegate : public DropListButtonViewDelegate {
public:
    void dropListSelectCurrentCell(platform::Button& button) override { tags.push_back(button.tag()); }
    std::vector<int> tags;
};

// Leaves the optional method out.
class SilentDelegate : public DropListButtonViewDelegate {};

class DropListButtonViewTest : public testsupport::EnvironmentTest {
protected:
    // The window is made key and visible, and the list placed in its root view, so the screen
    // driver can find rows by title or position.
    DropListButtonViewTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(list);
    }

    // Rows are found by tag, not by subview index; tags start at 100, so row 0 has tag 100. A
    // missing view or a non-button gives null.
    platform::Button* row(int index) {
        return dynamic_cast<platform::Button*>(list->viewWithTag(100 + index));
    }

    std::shared_ptr<platform::Window> window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<platform::ViewController> root =
        platform::ViewController::make<platform::ViewController>();
    std::shared_ptr<DropListButtonView> list =
        platform::View::make<DropListButtonView>(Rect(100, 100, 120, 95));
};

// Subview 0 is the top image, and the buttons follow in title order. Each row is (95 - 5) / 3 = 30
// high, so row i starts at y = 5 + 30·i, for example 65 for the third row.
TEST_F(DropListButtonViewTest, StartsEmptyAndBuildsATopImageOverEqualRows) {
    EXPECT_TRUE(list->subviews().empty());
    list->buttonWithName({"全部", "电子", "物流"});
    ASSERT_EQ(list->subviews().size(), 4u);

    auto* top = dynamic_cast<platform::ImageView*>(list->subviews()[0].get());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->frame(), Rect(0, 0, 120, 5));
    EXPECT_EQ(top->imageName(), "topOfDDList");
    ASSERT_TRUE(top->image().has_value());

    const std::vector<std::string> titles = {"全部", "电子", "物流"};
    for (int i = 0; i < 3; ++i) {
        auto* button =
            dynamic_cast<platform::Button*>(list->subviews()[1 + static_cast<std::size_t>(i)].get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, row(i));
        EXPECT_EQ(button->tag(), 100 + i);
        EXPECT_EQ(button->frame(), Rect(0, 5 + 30.0 * i, 120, 30));
        EXPECT_EQ(button->titleForState(platform::ControlStateNormal), titles[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(button->backgroundImageForState(platform::ControlStateNormal).has_value());
        EXPECT_EQ(button->backgroundImageForState(platform::ControlStateNormal)->name(), "nomoelDDList");
        ASSERT_TRUE(button->backgroundImageForState(platform::ControlStateSelected).has_value());
        EXPECT_EQ(button->backgroundImageForState(platform::ControlStateSelected)->name(), "listhoverbg");
        EXPECT_FALSE(button->isSelected());
    }
}

TEST_F(DropListButtonViewTest, AnEmptyListGivesOnlyTheTopImage) {
    list->buttonWithName({});
    ASSERT_EQ(list->subviews().size(), 1u);
    EXPECT_NE(dynamic_cast<platform::ImageView*>(list->subviews()[0].get()), nullptr);
}

// Each call appends its own top image and buttons without removing earlier ones, giving 3 + 2
// subviews here. A single title gets the whole 90 points below the top image, and its tag starts
// again at 100.
TEST_F(DropListButtonViewTest, EachCallAddsMoreAndRemovesNothing) {
    list->buttonWithName({"a", "b"});
    list->buttonWithName({"c"});
    EXPECT_EQ(list->subviews().size(), 3u + 2u);
    auto* last = dynamic_cast<platform::Button*>(list->subviews().back().get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->frame(), Rect(0, 5, 120, 90));
    EXPECT_EQ(last->tag(), 100);
}

// The index given is offset by 100 to find the row. Selecting a row does not clear rows selected
// earlier, and a selected row shows the listhoverbg background.
TEST_F(DropListButtonViewTest, SelectingARowLeavesTheOthersAsTheyAre) {
    list->buttonWithName({"a", "b", "c"});
    list->setButtonSelectWithTag(0);
    list->setButtonSelectWithTag(2);
    EXPECT_TRUE(row(0)->isSelected());
    EXPECT_FALSE(row(1)->isSelected());
    EXPECT_TRUE(row(2)->isSelected());
    EXPECT_EQ(row(2)->currentBackgroundImage()->name(), "listhoverbg");
    EXPECT_EQ(row(1)->currentBackgroundImage()->name(), "nomoelDDList");
    list->setButtonSelectWithTag(7);  // no such row: nothing
}

// Each tap reports the button's tag, 101 for "b" and 102 for the third row, but leaves every row
// unselected.
TEST_F(DropListButtonViewTest, ATapTellsTheDelegateAndSelectsNothing) {
    list->buttonWithName({"a", "b", "c"});
    auto delegate = std::make_shared<RecordingDropListDelegate>();
    list->setDelegate(delegate);
    testsupport::ScreenDriver driver(window);
    ASSERT_TRUE(driver.tapText("b")) << driver.lastError();
    ASSERT_TRUE(driver.tap(*row(2))) << driver.lastError();
    EXPECT_EQ(delegate->tags, (std::vector<int>{101, 102}));
    EXPECT_FALSE(row(1)->isSelected());
    EXPECT_FALSE(row(2)->isSelected());
}

// After the only shared_ptr is reset, delegate() returns null, so the delegate is not kept alive
// by the list. The taps are still accepted, yet neither a delegate without the optional method nor
// no delegate at all selects a row.
TEST_F(DropListButtonViewTest, ATapWithoutTheOptionalMethodOrWithoutADelegateDoesNothing) {
    list->buttonWithName({"a", "b"});
    auto silent = std::make_shared<SilentDelegate>();
    list->setDelegate(silent);
    EXPECT_TRUE(row(0)->tap());
    silent.reset();
    EXPECT_EQ(list->delegate(), nullptr);
    EXPECT_TRUE(row(1)->tap());
    EXPECT_FALSE(row(0)->isSelected());
}

}  // namespace
}  // namespace marlevo
