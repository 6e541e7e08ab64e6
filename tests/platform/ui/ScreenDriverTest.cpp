/*
 * Tests a test-support driver that finds views on screen by text, tag or class and acts on them:
 * tapping, dragging, typing, pressing return, going back and pressing alert buttons. When an
 * action fails, it explains why through lastError(). Each test builds a 320x568 key window with a
 * root controller, adds views, then wraps the window in a ScreenDriver. A view counts only if it
 * shows, lies inside the window, is uncovered and has something that responds to touches. Handlers
 * count their calls in local integers captured by reference. A second fixture checks, through
 * ScreenLookup and ScreenDescription, what is printed for image-only buttons and for a table paged
 * out of view.
 */
#include "tests/support/ScreenDriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::ScreenDriver;

namespace screendrivertest {

// Empty subclasses that give controllers distinct class names, so findByClass, shownControllers
// and the dump can tell the list screen from the detail screen.
class ListScreen : public ViewController {};
class DetailScreen : public ViewController {};

// Serves as both data source and delegate. Every section has three rows, each cell holding a label
// "Row n", and every selected index path is recorded in order.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) override {
        auto cell = std::make_shared<TableViewCell>();
        auto label = View::make<Label>(Rect(10, 0, 200, 44));
        // The text comes from the row index, so row 1 reads "Row 1", which is the exact string the
        // table tests tap.
        label->setText("Row " + std::to_string(indexPath.row));
        cell->contentView()->addSubview(label);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) override { selected.push_back(indexPath); }

    std::vector<IndexPath> selected;
};

