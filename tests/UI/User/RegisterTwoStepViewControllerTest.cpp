// The code step of the four account flows: the countdown of the code button, the code request,
// the checks before submitting, the final requests and what a success changes, the view's moves
// for the keyboard, and that no secret reaches the log.

#include "src/UI/User/RegisterTwoStepViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/UI/User/CodeStepKeyboardLift.h"
#include "src/UI/User/LoginViewController.h"
#include "tests/UI/User/AccountScreenTest.h"
#include "tests/support/PngPixels.h"

namespace marlevo::accounttest {
namespace {

using testsupport::FixtureReply;

class CodeStepTest : public AccountScreenTest {
protected:
    // The number and the flow are set before the screen is pushed. The default number is the one
    // the final requests post as PHONE or OLDPHONE.
    std::shared_ptr<RegisterTwoStepViewController> open(int flow, const std::string& phone = "13800000001") {
        auto step = platform::ViewController::make<RegisterTwoStepViewController>();
        step->setPhoneNum(phone);
        step->setTypeOfView(flow);
        return pushed(step);
    }
    // Returns an empty name when the normal state has no background image, so a missing image
    // fails the comparison instead of dereferencing null.
    static std::string codeButtonBackground(const RegisterTwoStepViewController& step) {
        const auto picture = step.getCheckCodeBtn()->backgroundImageForState(platform::ControlStateNormal);
        return picture ? picture->name() : "";
    }
    // These are the field texts for one attempt; agreed asks for one tap on the agreement button,
    // which is skipped where that button is hidden.
    struct Input {
        std::string newPhone;
        std::string code;
        std::string password;
        std::string confirmation;
        bool agreed = false;
    };
    // Texts are set directly rather than typed, so no keyboard appears except where the flow
    // itself focuses the new-number field.
    void fill(RegisterTwoStepViewController& step, const Input& input) {
        step.phoneNumTextField()->setText(input.newPhone);
        step.checkCodeTextField()->setText(input.code);
        step.passwordTextField()->setText(input.password);
        step.rePasswordTextField()->setText(input.confirmation);
        // The agreement button is tapped at most once, and only when agreement is wanted; an
        // unagreed registration leaves it untapped.
        if (input.agreed && !step.isAngreeBtn()->isHidden()) {
            ASSERT_TRUE(driver_->tap(*step.isAngreeBtn()));
        }
        // The phone change starts editing its new number, and the number pad covers the button: a
        // tap beside the fields puts it away, as a person's would.
        if (step.phoneNumTextField()->isFirstResponder()) {
            ASSERT_TRUE(driver_->tapAt(*step.view(), platform::Point{160, 80})) << driver_->lastError();
            ASSERT_FALSE(step.phoneNumTextField()->isFirstResponder());
        }
    }
};

// Flows 0 to 2 start counting as soon as the screen appears, so the title reads 59 at once. The
// phone change starts idle and enabled, with the blue background.
TEST_F(CodeStepTest, TheCodeButtonCountsDownFromSixtyOnceASecond) {
    struct Case {
        int flow;
        bool counting;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.flow);
        auto step = open(c.flow);
        const auto& button = step->getCheckCodeBtn();
        if (!c.counting) {
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->currentTitle(), "获取验证码");
            EXPECT_EQ(codeButtonBackground(*step), "blue_button.png");
            EXPECT_FALSE(step->isCounting());
            continue;
        }
        // 0, 1, 58 and 59 seconds after the screen came.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->currentTitle(), "59秒后重新获取");
        EXPECT_EQ(codeButtonBackground(*step), "gray_button.png");
        environment_.advance(1);
        EXPECT_EQ(button->currentTitle(), "58秒后重新获取");
        // Fifty-seven more seconds, 58 in all, leave one second on the still-disabled button.
        environment_.advance(57);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->currentTitle(), "1秒后重新获取");
        // At 59 s the count ends: the button is enabled again with its plain title and blue
        // background.
        environment_.advance(1);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->currentTitle(), "获取验证码");
        EXPECT_EQ(codeButtonBackground(*step), "blue_button.png");
        EXPECT_FALSE(step->isCounting());
        navigation_->popToRootViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// Renders the window to a PNG and measures the white title strokes inside the grey button, so a
