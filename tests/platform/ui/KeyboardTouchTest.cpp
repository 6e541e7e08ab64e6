// Touches on the keyboard drawn over a window while one of its fields is edited: the keyboard is in
// front of everything the window holds, so a touch there presses a key and never reaches the
// control under it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// A screen whose button reaches 12 points above the keyboard (the keyboard covers 352 to 568 of
// the 320 x 568 window), with a tap recogniser on the whole screen that lets touches through.
class KeyboardTouchTest : public testsupport::EnvironmentTest {
protected:
    KeyboardTouchTest() {
        window->makeKeyAndVisible();
        window->addSubview(screen);
        screen->addSubview(field);
        screen->addSubview(button);
        button->setTitle("确认");
        button->addTarget(
            nullptr, [this](Control&) { ++presses; }, ControlEventTouchUpInside);
        auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++screenTaps; });
        tap->setCancelsTouchesInView(false);
        screen->addGestureRecognizer(tap);
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<View> screen = View::make(Rect(0, 0, 320, 568));
    std::shared_ptr<TextField> field = View::make<TextField>(Rect(20, 100, 280, 40));
    std::shared_ptr<Button> button = View::make<Button>(Rect(20, 340, 280, 44));
    ScreenActions actions{window};
    int presses = 0;
    int screenTaps = 0;
};

TEST_F(KeyboardTouchTest, ATouchOnTheKeyboardNeverReachesTheViewsUnderIt) {
    field->setKeyboardType(KeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Case {
        Point inWindow;
        bool onKeyboard;
    };
    const Case cases[] = {
        {Point{120, 362}, true},   // the pad's "2", over the button
        {Point{30, 362}, true},    // "1", over the button
        {Point{107, 370}, true},   // the ground between "1" and "2"
        {Point{120, 500}, true},   // "8", below the button
        {Point{120, 345}, false},  // the strip of the button above the keyboard
        {Point{160, 120}, false},  // the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inWindow.x) + ", " + std::to_string(c.inWindow.y));
        screenTaps = 0;
        View* hit = window->hitTest(c.inWindow);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->className() == "KeyboardView", c.onKeyboard) << hit->className();
        const GestureDriver::TapOutcome outcome = GestureDriver::simulateTap(*window, c.inWindow);
        EXPECT_EQ(outcome.hitView, hit);
        // The screen's recogniser sees only the touches that land on the screen.
        EXPECT_EQ(screenTaps, c.onKeyboard ? 0 : 1);
    }
    // A tap at the button's points under the keyboard never presses it.
    for (const Point inButton : {Point{100, 22}, Point{10, 22}, Point{87, 30}, Point{260, 40}}) {
        actions.tapAt(*button, inButton);
        EXPECT_EQ(presses, 0);
    }

    // Once the field is no longer edited, the same places reach the button.
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(window->hitTest(Point{120, 362}), button.get());
    EXPECT_TRUE(actions.tapAt(*button, Point{100, 22})) << actions.lastError();
    EXPECT_EQ(presses, 1);
}

TEST_F(KeyboardTouchTest, ATapAtAPointOnThePadPressesTheKeyThereNotTheButton) {
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setText("13");
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Case {
        Point inButton;  // the button lies at (20, 340) of the window
        bool done;
        const char* text;
        int presses;
    };
    const Case cases[] = {
        {Point{100, 22}, true, "132", 0},    // "2" at (120, 362)
        {Point{10, 22}, true, "1321", 0},    // "1" at (30, 362)
        {Point{87, 30}, false, "1321", 0},   // the ground between "1" and "2" at (107, 370)
        {Point{250, 40}, true, "13213", 0},  // "3" at (270, 380)
        {Point{100, 4}, true, "13213", 1},   // the button's strip above the keyboard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inButton.x) + ", " + std::to_string(c.inButton.y));
        EXPECT_EQ(actions.tapAt(*button, c.inButton), c.done) << actions.lastError();
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(screenTaps, c.presses);
    }
    // The pad's delete, at the right of 0.
    EXPECT_TRUE(actions.tapAt(*screen, Point{265, 540})) << actions.lastError();
    EXPECT_EQ(field->text(), "1321");
}

TEST_F(KeyboardTouchTest, TheLetterKeysTypeSpaceDeleteAndReturnDoWhatTheySay) {
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Case {
        Point inWindow;
        const char* text;
    };
    const Case cases[] = {
        {Point{16, 380}, "q"},     // q, the first key of the top row
        {Point{256, 487}, "qm"},   // m, the last of the third row
        {Point{140, 541}, "qm "},  // the space bar
        {Point{20, 487}, "qm "},   // shift changes nothing
        {Point{20, 541}, "qm "},   // nor does "123"
        {Point{297, 487}, "qm"},   // delete
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inWindow.x) + ", " + std::to_string(c.inWindow.y));
        EXPECT_TRUE(actions.tapAt(*screen, c.inWindow)) << actions.lastError();
        EXPECT_EQ(field->text(), c.text);
        EXPECT_TRUE(field->isFirstResponder());
    }
    EXPECT_EQ(screenTaps, 0);
    // Return: the field's return key.
    int returns = 0;
    field->addTarget(
        nullptr, [&returns](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
    EXPECT_TRUE(actions.tapAt(*screen, Point{280, 541})) << actions.lastError();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(field->text(), "qm");
}

TEST_F(KeyboardTouchTest, AControlWhoseCentreIsUnderTheKeyboardIsNotTappedByName) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // The button still shows in the screen's text; its centre (160, 362) is under the keyboard.
    EXPECT_TRUE(actions.isOnScreen(*button)) << actions.lastError();
    EXPECT_TRUE(actions.isUnderKeyboard(*button));
    EXPECT_FALSE(actions.isUnderKeyboard(*field));
    EXPECT_EQ(actions.findByText("确认"), button.get());
    EXPECT_FALSE(actions.tap(*button));
    EXPECT_EQ(actions.lastError(), "Button is under the keyboard at its centre (160, 362)");
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(screenTaps, 0);
    EXPECT_TRUE(field->isFirstResponder());

    // With the keyboard put away, the same tap presses it.
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(actions.isUnderKeyboard(*button));
    EXPECT_TRUE(actions.tap(*button)) << actions.lastError();
    EXPECT_EQ(presses, 1);
}

}  // namespace