class ScreenDriverTest : public testsupport::EnvironmentTest {
protected:
    // Sets the root and makes the window key before any driver exists, because a ScreenDriver
    // built with no argument takes the key window, as the first test asserts.
    ScreenDriverTest() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }

    // A button on the screen that counts its taps.
    std::shared_ptr<Button> addButton(const std::string& title, Rect frame, int& taps) {
        auto button = View::make<Button>(frame);
        button->setTitle(title);
        // With a null target the lambda is the action. It fires on touch-up inside and increments
        // the caller's counter through the captured reference.
        button->addTarget(
            nullptr, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
        screen->view()->addSubview(button);
        return button;
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<ListScreen> screen = ViewController::make<ListScreen>();
};

TEST_F(ScreenDriverTest, FindsAButtonByItsTitleAndTapsIt) {
    int taps = 0;
    auto button = addButton("Send", Rect(20, 100, 120, 44), taps);
    ScreenDriver driver;  // the key window
    ASSERT_EQ(driver.window(), window.get());

    EXPECT_EQ(driver.findByText("Send"), button.get());
    // Matching is exact by default, so the prefix "Sen" finds nothing; a substring needs
    // Match::Contains.
    EXPECT_EQ(driver.findByText("Sen"), nullptr);
    EXPECT_EQ(driver.findByText("en", ScreenDriver::Match::Contains), button.get());
    EXPECT_TRUE(driver.tapText("Send")) << driver.lastError();
    EXPECT_TRUE(driver.tap(*button)) << driver.lastError();
    // Both the tap by text and the tap on the view reach the button, giving 2.
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(driver.tapText("Cancel"));
    // The failure message quotes the text that was searched for.
    EXPECT_NE(driver.lastError().find("\"Cancel\""), std::string::npos) << driver.lastError();
}

TEST_F(ScreenDriverTest, HiddenButtonsAreNotFoundAndDoNotFire) {
    int taps = 0;
    auto hidden = addButton("Hidden", Rect(20, 100, 120, 44), taps);
    hidden->setHidden(true);
    auto container = View::make(Rect(0, 200, 320, 100));
    screen->view()->addSubview(container);
    auto inside = View::make<Button>(Rect(20, 20, 120, 44));
    inside->setTitle("Inside");
    inside->addTarget(
        nullptr, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
    container->addSubview(inside);
    auto faded = addButton("Faded", Rect(20, 400, 120, 44), taps);
    // An alpha of 0 hides the button from the driver just as the hidden flag does.
    faded->setAlpha(0);
    // Only the container is hidden; the button inside keeps its own flag off, so this checks that
    // hiding reaches through ancestors.
    container->setHidden(true);
    ScreenDriver driver(window);

    EXPECT_EQ(driver.findByText("Hidden"), nullptr);
    EXPECT_EQ(driver.findByText("Inside"), nullptr);
    EXPECT_EQ(driver.findByText("Faded"), nullptr);
    EXPECT_FALSE(driver.tap(*hidden));
    EXPECT_NE(driver.lastError().find("hidden"), std::string::npos) << driver.lastError();
    EXPECT_FALSE(driver.tap(*inside));
    // The message tells a hidden ancestor apart from the view's own hidden flag.
    EXPECT_NE(driver.lastError().find("inside a hidden"), std::string::npos) << driver.lastError();
    EXPECT_FALSE(driver.tap(*faded));
    EXPECT_EQ(taps, 0);

    // Showing the container again makes the inner button reachable, so one tap lands.
    container->setHidden(false);
    EXPECT_TRUE(driver.tapText("Inside")) << driver.lastError();
    EXPECT_EQ(taps, 1);
}

TEST_F(ScreenDriverTest, ADisabledButtonIsFoundButDoesNotFire) {
    int taps = 0;
    auto button = addButton("Send", Rect(20, 100, 120, 44), taps);
    button->setEnabled(false);
    ScreenDriver driver(window);

    // Being disabled does not stop a lookup; only the tap refuses.
    EXPECT_EQ(driver.findByText("Send"), button.get());
    EXPECT_FALSE(driver.tap(*button));
    EXPECT_NE(driver.lastError().find("disabled"), std::string::npos) << driver.lastError();
    EXPECT_EQ(taps, 0);
}

TEST_F(ScreenDriverTest, ACoveredButtonIsNotFoundAndDoesNotFire) {
    int taps = 0;
    auto button = addButton("Send", Rect(20, 100, 120, 44), taps);
    // The cover spans y 80 to 180 and lies over the button at y 100 to 144. The cover's recogniser
    // also stays at 0, so a refused tap reaches no view at all.
    auto cover = View::make(Rect(0, 80, 320, 100));
    int coverTaps = 0;
    cover->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([&coverTaps](GestureRecognizer&) { ++coverTaps; }));
    screen->view()->addSubview(cover);
    ScreenDriver driver(window);

    EXPECT_EQ(driver.findByText("Send"), nullptr);
    EXPECT_FALSE(driver.tap(*button));
    EXPECT_NE(driver.lastError().find("covered"), std::string::npos) << driver.lastError();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(coverTaps, 0);

    // A view that takes no touches lets the finger through to the button below.
    cover->setUserInteractionEnabled(false);
    EXPECT_EQ(driver.findByText("Send"), button.get());
    EXPECT_TRUE(driver.tap(*button)) << driver.lastError();
    EXPECT_EQ(taps, 1);
}

// A row's title on a card: the label takes no touches, so the finger lands on the card behind it
// and the row's recogniser gets the tap. The card lies under the label; it does not cover it.
TEST_F(ScreenDriverTest, AViewUnderATextThatTakesNoTouchesDoesNotHideIt) {
    auto row = View::make(Rect(0, 100, 320, 80));
    int rowTaps = 0;
    row->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([&rowTaps](GestureRecognizer&) { ++rowTaps; }));
    screen->view()->addSubview(row);
    auto title = View::make<Label>(Rect(90, 10, 220, 30));
    title->setText("新手入门：三分钟读懂挂牌交易流程");
    row->addSubview(title);
    auto card = View::make(Rect(8, 8, 304, 72));
    // Index 0 places the card behind the title, and the card's frame lies inside the row's bounds.
    row->insertSubview(card, 0);
    ScreenDriver driver(window);

    EXPECT_EQ(driver.findByText("新手入门：三分钟读懂挂牌交易流程"), title.get()) << driver.lastError();
    EXPECT_TRUE(driver.tapText("新手入门：三分钟读懂挂牌交易流程")) << driver.lastError();
    EXPECT_EQ(rowTaps, 1);

    // The same card laid over the title covers it.
    row->addSubview(card);
    // Added again last, the card now sits above the title and hides it from lookup.
    EXPECT_EQ(driver.findByText("新手入门：三分钟读懂挂牌交易流程"), nullptr);
    EXPECT_FALSE(driver.tap(*title));
    EXPECT_NE(driver.lastError().find("covered"), std::string::npos) << driver.lastError();
    EXPECT_EQ(rowTaps, 1);
}