// clipped title or one crowding an edge fails.
TEST_F(CodeStepTest, TheCountdownTitleFitsItsButtonWithRoomAtBothEnds) {
    auto step = open(0);
    environment_.advance(1);
    const auto& button = step->getCheckCodeBtn();
    ASSERT_EQ(button->currentTitle(), "58秒后重新获取");
    window_->layoutIfNeeded();
    const auto file = environment_.home() / "countdown.png";
    ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
    const testsupport::PngPixels pixels(file);
    ASSERT_TRUE(pixels.ok());
    // The white title on the grey button: its strokes from first to last.
    const platform::Rect box = button->frameInWindow();
    // The button must be 100 by 40 points for the 6-point margins and the 70-point width to mean
    // anything.
    ASSERT_EQ(box.size, (platform::Size{100, 40}));
    // The inset of one point at the sides and eight at top and bottom keeps the button's edges out
    // of the scan; first is negative when no white column was found.
    const auto title = pixels.columnsWith(box.insetBy(1, 8), testsupport::kWhite, 90);
    ASSERT_GE(title.first, 0);
    // Pixel columns are at scale 2, so they are halved into points. Example: a button from x 200
    // to 300 with white columns 412 to 587 gives left 206 − 200 = 6 and right 300 − 294 = 6,
    // leaving a title 88 points wide; the +1 counts the right edge of the last column.
    const double left = title.first / 2.0 - box.minX();
    const double right = box.maxX() - (title.second + 1) / 2.0;
    EXPECT_GE(left, 6) << "title from " << left << " to " << 100 - right;
    EXPECT_GE(right, 6) << "title from " << left << " to " << 100 - right;
    // The whole title, not a truncated one.
    EXPECT_GT(100 - left - right, 70);
    EXPECT_EQ(button->titleLabel().text(), "58秒后重新获取");
}

// A code request starts the 60-second count only when the reply has STATE 0. A local refusal, a
// server refusal or a 500 reply leaves the button idle with its plain title.
TEST_F(CodeStepTest, OnlyACodeTheServerSentStartsACount) {
    struct Case {
        const char* what;
        int flow;
        const char* newPhone;
        FixtureReply reply;
        bool sent;
        bool counting;
        const char* hud;
        std::map<std::string, std::string> form;
    };
    // The phone change requests its code for the new number with TYPE 1, as registration does. The
    // other flows use the number they were opened with, and password change and reset send TYPE 2.
    const std::vector<Case> cases = {
        {"phone change, no new number", 3, "", json("{}"), false, false, "手机号码不能为空", {}},
        {"phone change",
         3,
         "13600000006",
         json(R"({"STATE":0,"MSG":"验证码已发送"})"),
         true,
         true,
         "",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "13600000006"}, {"SIGNATURE", "sig-1"}}},
        {"registration, again",
         0,
         "",
         json(R"({"STATE":0})"),
         true,
         true,
         "",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "13800000001"}, {"SIGNATURE", "sig-1"}}},
        {"reset, refused",
         2,
         "",
         json(R"({"STATE":1,"MSG":"发送太频繁"})"),
         true,
         false,
         "发送太频繁",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "13800000001"}, {"SIGNATURE", "sig-1"}}},
        {"change, failed",
         1,
         "",
         FixtureReply(500, "text/html", ""),
         true,
         false,
         "",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "2"}, {"PHONE", "13800000001"}, {"SIGNATURE", "sig-1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This reply is bound to the KVR2104 adapter alone.
        server_.reply(kAccountPath, "KVR2104", c.reply);
        auto step = open(c.flow);
        environment_.advance(60);  // a first count, when the flow opens counting, has ended
        ASSERT_TRUE(step->getCheckCodeBtn()->isEnabled());
        // Only the phone change reads this field; the other flows get an empty text and post their
        // own number.
        step->phoneNumTextField()->setText(c.newPhone);
        const std::size_t before = sentTo(kAccountPath, "KVR2104").size();
        ASSERT_TRUE(driver_->tap(*step->getCheckCodeBtn()));
        if (c.sent) {
            ASSERT_TRUE(waitForSent("KVR2104", before + 1));
            ASSERT_TRUE(waitForReplies());
            EXPECT_EQ(lastForm("KVR2104"), c.form);
        } else {
            // An empty new number is refused locally, and focus goes to that field.
            EXPECT_TRUE(step->phoneNumTextField()->isFirstResponder());
        }
        EXPECT_EQ(sentTo(kAccountPath, "KVR2104").size(), before + (c.sent ? 1 : 0));
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_FALSE(spinnerShown(*step->view()));
        EXPECT_EQ(step->isCounting(), c.counting);
        // A fresh count shows 59 at once, since the reply comes within its first second.
        EXPECT_EQ(step->getCheckCodeBtn()->currentTitle(), c.counting ? "59秒后重新获取" : "获取验证码");
        navigation_->popToRootViewController(false);
        // Sixty seconds let any count from this case finish before the next case opens.
        environment_.advance(60);
    }
}

