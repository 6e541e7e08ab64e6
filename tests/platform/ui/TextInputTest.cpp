/*
 * Tests text fields and text views by pouring delegate questions, control events and keyboard show
 * and hide notification names into one shared log, so each test can compare their exact
 * interleaving. The fixture puts fields into a 320x568 window, with a Recorder as their delegate
 * and fixture targets for their editing events. The Recorder returns whatever answers a test has
 * set, or no answer otherwise. The tests cover the order of calls made by the typing, paste,
 * delete and return drivers, refusals, first-responder rules for each window, the keyboard
 * notification payload, secure-text masking, the layout of side views and the character-based
 * ranges of TextInput::replacing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

using Calls = std::vector<std::string>;

// Answers and records every delegate call, with the text as it was at the call.
class Recorder : public TextFieldDelegate, public TextViewDelegate {
public:
    explicit Recorder(Calls& log) : log_(log) {}

    // Left empty, the recorder gives no answer, and in these tests the input then goes ahead. A
    // test sets one to false to make the input stop at that question.
    std::optional<bool> beginAnswer;
    std::optional<bool> endAnswer;
    std::optional<bool> returnAnswer;
    // Refuses a replacement equal to this.
    std::optional<std::string> refused;

    std::optional<bool> shouldBeginEditing(TextField& f) override {
        return record("shouldBegin", f, beginAnswer);
    }
    void didBeginEditing(TextField& f) override { record("didBegin", f); }
    std::optional<bool> shouldEndEditing(TextField& f) override { return record("shouldEnd", f, endAnswer); }
    void didEndEditing(TextField& f) override { record("didEnd", f); }
    // TextField and TextView changes share change(), so both log the same "shouldChange" line
    // format.
    std::optional<bool> shouldChangeCharactersInRange(TextField& f, TextRange r,
                                                      const std::string& s) override {
        return change(f, r, s);
    }
    std::optional<bool> shouldReturn(TextField& f) override {
        return record("shouldReturn", f, returnAnswer);
    }

    std::optional<bool> shouldBeginEditing(TextView& v) override {
        return record("shouldBegin", v, beginAnswer);
    }
    void didBeginEditing(TextView& v) override { record("didBegin", v); }
    std::optional<bool> shouldEndEditing(TextView& v) override { return record("shouldEnd", v, endAnswer); }
    void didEndEditing(TextView& v) override { record("didEnd", v); }
    std::optional<bool> shouldChangeTextInRange(TextView& v, TextRange r, const std::string& s) override {
        return change(v, r, s);
    }
    void didChange(TextView& v) override { record("didChange", v); }

private:
    // Logs "what tag 'text'", for example "shouldBegin 1 ''". Because the text is read at the
    // moment of the call, a shouldChange line shows the text as it was before the change.
    std::optional<bool> record(const std::string& what, TextInput& input, std::optional<bool> answer = {}) {
        log_.push_back(what + " " + std::to_string(input.tag()) + " '" + input.text() + "'");
        return answer;
    }
    // The range and the replacement are put in front of the common suffix, giving lines like
    // "shouldChange 1+0 '加' 1 'a'". The answer is false only when the replacement exactly equals
    // refused, and otherwise there is no answer.
    std::optional<bool> change(TextInput& input, TextRange range, const std::string& replacement) {
        record("shouldChange " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" +
                   replacement + "'",
               input);
        return refused == replacement ? std::optional<bool>(false) : std::nullopt;
    }

    // This is a reference to the fixture's log, so the fixture must build log_ before this
    // recorder, which the order of its field declarations does.
    Calls& log_;
};

class TextInputTest : public testsupport::EnvironmentTest {
protected:
    // Keyboard notifications go into the same log as the delegate calls, so tests can check, for
    // example, that the show note comes after event:begin. The full notifications are also kept in
    // notes_ so their payload can be examined.
    TextInputTest() {
        auto& center = environment_.env().notificationCenter();
        for (auto name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
            center.addObserver(std::string(name), nullptr, [this](const Notification& note) {
                log_.push_back(note.name);
                notes_.push_back(note);
            });
        }
    }

    // A field in the window, with the recorder as delegate and its control events in the log.
    std::shared_ptr<TextField> field(int tag, const std::shared_ptr<View>& parent = nullptr) {
        // The frame is 200x30, and later layout numbers rely on it. For instance, a 20-high right
        // view gets y 5, because (30 - 20) / 2 = 5.
        auto made = View::make<TextField>(Rect(10, 10, 200, 30));
        made->setTag(tag);
        made->setDelegate(recorder_);
        (parent ? parent : window_)->addSubview(made);
        // Each editing control event gets its own log prefix, so the expected lists can tell a
        // delegate's didBegin apart from the "event:begin" target call.
        const std::pair<ControlEvent, const char*> events[] = {
            {ControlEventEditingDidBegin, "event:begin"},
            {ControlEventEditingChanged, "event:changed"},
            {ControlEventEditingDidEnd, "event:end"},
            {ControlEventEditingDidEndOnExit, "event:exit"},
        };
        for (const auto& [event, name] : events) {
            // The cast is valid because the only sender of these events is the TextField made
            // above. Reading text() here logs the text as it is after the change, as in
            // "event:changed 1 'a'".
            made->addTarget(
                this,
                [this, name = std::string(name)](Control& sender) {
                    log_.push_back(name + " " + std::to_string(sender.tag()) + " '" +
                                   static_cast<TextInput&>(sender).text() + "'");
                },
                event);
        }
        return made;
    }

    Calls log_;
    std::vector<Notification> notes_;
    // Declared after log_, since the Recorder binds a reference to it while it is constructed.
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>(log_);
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
};

}  // namespace

TEST_F(TextInputTest, DriversCallTheDelegateAndEventsInThePlatformsOrder) {
    struct Case {
        const char* name;
        std::function<bool(TextField&)> act;
        bool result;
        std::string text;
        Calls expected;
    };
    // Each case gets a fresh field with tag 1 and an empty log. The trace shows that editing
    // begins (shouldBegin, didBegin, event:begin) before the keyboard-will-show note and before
    // any change. Ranges count characters, so after "a" the multi-byte "加" is inserted at 1+0, and
    // deleting it from "ab加" asks for 2+1.
    const Case cases[] = {
        {"typing starts editing, then one change a keystroke",
         [](TextField& f) { return f.typeText("a加"); },
         true,
         "a加",
         {"shouldBegin 1 ''", "didBegin 1 ''", "event:begin 1 ''", std::string(kKeyboardWillShowNotification),
          "shouldChange 0+0 'a' 1 ''", "event:changed 1 'a'", "shouldChange 1+0 '加' 1 'a'",
          "event:changed 1 'a加'"}},
        {"paste is one change",
         [](TextField& f) {
             f.becomeFirstResponder();
             return f.paste("xy");
         },
         true,
         "xy",
         {"shouldBegin 1 ''", "didBegin 1 ''", "event:begin 1 ''", std::string(kKeyboardWillShowNotification),
          "shouldChange 0+0 'xy' 1 ''", "event:changed 1 'xy'"}},
        {"delete takes the last character",
         [](TextField& f) {
             f.setText("ab加");
             f.becomeFirstResponder();
             return f.deleteBackward();
         },
         true,
         "ab",
         {"shouldBegin 1 'ab加'", "didBegin 1 'ab加'", "event:begin 1 'ab加'",
          std::string(kKeyboardWillShowNotification), "shouldChange 2+1 '' 1 'ab加'",
          "event:changed 1 'ab'"}},
        {"return asks the delegate, then ends on exit",
         [](TextField& f) {
             f.becomeFirstResponder();
             return f.pressReturn();
         },
         true,
         "",
         {"shouldBegin 1 ''", "didBegin 1 ''", "event:begin 1 ''", std::string(kKeyboardWillShowNotification),
          "shouldReturn 1 ''", "event:exit 1 ''"}},
        {"resigning ends editing, then the keyboard goes",
         [](TextField& f) {
             f.becomeFirstResponder();
             return f.resignFirstResponder();
         },
         true,
         "",
         {"shouldBegin 1 ''", "didBegin 1 ''", "event:begin 1 ''", std::string(kKeyboardWillShowNotification),
          "shouldEnd 1 ''", "didEnd 1 ''", "event:end 1 ''", std::string(kKeyboardWillHideNotification)}},
        {"setting the text calls nothing",
         [](TextField& f) {
             f.setText("set");
             return true;
         },
         true,
         "set",
         {}},
        {"a change outside the text is refused unasked",
         [](TextField& f) {
             f.setText("ab");
             f.becomeFirstResponder();
             return f.replaceText(TextRange{1, 5}, "z");
         },
         false,
         "ab",
         {"shouldBegin 1 'ab'", "didBegin 1 'ab'", "event:begin 1 'ab'",
          std::string(kKeyboardWillShowNotification)}},
    };
    for (const Case& c : cases) {
        log_.clear();
        auto input = field(1);
        EXPECT_EQ(c.act(*input), c.result) << c.name;
        EXPECT_EQ(input->text(), c.text) << c.name;
        EXPECT_EQ(log_, c.expected) << c.name;
        // Taking the field out of the window ends its editing and hides the keyboard, so the next
        // case again starts with shouldBegin and a show note.
        input->removeFromSuperview();
    }
}

TEST_F(TextInputTest, ARefusedChangeLeavesTheTextAndStopsTyping) {
    auto input = field(1);
    // typeText offers one character at a time and stops at the first refusal, so 'b' is never
    // offered, the text stays "a" and the result is false. Only the last three log entries are
    // compared, after the begin sequence.
    recorder_->refused = "x";
    EXPECT_FALSE(input->typeText("axb"));
    EXPECT_EQ(input->text(), "a");
    const Calls tail(log_.end() - 3, log_.end());
    EXPECT_EQ(tail,
              (Calls{"shouldChange 0+0 'a' 1 ''", "event:changed 1 'a'", "shouldChange 1+0 'x' 1 'a'"}));
}

TEST_F(TextInputTest, ARefusedBeginLeavesTheFieldAloneAndTheKeyboardDown) {
    auto input = field(1);
    recorder_->beginAnswer = false;
    EXPECT_FALSE(input->becomeFirstResponder());
    // typeText asks shouldBegin again and fails on the same refusal, hence the two shouldBegin
    // entries and no keyboard notification.
    EXPECT_FALSE(input->typeText("a"));
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_FALSE(Keyboard::current().isVisible());
    EXPECT_EQ(log_, (Calls{"shouldBegin 1 ''", "shouldBegin 1 ''"}));
    EXPECT_EQ(input->text(), "");
}

TEST_F(TextInputTest, OnlyAShownEnabledInputInAWindowCanBecomeFirstResponder) {
    struct Case {
        const char* name;
        std::function<void(TextField&)> spoil;
    };
    const Case cases[] = {
        {"disabled", [](TextField& f) { f.setEnabled(false); }},
        {"hidden", [](TextField& f) { f.setHidden(true); }},
        {"not in a window", [](TextField& f) { f.removeFromSuperview(); }},
    };
    for (const Case& c : cases) {
        log_.clear();
        auto input = field(1);
        c.spoil(*input);
        EXPECT_FALSE(input->canBecomeFirstResponder()) << c.name;
        EXPECT_FALSE(input->becomeFirstResponder()) << c.name;
        // All of these checks fail before the delegate is asked at all.
        EXPECT_TRUE(log_.empty()) << c.name;  // the delegate is not even asked
        input->removeFromSuperview();
    }
    auto textView = View::make<TextView>(Rect(0, 0, 100, 100));
    window_->addSubview(textView);
    textView->setEditable(false);
    EXPECT_FALSE(textView->becomeFirstResponder());
}

TEST_F(TextInputTest, ANewFirstResponderTakesOverAndTheKeyboardStaysUp) {
    auto first = field(1);
    auto second = field(2);
    ASSERT_TRUE(first->becomeFirstResponder());
    log_.clear();

    // Taking over asks the new field first, then ends the old one completely, and only then begins
    // the new one. No keyboard note appears in between, because the keyboard stays up.
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_EQ(log_, (Calls{"shouldBegin 2 ''", "shouldEnd 1 ''", "didEnd 1 ''", "event:end 1 ''",
                           "didBegin 2 ''", "event:begin 2 ''"}));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(Keyboard::current().firstResponderInWindowOf(*window_), second.get());
    EXPECT_TRUE(Keyboard::current().isVisible());

    // The current one may refuse to let go: the other does not begin.
    recorder_->endAnswer = false;
    log_.clear();
    // When the current field refuses to end, the other field cannot begin, and the current field
    // cannot resign either.
    EXPECT_FALSE(first->becomeFirstResponder());
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_FALSE(second->resignFirstResponder());
    recorder_->endAnswer.reset();

    log_.clear();
    ASSERT_TRUE(second->resignFirstResponder());
    EXPECT_EQ(log_.back(), kKeyboardWillHideNotification);
    EXPECT_FALSE(Keyboard::current().isVisible());
    EXPECT_EQ(Keyboard::current().firstResponder(), nullptr);
    // Resigning a field that is not first responder returns true and sends no second hide, so
    // notes_ ends with one show and one hide.
    EXPECT_TRUE(second->resignFirstResponder());  // resigning again does nothing
    EXPECT_EQ(log_.back(), kKeyboardWillHideNotification);
    EXPECT_EQ(notes_.size(), 2u);
}

TEST_F(TextInputTest, KeyboardNotificationsCarryTheEndFrameAndDuration) {
    auto input = field(1);
    input->becomeFirstResponder();
    input->resignFirstResponder();
    ASSERT_EQ(notes_.size(), 2u);
    EXPECT_EQ(notes_[0].name, kKeyboardWillShowNotification);
    EXPECT_EQ(notes_[1].name, kKeyboardWillHideNotification);
    for (const Notification& note : notes_) {
        EXPECT_EQ(note.object, nullptr);
        // The end frame sits at the bottom of a 568-high screen: 352 + 216 = 568, across the full
        // 320 width. Show and hide carry the same frame and duration.
        EXPECT_EQ(Keyboard::endFrame(note.userInfo), Rect(0, 352, 320, 216)) << note.name;
        EXPECT_EQ(note.userInfo[kKeyboardAnimationDurationUserInfoKey].doubleValue(), 0.25) << note.name;
    }
}

TEST_F(TextInputTest, EachWindowHasItsOwnFirstResponder) {
    auto other = View::make<Window>(Rect(0, 0, 320, 568));
    auto here = field(1);
    auto there = field(2, other);
    ASSERT_TRUE(here->becomeFirstResponder());
    // The field in the other window becomes its first responder without ending the one here. Only
    // one show note is sent, and the keyboard stays visible until the last responder in any window
    // resigns.
    ASSERT_TRUE(there->becomeFirstResponder());
    EXPECT_TRUE(here->isFirstResponder());
    EXPECT_EQ(Keyboard::current().firstResponderInWindowOf(*other), there.get());
    EXPECT_EQ(notes_.size(), 1u);  // one keyboard for both

    here->resignFirstResponder();
    EXPECT_TRUE(Keyboard::current().isVisible());
    there->resignFirstResponder();
    EXPECT_FALSE(Keyboard::current().isVisible());
    EXPECT_EQ(notes_.size(), 2u);
}

TEST_F(TextInputTest, LeavingTheWindowEndsEditingWithoutAsking) {
    auto container = View::make(Rect(0, 0, 320, 100));
    window_->addSubview(container);
    auto input = field(1, container);
    input->becomeFirstResponder();
    recorder_->endAnswer = false;
    log_.clear();
    // Removing an ancestor ends editing even though endAnswer is false. The log has no shouldEnd,
    // only didEnd, event:end and the hide note.
    container->removeFromSuperview();
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_EQ(log_, (Calls{"didEnd 1 ''", "event:end 1 ''", std::string(kKeyboardWillHideNotification)}));
}

TEST_F(TextInputTest, EndEditingResignsTheFirstResponderInsideAView) {
    auto container = View::make(Rect(0, 0, 320, 100));
    window_->addSubview(container);
    auto inside = field(1, container);
    auto outside = field(2);
    // endEditing on a view that contains no editing input succeeds and changes nothing.
    EXPECT_TRUE(Keyboard::current().endEditing(*container));  // nobody editing there
    inside->becomeFirstResponder();
    // The back of the window's subviews is the field with tag 2, added after the container, and it
    // does not contain the editing field.
    EXPECT_TRUE(Keyboard::current().endEditing(*window_->subviews().back()));  // outside: not inside it
    EXPECT_TRUE(inside->isFirstResponder());

    recorder_->endAnswer = false;
    EXPECT_FALSE(Keyboard::current().endEditing(*container));
    EXPECT_TRUE(inside->isFirstResponder());
    // Passing true ends editing despite the delegate's refusal, which a plain endEditing on the
    // container could not do.
    EXPECT_TRUE(Keyboard::current().endEditing(*window_, true));
    EXPECT_FALSE(inside->isFirstResponder());
    EXPECT_FALSE(Keyboard::current().isVisible());
}

TEST_F(TextInputTest, SecureTextNeverShowsInDescriptionsOrLogs) {
    platform::LogCapture capture;
    auto input = field(1);
    input->setSecureTextEntry(true);
    input->setPlaceholder("密码");
    EXPECT_NE(input->describe().find("placeholder=\"密码\" secure"), std::string::npos) << input->describe();
    ASSERT_TRUE(input->typeText("hunter2"));
    // Range 3+99 lies past the seven characters of "hunter2", so this change is refused and
    // logged. The loop below checks that the log line leaks no part of the text.
    input->replaceText(TextRange{3, 99}, "x");  // refused and logged
    EXPECT_EQ(input->text(), "hunter2");
    const std::string description = window_->describe();
    EXPECT_EQ(description.find("hunter2"), std::string::npos) << description;
    // Also looking for "hunt" catches a partial leak, not just the whole text. Masking keeps the
    // length, with seven bullets for seven characters.
    EXPECT_EQ(description.find("hunt"), std::string::npos) << description;
    EXPECT_NE(description.find("\"•••••••\" secure editing"), std::string::npos) << description;
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("hunt"), std::string::npos) << line;
    }
    input->setSecureTextEntry(false);
    EXPECT_NE(input->describe().find("\"hunter2\""), std::string::npos);
}

TEST_F(TextInputTest, ATextViewTypesLineBreaksForReturnAndTellsDidChange) {
    auto textView = View::make<TextView>(Rect(0, 0, 300, 100));
    textView->setTag(3);
    textView->setDelegate(recorder_);
    window_->addSubview(textView);
    ASSERT_TRUE(textView->typeText("a"));
    // A text view has no control events here. Its trace is the delegate's didChange after each
    // change, and return is offered as a "\n" insertion at the end.
    ASSERT_TRUE(textView->pressReturn());
    EXPECT_EQ(textView->text(), "a\n");
    EXPECT_EQ(log_, (Calls{"shouldBegin 3 ''", "didBegin 3 ''", std::string(kKeyboardWillShowNotification),
                           "shouldChange 0+0 'a' 3 ''", "didChange 3 'a'", "shouldChange 1+0 '\n' 3 'a'",
                           "didChange 3 'a\n'"}));
    recorder_->refused = "\n";
    EXPECT_FALSE(textView->pressReturn());
    EXPECT_EQ(textView->text(), "a\n");

    // Making the view non-editable while it edits ends its editing and brings the keyboard down.
    textView->setEditable(false);  // ends editing
    EXPECT_FALSE(textView->isFirstResponder());
    EXPECT_EQ(log_.back(), kKeyboardWillHideNotification);
}

TEST_F(TextInputTest, ADelegateGoneIsNotCalledAndTheInputGoesAhead) {
    auto input = field(1);
    recorder_->beginAnswer = false;
    // After the fixture drops its pointer, delegate() returns null, so the field does not keep the
    // recorder alive. The earlier refusal of begin no longer applies, and typing succeeds.
    recorder_.reset();  // the screen that was the delegate is gone
    EXPECT_TRUE(input->typeText("ok"));
    EXPECT_EQ(input->text(), "ok");
    EXPECT_EQ(input->delegate(), nullptr);
}

// The search screen's field: a 17-point magnifier as the right view of a rounded field 28 high.
TEST_F(TextInputTest, ARoundedFieldKeepsItsRightViewClearOfItsBorder) {
    struct Case {
        TextBorderStyle style;
        Rect right;
    };
    // Both cases centre the 17-high view in 28, giving y 5.5. With no border it sits at the right
    // edge, 200 - 17 = 183. A rounded border moves it 6 further in, to 177. The full-height left
    // view keeps y 0.
    const Case cases[] = {
        {TextBorderStyle::None, Rect(183, 5.5, 17, 17)},
        {TextBorderStyle::RoundedRect, Rect(177, 5.5, 17, 17)},
    };
    for (const Case& c : cases) {
        auto input = View::make<TextField>(Rect(0, 0, 200, 28));
        input->setBorderStyle(c.style);
        auto left = View::make(Rect(0, 0, 2, 28));
        auto right = View::make(Rect(0, 0, 17, 17));
        input->setLeftView(left);
        input->setLeftViewMode(TextFieldViewMode::Always);
        input->setRightView(right);
        input->setRightViewMode(TextFieldViewMode::Always);
        input->layoutIfNeeded();
        EXPECT_EQ(right->frame(), c.right) << static_cast<int>(c.style);
        EXPECT_EQ(left->frame(), Rect(0, 0, 2, 28)) << static_cast<int>(c.style);
    }
}

TEST_F(TextInputTest, ATextFieldsSideViewsFollowTheirModes) {
    auto input = field(1);
    auto left = View::make(Rect(0, 0, 8, 1));
    auto right = View::make(Rect(0, 0, 20, 20));
    input->setLeftView(left);
    input->setLeftViewMode(TextFieldViewMode::Always);
    input->setRightView(right);
    input->setRightViewMode(TextFieldViewMode::WhileEditing);
    input->layoutIfNeeded();
    // The side views are centred vertically in the 30-high field: (30 - 1) / 2 = 14.5 for the left
    // view and (30 - 20) / 2 = 5 for the right. The right view sits at 200 - 20 = 180.
    EXPECT_EQ(left->frame(), Rect(0, 14.5, 8, 1));
    EXPECT_EQ(right->frame(), Rect(180, 5, 20, 20));
    EXPECT_FALSE(left->isHidden());
    EXPECT_TRUE(right->isHidden());
    input->becomeFirstResponder();
    // The WhileEditing view shows only after a new layout pass once editing has begun.
    input->layoutIfNeeded();
    EXPECT_FALSE(right->isHidden());
    // Replacing a side view with null also takes the old view out of the field.
    input->setLeftView(nullptr);
    EXPECT_EQ(left->superview(), nullptr);
}

TEST(TextInputReplacing, RangesCountCharactersAndMustLieWithinTheText) {
    struct Case {
        std::string text;
        TextRange range;
        std::string replacement;
        std::optional<std::string> expected;
    };
    // Locations and lengths count characters, not bytes. Inserting at location equal to the length
    // appends, as in 11+0 on eleven digits. A range whose end passes the length gives no result:
    // 4+0 on "abc" and 1+2 on the two characters of "应用".
    const std::vector<Case> cases = {
        {"13800138000", {11, 0}, "1", "138001380001"},
        {"13800138000", {10, 1}, "", "1380013800"},
        {"abc", {0, 3}, "x", "x"},
        {"应用搜索", {2, 0}, "大全", "应用大全搜索"},
        {"应用搜索", {1, 2}, "", "应索"},
        {"a中b", {1, 1}, "z", "azb"},
        {"", {0, 0}, "中", "中"},
        {"abc", {4, 0}, "x", std::nullopt},
        {"应用", {1, 2}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextInput::replacing(c.text, c.range, c.replacement), c.expected)
            << c.text << " at " << c.range.location << "+" << c.range.length;
    }
}