TEST_F(ScreenDriverTest, ViewsOutsideTheWindowOrScrolledOutAreNotOnScreen) {
    int taps = 0;
    // y 600 starts below the bottom of the 568-high window.
    auto below = addButton("Below", Rect(20, 600, 120, 44), taps);
    auto scroll = View::make<ScrollView>(Rect(0, 0, 320, 200));
    scroll->setContentSize(Size(320, 1000));
    screen->view()->addSubview(scroll);
    // At y 500 inside a scroll view only 200 high, the label is out of sight until the content
    // scrolls.
    auto far = View::make<Label>(Rect(0, 500, 320, 44));
    far->setText("Far down");
    scroll->addSubview(far);
    ScreenDriver driver(window);

    EXPECT_EQ(driver.findByText("Below"), nullptr);
    EXPECT_FALSE(driver.tap(*below));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(driver.findByText("Far down"), nullptr);

    // The upward drag moves the content, and advancing two seconds lets the scroll settle before
    // the label is looked up again.
    EXPECT_TRUE(driver.drag(*scroll, Point(0, -450))) << driver.lastError();
    driver.advance(2);
    EXPECT_EQ(driver.findByText("Far down"), far.get());
}

TEST_F(ScreenDriverTest, TapRecognisersGetTheTapFirst) {
    int taps = 0;
    auto button = addButton("Send", Rect(20, 100, 120, 44), taps);
    // The recogniser adds 10 while the button adds 1, so the total shows which handler fired: 10
    // means the recogniser alone, and 21 after the next tap means 10 + 10 + 1.
    auto recognizer = std::make_shared<TapGestureRecognizer>([&taps](GestureRecognizer&) { taps += 10; });
    screen->view()->addGestureRecognizer(recognizer);
    ScreenDriver driver(window);

    // The screen's recogniser takes the tap and cancels it for the button.
    EXPECT_TRUE(driver.tap(*button)) << driver.lastError();
    EXPECT_EQ(taps, 10);

    recognizer->setCancelsTouchesInView(false);
    EXPECT_TRUE(driver.tap(*button)) << driver.lastError();
    EXPECT_EQ(taps, 21);

    // Nothing at all responds to a tap on a plain label.
    screen->view()->removeGestureRecognizer(*recognizer);
    auto label = View::make<Label>(Rect(20, 300, 200, 30));
    label->setText("Just text");
    screen->view()->addSubview(label);
    EXPECT_FALSE(driver.tapText("Just text"));
    EXPECT_NE(driver.lastError().find("responds"), std::string::npos) << driver.lastError();
}