// The refusal shown is the first check that fails, so each case passes one more check than the one
// before. Registration checks code, password, confirmation, length, match and then agreement, and
// the password change has no agreement check. The phone change checks the new number first and
// refuses an empty code with a different message.
TEST_F(CodeStepTest, ChecksBeforeSubmittingInTheirOrder) {
    struct Case {
        int flow;
        Input input;
        const char* refusal;  // "" when the request goes
    };
    // Length counts UTF-16 units: six CJK characters pass, and so do three emoji of two units
    // each. A confirmation shorter than six gets the length message before the mismatch message,
    // as "abcdef" against "abc" shows, and matching is case-sensitive.
    const std::vector<Case> cases = {
        {0, {"", "", "", "", false}, "验证码不能为空"},
        {0, {"", "1234", "", "", false}, "密码不能为空"},
        {0, {"", "1234", "abcdef", "", false}, "确认密码不能为空"},
        {0, {"", "1234", "abcde", "abcde", true}, "密码设置不能少于六位"},
        {0, {"", "1234", "abcdef", "abc", true}, "密码设置不能少于六位"},
        {0, {"", "1234", "密码密码密码", "密码密码密码", true}, ""},
        // Three characters beyond the basic plane are six UTF-16 units.
        {0, {"", "1234", "😀😀😀", "😀😀😀", true}, ""},
        {0, {"", "1234", "abcdef", "abcdeg", true}, "两次密码输入不一致"},
        {0, {"", "1234", "abcdef", "abcdef", false}, "请阅读并同意《Marlevo服务条款"},
        {0, {"", "1234", "abcdef", "abcdef", true}, ""},
        {1, {"", "1234", "abcdef", "abcdef", false}, ""},
        {2, {"", "", "abcdef", "abcdef", false}, "验证码不能为空"},
        {3, {"", "", "", "", false}, "手机号码不能为空"},
        {3, {"13600000006", "", "", "", false}, "验证码不正确，请重新输入"},
        {3, {"13600000006", "1234", "", "", false}, "密码不能为空"},
        {3, {"13600000006", "1234", "abcdef", "", false}, "确认密码不能为空"},
        {3, {"13600000006", "1234", "abcd", "abcdef", false}, "密码设置不能少于六位"},
        {3, {"13600000006", "1234", "abcdef", "Abcdef", false}, "两次密码输入不一致"},
        {3, {"13600000006", "1234", "abcdef", "abcdef", false}, ""},
    };
    // Every request that does go out gets this refusal, so its message proves the request was sent
    // while the screen stays put for the next case.
    server_.reply(kAccountPath, json(R"({"STATE":1,"MSG":"验证码错误"})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flow << " " << c.input.password << "/" << c.input.confirmation);
        auto step = open(c.flow);
        fill(*step, c.input);
        const std::size_t before = server_.requestCount();
        ASSERT_TRUE(driver_->tap(*step->registerBtn()));
        if (*c.refusal != '\0') {
            EXPECT_EQ(hudText(), c.refusal);
            // Draining the loop gives any unexpected request the chance to appear before the count
            // is compared.
            environment_.loop().runUntilIdle();
            EXPECT_EQ(server_.requestCount(), before);
        } else {
            ASSERT_TRUE(runUntil([&] { return server_.requestCount() == before + 1; }));
            ASSERT_TRUE(waitForReplies());
            EXPECT_EQ(hudText(), "验证码错误");
        }
        navigation_->popToRootViewController(false);
        environment_.advance(60);
    }
}

// Each case sets the login state and saved accounts, fills the code step and submits. It then
// checks the posted form, the shown message, the login state, the saved accounts and whether the
// login screen follows.
TEST_F(CodeStepTest, FinalRequestsAndWhatASuccessChanges) {
    struct Case {
        const char* what;
        int flow;
        const char* loggedIn;
        Accounts saved;
        Input input;
        std::string reply;
        std::map<std::string, std::string> form;
        std::optional<std::string> token;
        std::optional<std::string> phone;
        Accounts savedAfter;
        bool login;
    };
    // Matching six-character passwords and a code, with agreement for registration, as used by
    // each flow's success case.
    const Input same = {"", "123456", "newpw1", "newpw1", true};
    // Registration with a token logs the number in and leaves saved accounts alone; without a
    // token it changes nothing. The password change posts the saved password of the logged-in
    // number as OLDPWD, empty when none is saved, and replaces the saved entry on success. Reset
    // saves the new password under the number. The phone change with a token logs in the new
    // number, drops the old number's entry and saves the new number with the new password; without
    // a token nothing changes. A refusal keeps everything, and its token is ignored.
    const std::vector<Case> cases = {
        {"registration",
         0,
         "",
         {{"13900000009", "x"}},
         same,
         R"({"STATE":0,"MSG":"注册成功","TOKEN":"tok-0"})",
         {{"ADAPTER", "KVR2101"},
          {"PHONE", "13800000001"},
          {"CODE", "123456"},
          {"PASSWORD", "newpw1"},
          {"SIGNATURE", "sig-1"}},
         "tok-0",
         "13800000001",
         {{"13900000009", "x"}},
         true},
        {"registration without a token",
         0,
         "",
         {},
         same,
         R"({"STATE":0,"MSG":"注册成功"})",
         {{"ADAPTER", "KVR2101"},
          {"PHONE", "13800000001"},
          {"CODE", "123456"},
          {"PASSWORD", "newpw1"},
          {"SIGNATURE", "sig-1"}},
         std::nullopt,
         std::nullopt,
         {},
         true},
        {"password change",
         1,
         "13800000001",
         {{"13800000001", "oldpw"}, {"13900000009", "x"}},
         {"", "123456", "newpw1", "newpw2"},
         R"({"STATE":0,"MSG":"修改成功"})",
         {},  // refused locally: the two entries differ
         "token-1",
         "13800000001",
         {{"13800000001", "oldpw"}, {"13900000009", "x"}},
         false},
        {"password change, saved",
         1,
         "13800000001",
         {{"13800000001", "oldpw"}, {"13900000009", "x"}},
         same,
         R"({"STATE":0,"MSG":"修改成功"})",
         {{"ADAPTER", "KVR2105"},
          {"PHONE", "13800000001"},
          {"OLDPWD", "oldpw"},
          {"NEWPWD", "newpw1"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         "token-1",
         "13800000001",
         {{"13800000001", "newpw1"}, {"13900000009", "x"}},
         true},
        {"password change, not saved",
         1,
         "13800000001",
         {{"13900000009", "x"}},
         same,
         R"({"STATE":0,"MSG":"修改成功"})",
         {{"ADAPTER", "KVR2105"},
          {"PHONE", "13800000001"},
          {"OLDPWD", ""},
          {"NEWPWD", "newpw1"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         "token-1",
         "13800000001",
         {{"13900000009", "x"}},
         true},
        {"reset",
         2,
         "",
         {{"13800000001", "forgotten"}},
         same,
         R"({"STATE":0,"MSG":"重置成功"})",
         {{"ADAPTER", "KVR2103"},
          {"PHONE", "13800000001"},
          {"NEWPWD", "newpw1"},
          {"TYPE", "2"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         std::nullopt,
         std::nullopt,
         {{"13800000001", "newpw1"}},
         true},
        {"phone change",
         3,
         "13800000001",
         {{"13800000001", "oldpw"}, {"13600000006", "other"}, {"13900000009", "x"}},
         {"13600000006", "123456", "oldpw1", "oldpw1"},
         R"({"STATE":0,"MSG":"变更成功","TOKEN":"tok-3"})",
         {{"ADAPTER", "KVR2109"},
          {"OLDPHONE", "13800000001"},
          {"NEWPHONE", "13600000006"},
          {"NEWPWD", "oldpw1"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         "tok-3",
         "13600000006",
         {{"13600000006", "oldpw1"}, {"13900000009", "x"}},
         true},
        {"phone change without a token",
         3,
         "13800000001",
         {},
         {"13600000006", "123456", "oldpw1", "oldpw1"},
         R"({"STATE":0,"MSG":"变更成功"})",
         {{"ADAPTER", "KVR2109"},
          {"OLDPHONE", "13800000001"},
          {"NEWPHONE", "13600000006"},
          {"NEWPWD", "oldpw1"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         "token-1",
         "13800000001",
         {},
         true},
        {"refused",
         3,
         "13800000001",
         {{"13800000001", "oldpw"}},
         {"13600000006", "123456", "oldpw1", "oldpw1"},
         R"({"STATE":1,"MSG":"验证码错误","TOKEN":"tok-x"})",
         {{"ADAPTER", "KVR2109"},
          {"OLDPHONE", "13800000001"},
          {"NEWPHONE", "13600000006"},
          {"NEWPWD", "oldpw1"},
          {"CODE", "123456"},
          {"SIGNATURE", "sig-1"}},
         "token-1",
         "13800000001",
         {{"13800000001", "oldpw"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        // Every case starts logged out, and only logged-in cases get token-1 back.
        state.userLoginOut();
        if (*c.loggedIn != '\0') {
            state.setToken("token-1");
            state.setPhoneNumber(c.loggedIn);
        }
        SaveDataInKeychain::deleteItem(kItem);
        if (!c.saved.empty()) {
            storeAccounts(c.saved);
        }
        server_.reply(kAccountPath, json(c.reply));
        auto step = open(c.flow);
        fill(*step, c.input);
        const std::size_t before = server_.requestCount();
        // Held, so that the spinner is seen before the reply ends it.
        if (!c.form.empty()) {
            server_.holdReplies();
        }
        ASSERT_TRUE(driver_->tap(*step->registerBtn()));
        // An empty expected form means the checks refuse the submit locally, so no spinner or
        // request is looked for.
        if (!c.form.empty()) {
            EXPECT_TRUE(spinnerShown(*step->view()));
            EXPECT_EQ(platform::ProgressHUD::HUDForView(*step->view())->labelText(), "加载中...");
            ASSERT_TRUE(runUntil([&] { return server_.requestCount() == before + 1; }));
            server_.releaseReplies();
            ASSERT_TRUE(waitForReplies());
            // fill only sets texts and taps the screen, so the last recorded request is the
            // submit.
            EXPECT_EQ(server_.requests().back().form, c.form);
            // Every reply shows its message, whatever its state.
            const std::size_t at = c.reply.find(R"("MSG":")");
            ASSERT_NE(at, std::string::npos);
            // Seven is the length of the "MSG":" marker, so start is the message's first character
            // and the next quote ends it; for {"MSG":"ok"} the result is ok.
            const std::size_t start = at + 7;
            EXPECT_EQ(hudText(), c.reply.substr(start, c.reply.find('"', start) - start));
        }
        EXPECT_FALSE(spinnerShown(*step->view()));
        EXPECT_EQ(state.token(), c.token);
        EXPECT_EQ(state.phoneNumber(), c.phone);
        EXPECT_EQ(savedAccounts(), c.savedAfter);
        // After a success the login screen comes between 1.49 and 1.99 s after the reply; a
        // refused or locally stopped attempt never leaves the code step.
        environment_.advance(1.49);
        EXPECT_EQ(navigation_->topViewController(), step);
        environment_.advance(0.5);
        EXPECT_EQ(std::dynamic_pointer_cast<LoginViewController>(navigation_->topViewController()) != nullptr,
                  c.login);
        navigation_->popToRootViewController(false);
        environment_.advance(60);
    }
}

// The view is placed at its rest position, then each listed field in turn takes focus and the
// view's top is read after the 0.3 s move. On a 480-point display the top depends on flow, field
// and system; on the 568-point display the phone change keeps it at 64 for every field.
TEST_F(CodeStepTest, TheViewMovesForTheKeyboardExceptOnA640By1136Display) {
    struct Case {
        const char* what;
        double screenHeight;  // points, at scale 2
        const char* system;
        int flow;
        std::vector<std::pair<const char*, double>> moves;  // field, then the view's top
    };
    // Moves follow one another without a reset. In registration on system 8.4, focusing the code
    // field first leaves the view at 64, but once the password has lifted it to −20, focusing the
    // code again keeps it there.
    const std::vector<Case> cases = {
        {"640 x 960, phone change",
         480,
         "8.4",
         3,
         {{"code", -20}, {"password", -34}, {"confirmation", -34}, {"new", 64}}},
        {"640 x 960, old system, phone change",
         480,
         "6.1",
         3,
         {{"code", -34}, {"password", -64}, {"confirmation", -132}, {"new", 0}}},
        // The code field and, from system 7 on, the confirmation move nothing in flows 0 to 2.
        {"640 x 960, registration",
         480,
         "8.4",
         0,
         {{"code", 64}, {"password", -20}, {"confirmation", -20}, {"code", -20}}},
        {"640 x 960, old system, registration",
         480,
         "6.1",
         0,
         {{"code", 0}, {"password", -34}, {"confirmation", -34}}},
        {"640 x 1136", 568, "8.4", 3, {{"code", 64}, {"password", 64}, {"confirmation", 64}, {"new", 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DeviceInfo& device = platform::AppEnvironment::current().device();
        device.screenHeight = c.screenHeight;
        device.systemVersion = c.system;
        auto step = open(c.flow);
        const double rest = CodeStepKeyboardLift::restPosition();
        // The rest position is 0 on system 6.1 and 64 on 8.4.
        EXPECT_EQ(rest, std::string(c.system) == "6.1" ? 0 : 64);
        // The view is put at rest first, so each move is measured from a known top.
        step->view()->setFrame(platform::Rect(0, rest, 320, step->view()->frame().height()));
        const std::map<std::string, platform::TextField*> fields = {
            {"new", step->phoneNumTextField().get()},
            {"code", step->checkCodeTextField().get()},
            {"password", step->passwordTextField().get()},
            {"confirmation", step->rePasswordTextField().get()}};
        for (const auto& [field, top] : c.moves) {
            SCOPED_TRACE(field);
            ASSERT_TRUE(fields.at(field)->becomeFirstResponder());
            environment_.advance(0.3);
            EXPECT_EQ(step->view()->frame().minY(), top);
        }
        // A tap beside the fields puts the keyboard away and the view back.
        step->hideKeyboard();
        environment_.advance(0.3);
        EXPECT_EQ(step->view()->frame().minY(), rest);
        navigation_->popToRootViewController(false);
        environment_.advance(60);
    }
}

// The phone change tags its new-number, password and confirmation fields 1 to 3. Return moves
// focus from the new number to the code and from the password to the confirmation, and from the
// confirmation it submits once.
TEST_F(CodeStepTest, TheReturnKeyGoesFromTheNewNumberToTheCodeAndSubmitsFromTheConfirmation) {
    server_.reply(kAccountPath, json(R"({"STATE":1,"MSG":"验证码错误"})"));
    // Logging in gives the phone change its OLDPHONE.
    logIn();
    auto step = open(3);
    EXPECT_EQ(step->phoneNumTextField()->tag(), 1);
    EXPECT_EQ(step->passwordTextField()->tag(), 2);
    EXPECT_EQ(step->rePasswordTextField()->tag(), 3);
    EXPECT_TRUE(step->passwordTextField()->isSecureTextEntry());
    EXPECT_TRUE(step->rePasswordTextField()->isSecureTextEntry());
    ASSERT_TRUE(step->phoneNumTextField()->isFirstResponder());
    ASSERT_TRUE(driver_->type(*step->phoneNumTextField(), "13600000006"));
    ASSERT_TRUE(driver_->pressReturn());
    EXPECT_TRUE(step->checkCodeTextField()->isFirstResponder());
    ASSERT_TRUE(driver_->type(*step->checkCodeTextField(), "1234"));
    // The password is typed straight into its field; no return is pressed from the code field.
    ASSERT_TRUE(driver_->type(*step->passwordTextField(), "abcdef"));
    ASSERT_TRUE(driver_->pressReturn());
    EXPECT_TRUE(step->rePasswordTextField()->isFirstResponder());
    ASSERT_TRUE(driver_->type(*step->rePasswordTextField(), "abcdef"));
    ASSERT_TRUE(driver_->pressReturn());
    ASSERT_TRUE(waitForSent("KVR2109"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(hudText(), "验证码错误");
    EXPECT_EQ(sentTo(kAccountPath, "KVR2109").size(), 1u);
}

// A running countdown keeps a popped screen alive until the count ends. After 30 s the title shows
// 29 seconds left, counted from 59 at the start; once the 59th second passes and the loop drains,
// the screen is released.
TEST_F(CodeStepTest, AScreenLeftMidCountTicksOutThenGoes) {
    std::weak_ptr<RegisterTwoStepViewController> left;
    {
        auto step = open(0);
        // The weak pointer observes the screen's lifetime without holding it.
        left = step;
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
    environment_.advance(30);
    ASSERT_FALSE(left.expired());
    EXPECT_EQ(left.lock()->getCheckCodeBtn()->currentTitle(), "29秒后重新获取");
    environment_.advance(29);
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(left.expired());
}

// Captures every log line through a password change that sends the saved password, the new
// password and a code, and requires that none of the three appears in any line.
TEST_F(CodeStepTest, NoPasswordOrCodeReachesTheLog) {
    platform::LogCapture log;
    logIn();
    storeAccounts({{"13800000001", "kept-secret"}});
    server_.reply(kAccountPath, json(R"({"STATE":0,"MSG":"修改成功"})"));
    auto step = open(1);
    fill(*step, {"", "864209", "fresh-secret", "fresh-secret", false});
    ASSERT_TRUE(driver_->tap(*step->registerBtn()));
    ASSERT_TRUE(waitForSent("KVR2105"));
    ASSERT_TRUE(waitForReplies());
    environment_.advance(2);
    for (const std::string& line : log.lines()) {
        for (const char* secret : {"kept-secret", "fresh-secret", "864209"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // displayedText is what the secure field shows on screen, which must not contain the typed
    // password.
    EXPECT_FALSE(step->passwordTextField()->displayedText().find("fresh") != std::string::npos);
}

}  // namespace
}  // namespace marlevo::accounttest