TEST_F(ScreenDriverTest, TappingATableCellSelectsItsRow) {
    auto rows = std::make_shared<screendrivertest::Rows>();
    auto table = View::make<TableView>(Rect(0, 0, 320, 568));
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    table->reloadData();
    ScreenDriver driver(window);

    EXPECT_TRUE(driver.tapText("Row 1")) << driver.lastError();
    // IndexPath {0, 1} is section 0, row 1, reported once to the delegate and kept as the table's
    // selection.
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

    // With selection off, the tap on a row fails, and the delegate's list stays at one entry.
    table->setAllowsSelection(false);
    EXPECT_FALSE(driver.tapText("Row 2"));
    EXPECT_NE(driver.lastError().find("selection"), std::string::npos) << driver.lastError();
    EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(ScreenDriverTest, AButtonInACellFiresInsteadOfSelectingTheRow) {
    auto rows = std::make_shared<screendrivertest::Rows>();
    auto table = View::make<TableView>(Rect(0, 0, 320, 568));
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    table->reloadData();
    int taps = 0;
    auto button = View::make<Button>(Rect(250, 5, 60, 34));
    button->setTitle("Delete");
    button->addTarget(
        nullptr, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
    // The button goes into the content view of row 2's cell, so tapping it fires the button and
    // selects no row.
    table->cellForRowAtIndexPath({0, 2})->contentView()->addSubview(button);
    ScreenDriver driver(window);

    EXPECT_TRUE(driver.tapText("Delete")) << driver.lastError();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(rows->selected.empty());
}

TEST_F(ScreenDriverTest, TypesIntoAFieldFoundByItsPlaceholder) {
    auto field = View::make<TextField>(Rect(20, 100, 280, 30));
    field->setPlaceholder("Name");
    int returns = 0;
    field->addTarget(
        nullptr, [&returns](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
    screen->view()->addSubview(field);
    auto hiddenField = View::make<TextField>(Rect(20, 200, 280, 30));
    hiddenField->setHidden(true);
    screen->view()->addSubview(hiddenField);
    ScreenDriver driver(window);

    EXPECT_FALSE(driver.pressReturn());  // nothing is being edited yet
    // An empty field is found by its placeholder. The dynamic_cast yields null for any other view
    // type, which the assertion catches.
    auto* found = dynamic_cast<TextField*>(driver.expectByText("Name"));
    ASSERT_EQ(found, field.get());
    EXPECT_TRUE(driver.type(*found, "Ann")) << driver.lastError();
    EXPECT_EQ(field->text(), "Ann");
    EXPECT_TRUE(field->isFirstResponder());
    // Once typed, the text itself also finds the field.
    EXPECT_EQ(driver.findByText("Ann"), field.get());
    // Return goes to the field being edited and fires its EditingDidEndOnExit action once.
    EXPECT_TRUE(driver.pressReturn()) << driver.lastError();
    EXPECT_EQ(returns, 1);

    // A hidden field refuses typing and its text stays empty.
    EXPECT_FALSE(driver.type(*hiddenField, "x"));
    EXPECT_EQ(hiddenField->text(), "");
}

TEST_F(ScreenDriverTest, TappingAFieldStartsEditing) {
    auto field = View::make<TextField>(Rect(20, 100, 280, 30));
    field->setPlaceholder("Name");
    screen->view()->addSubview(field);
    ScreenDriver driver(window);

    EXPECT_TRUE(driver.tapText("Name")) << driver.lastError();
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(ScreenDriverTest, BackAndSwipeBackPopTheTopNavigationController) {
    auto plain = NavigationController::withRoot(ViewController::make<ListScreen>());
    window->setRootViewController(plain);
    ScreenDriver driver(window);
    EXPECT_FALSE(driver.back());  // only the root
    EXPECT_FALSE(driver.swipeBack());

    plain->pushViewController(ViewController::make<DetailScreen>(), true);
    // The push is animated, so the driver runs until idle before checking that the pushed
    // controller is the one shown.
    driver.runUntilIdle();
    EXPECT_FALSE(driver.swipeBack());  // this one takes no swipes
    EXPECT_TRUE(driver.back()) << driver.lastError();
    EXPECT_EQ(plain->viewControllers().size(), 1u);
    // After the pop, the detail screen no longer shows anywhere.
    EXPECT_EQ(driver.findByClass<DetailScreen>(), nullptr);

    auto swiping = SwipeBackNavigationController::withRoot<SwipeBackNavigationController>(
        ViewController::make<ListScreen>());
    window->setRootViewController(swiping);
    auto detail = ViewController::make<DetailScreen>();
    swiping->pushViewController(detail, true);
    driver.runUntilIdle();
    // The last shown controller is the one on top of the stack.
    EXPECT_EQ(driver.shownControllers().back(), detail);
    EXPECT_TRUE(driver.swipeBack()) << driver.lastError();
    EXPECT_EQ(swiping->viewControllers().size(), 1u);
    // The swipe completes the pop fully, leaving the popped controller in the Disappeared state.
    EXPECT_EQ(detail->appearanceState(), ViewController::AppearanceState::Disappeared);

    // A hidden bar has no back item to tap.
    swiping->pushViewController(ViewController::make<DetailScreen>(), false);
    // The push is unanimated, and the bar is hidden right after it, so back() fails and both
    // controllers stay.
    swiping->setNavigationBarHidden(true);
    EXPECT_FALSE(driver.back());
    EXPECT_EQ(swiping->viewControllers().size(), 2u);
}

TEST_F(ScreenDriverTest, FindsByTagAndByClassOnlyWhatShows) {
    auto first = View::make<Label>(Rect(20, 100, 200, 30));
    first->setText("One");
    first->setTag(7);
    auto second = View::make<Label>(Rect(20, 200, 200, 30));
    second->setText("Two");
    auto hidden = View::make<Label>(Rect(20, 300, 200, 30));
    hidden->setTag(8);
    hidden->setHidden(true);
    for (const auto& label : {first, second, hidden}) {
        screen->view()->addSubview(label);
    }
    ScreenDriver driver(window);

    EXPECT_EQ(driver.findByTag(7), first.get());
    // Tag 8 belongs to a hidden label, so no view is returned.
    EXPECT_EQ(driver.findByTag(8), nullptr);
    // Of several matches, the first one added comes back, and the list of all matches leaves out
    // the hidden third label.
    EXPECT_EQ(driver.findByClass<Label>(), first.get());
    EXPECT_EQ(driver.findAllByClass<Label>(), (std::vector<Label*>{first.get(), second.get()}));
    EXPECT_EQ(driver.findByClass<Button>(), nullptr);
    EXPECT_EQ(driver.expectByTag(7), first.get());
}

TEST_F(ScreenDriverTest, FailedExpectationsCarryTheDumpThatNamesTheClasses) {
    auto navigation = NavigationController::withRoot(ViewController::make<ListScreen>());
    window->setRootViewController(navigation);
    auto detail = ViewController::make<DetailScreen>();
    navigation->pushViewController(detail, false);
    int taps = 0;
    auto button = View::make<Button>(Rect(20, 100, 120, 44));
    button->setTitle("Send");
    button->addTarget(
        nullptr, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
    detail->view()->addSubview(button);
    ScreenDriver driver(window);

    const std::string dump = driver.dump();
    // The dump's screen line names the controller chain, container first and top controller last.
    EXPECT_NE(dump.find("Screen: NavigationController > DetailScreen\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Window"), std::string::npos) << dump;
    EXPECT_NE(dump.find("NavigationBar"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Button"), std::string::npos) << dump;

    testing::TestPartResultArray failures;
    {
        // Failures raised on this thread inside the block are collected into failures instead of
        // failing the test.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_EQ(driver.expectByText("Cancel"), nullptr);
        EXPECT_EQ(driver.expectByTag(42), nullptr);
        EXPECT_EQ(driver.expectByClass<Button>(), button.get());
        EXPECT_EQ(driver.expectByClass<TableView>(), nullptr);
    }
    // Three of the four calls fail; expectByClass<Button> finds the button, so it adds no failure.
    ASSERT_EQ(failures.size(), 3);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("\"Cancel\""), std::string::npos) << message;
    EXPECT_NE(message.find("Screen: NavigationController > DetailScreen"), std::string::npos) << message;
    EXPECT_NE(message.find("Button"), std::string::npos) << message;
    // Failures are stored in call order, so index 1 is the tag lookup.
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("tag 42"), std::string::npos);
    // The failure is reported against this test file, where the expectation was written.
    EXPECT_NE(std::string(failures.GetTestPartResult(0).file_name()).find("ScreenDriverTest.cpp"),
              std::string::npos);
}

TEST_F(ScreenDriverTest, PressesTheNewestAlertsButtons) {
    struct Answers : AlertViewDelegate {
        std::vector<int> clicked;
        void clickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
    };
    auto answers = std::make_shared<Answers>();
    // Two alerts share one delegate; the second one shown is the newest.
    View::make<AlertView>("提示", "first", answers, "取消", std::vector<std::string>{"确定"})->show();
    View::make<AlertView>("通知", "second", answers, "取消", std::vector<std::string>{"查看"})->show();
    ScreenDriver driver;
    // Only the newest alert is searched, so a button of the older alert is not found yet.
    EXPECT_FALSE(driver.pressAlertButton("确定"));  // the newest alert has no such button
    EXPECT_TRUE(driver.pressAlertButton("查看")) << driver.lastError();
    // Pressing a button dismisses the newest alert, which makes the first alert the newest again.
    EXPECT_TRUE(driver.pressAlertButton("确定")) << driver.lastError();
    // Both presses report index 1, one per alert, in the order pressed.
    EXPECT_EQ(answers->clicked, (std::vector<int>{1, 1}));
    // Both alerts are gone by now, so the message reports that there is no alert.
    EXPECT_FALSE(driver.pressAlertButton("取消"));
    EXPECT_NE(driver.lastError().find("no alert"), std::string::npos);
}

}  // namespace screendrivertest

namespace platform {
namespace {

// Sets up the same kind of key window, but reads the printed screen text directly through
// ScreenLookup and ScreenDescription.
class ImageButtonsAndPagedTablesTest : public testsupport::EnvironmentTest {
protected:
    ImageButtonsAndPagedTablesTest() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // Builds a lookup over the window, describes the whole window and returns the accumulated
    // text.
    std::string screenText() {
        ScreenLookup lookup(window);
        ScreenDescription description(lookup);
        description.describeScreen(*window);
        return description.text();
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<ViewController> screen = ViewController::make<ViewController>();
};

TEST_F(ImageButtonsAndPagedTablesTest, AButtonShowingOnlyAPictureIsPrintedAndFoundByItsName) {
    // Each case holds a label for the trace, a function that gives the button its picture or
    // title, and the bracketed line expected in the printed screen.
    struct Case {
        const char* what;
        std::function<void(Button&)> dress;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"its image", [](Button& b) { b.setImage(std::string_view("qqicon")); }, "[image qqicon]"},
        {"its background", [](Button& b) { b.setBackgroundImage(std::string_view("sinaicon")); },
         "[image sinaicon]"},
        {"a picture laid on it",
         [](Button& b) { b.addSubview(View::make<ImageView>(Picture::named("geng_duo"))); },
         "[image geng_duo]"},
        {"a title wins",
         [](Button& b) {
             b.setImage(std::string_view("qqicon"));
             // With both an image and a title set, the title is printed instead of the image.
             b.setTitle(std::string("分享"));
         },
         "[分享]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int taps = 0;
        auto button = View::make<Button>(Rect(100, 200, 44, 44));
        c.dress(*button);
        button->addTarget(
            nullptr, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
        screen->view()->addSubview(button);
        // The expected entry must be followed by a newline, so it has to stand as a whole line.
        EXPECT_NE(screenText().find(std::string(c.printed) + "\n"), std::string::npos) << screenText();
        testsupport::ScreenDriver driver(window);
        // Dropping the first and last characters strips the brackets, so "[image geng_duo]"
        // becomes "image geng_duo", which is the name the driver taps.
        const std::string name = std::string(c.printed).substr(1, std::string(c.printed).size() - 2);
        EXPECT_TRUE(driver.tapText(name)) << driver.lastError();
        EXPECT_EQ(taps, 1);
        // Removing the button keeps each case alone on the screen.
        button->removeFromSuperview();
    }
}

TEST_F(ImageButtonsAndPagedTablesTest, ATablePagedBesideThePageShownPrintsNothing) {
    // A paged scroll view two pages wide, with the table on the second page at x 320.
    auto pages = View::make<ScrollView>(Rect(0, 0, 320, 400));
    pages->setPagingEnabled(true);
    pages->setContentSize(Size(640, 400));
    auto rows = std::make_shared<screendrivertest::Rows>();
    auto table = View::make<TableView>(Rect(320, 0, 320, 400), TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    pages->addSubview(table);
    screen->view()->addSubview(pages);
    window->layoutIfNeeded();
    // While the first page shows, neither the rows nor a "more rows" line are printed.
    EXPECT_EQ(screenText().find("Row"), std::string::npos) << screenText();
    EXPECT_EQ(screenText().find("more rows"), std::string::npos) << screenText();

    // An offset of 320 brings the second page into view, and layout must run before the rows can
    // be printed.
    pages->setContentOffset(Point(320, 0));
    window->layoutIfNeeded();
    EXPECT_NE(screenText().find("  0  Row 0\n"), std::string::npos) << screenText();
}

}  // namespace
}  // namespace platform
