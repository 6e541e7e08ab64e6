// The login screen: what it fills in from the saved accounts, its boxes, the drop-down of saved
// accounts, the login request and what each reply ends in, and how it leaves.

#include "src/UI/User/LoginViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/UI/User/AutoSpreadTableView.h"
#include "src/UI/User/AutoSpreadTableViewCell.h"
#include "src/UI/User/RegisterOneStepViewController.h"
#include "tests/UI/User/AccountScreenTest.h"
#include "tests/support/PngPixels.h"

namespace marlevo::accounttest {
namespace {

using platform::Value;
using testsupport::FixtureReply;

class LoginScreenTest : public AccountScreenTest {
protected:
    // Presents the screen as a login gate does: the root of its own navigation controller, modally.
    std::shared_ptr<LoginViewController> present() {
        // The screen becomes the root of its own navigation controller, presented from whatever is
        // on top. navigation_ is left alone, which is why its swipe-back stays on in the
        // presented-screen test.
        auto login = platform::ViewController::make<LoginViewController>();
        navigation_->topViewController()->presentViewController(
            platform::NavigationController::withRoot(login), false);
        environment_.loop().runUntilIdle();
        return login;
    }
    void typeInto(platform::TextField& field, const std::string& text) {
        ASSERT_TRUE(driver_->type(field, text)) << driver_->lastError();
    }
    // The old text is cleared by setText, outside the driver. Only the typed text goes through the
    // typing path that the screen reacts to.
    void replaceAccount(LoginViewController& login, const std::string& text) {
        login.loginAccountTextField()->setText("");
        typeInto(*login.loginAccountTextField(), text);
    }
    // The password first: typing a saved account opens the drop-down over the password field.
    void fill(LoginViewController& login, const std::string& account, const std::string& password) {
        typeInto(*login.loginPasswordTextField(), password);
        replaceAccount(login, account);
    }
    // Gives "" when the view has no image, so an unset box compares as a plain string.
    static std::string boxImage(const platform::ImageView& view) {
        return view.image() ? view.image()->name() : "";
    }
    static void tapBack(LoginViewController& login) {
        // The back control is the custom view of the left bar item. A plain item fails the ASSERT.
        const auto item = login.navigationItem().leftBarButtonItem();
        ASSERT_TRUE(item && item->customView);
        item->tap();
    }
};

TEST_F(LoginScreenTest, BuildsItsControlsAndAutoLoginTicksAndLocksTheSaveBox) {
    auto login = present();
    EXPECT_EQ(login->title(), "Marlevo");
    EXPECT_TRUE(login->loginPasswordTextField()->isSecureTextEntry());
    EXPECT_EQ(login->loginPasswordTextField()->tag(), 1);
    EXPECT_EQ(login->loginAccountTextField()->background()->name(), "intPutBg");
    EXPECT_EQ(login->loginAccountTextField()->leftView()->frame().size, platform::Size(8, 1));
    EXPECT_EQ(login->loginAccountTextField()->leftViewMode(), platform::TextFieldViewMode::Always);
    EXPECT_EQ(login->loginBtn()->backgroundImageForState(platform::ControlStateNormal)->name(),
              "blue_button");
    const auto right = login->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(right && right->customView);
    EXPECT_EQ(right->customView->frame().size, platform::Size(50, 44));
    EXPECT_EQ(std::static_pointer_cast<platform::Button>(right->customView)->currentTitle(), "注册");
    // The tick images lie over the centre of their boxes.
    EXPECT_EQ(login->saveBtnImageView()->center(), platform::Point(login->saveAccountBtn()->bounds().midX(),
                                                                   login->saveAccountBtn()->bounds().midY()));
    EXPECT_FALSE(login->autoLoginBtn()->isSelected());
    EXPECT_EQ(boxImage(*login->autoBtnImageView()), "fxk");

    // Ticking automatic login also ticks the save box and disables it.
    ASSERT_TRUE(driver_->tap(*login->autoLoginBtn()));
    EXPECT_TRUE(login->autoLoginBtn()->isSelected());
    EXPECT_TRUE(login->saveAccountBtn()->isSelected());
    EXPECT_FALSE(login->saveAccountBtn()->isEnabled());
    EXPECT_EQ(boxImage(*login->saveBtnImageView()), "fxk_choose");
    EXPECT_EQ(boxImage(*login->autoBtnImageView()), "fxk_choose");
    // The save box's caption cannot clear it either.
    (void)driver_->tapText("记住密码");
    EXPECT_TRUE(login->saveAccountBtn()->isSelected());

    // Clearing automatic login leaves the save box ticked but enabled again, so its caption can
    // now clear it.
    ASSERT_TRUE(driver_->tap(*login->autoLoginBtn()));
    EXPECT_FALSE(login->autoLoginBtn()->isSelected());
    EXPECT_TRUE(login->saveAccountBtn()->isSelected());
    EXPECT_TRUE(login->saveAccountBtn()->isEnabled());
    EXPECT_EQ(boxImage(*login->autoBtnImageView()), "fxk");
    ASSERT_TRUE(driver_->tapText("记住密码"));
    EXPECT_FALSE(login->saveAccountBtn()->isSelected());
    EXPECT_EQ(boxImage(*login->saveBtnImageView()), "fxk");
}

TEST_F(LoginScreenTest, EachAppearanceFillsTheLastSavedAccountNeverItsPassword) {
    struct Case {
        Accounts saved;
        std::string account;
        bool saveTicked;
        bool passwordFocused;
    };
    // With no saved accounts the account field gets focus and the box stays clear. Otherwise the
    // last entry fills in, here "13700000003" out of three, the box is ticked and the password
    // field gets focus.
    const std::vector<Case> cases = {
        {{}, "", false, false},
        {{{"13800000001", "pw-1"}}, "13800000001", true, true},
        {{{"13800000001", "pw-1"}, {"13900000002", "pw-2"}, {"13700000003", "pw-3"}},
         "13700000003",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.size());
        // The item is deleted before each case, so an empty case does not read the previous case's
        // list.
        SaveDataInKeychain::deleteItem(kItem);
        if (!c.saved.empty()) {
            storeAccounts(c.saved);
        }
        auto login = present();
        EXPECT_EQ(login->loginAccountTextField()->text(), c.account);
        EXPECT_EQ(login->oldLoginAccount(), c.account);
        EXPECT_EQ(login->loginPasswordTextField()->text(), "");
        EXPECT_EQ(login->saveAccountBtn()->isSelected(), c.saveTicked);
        EXPECT_EQ(login->loginPasswordTextField()->isFirstResponder(), c.passwordFocused);
        EXPECT_EQ(login->loginAccountTextField()->isFirstResponder(), !c.passwordFocused);
        // Dismissed so that the next case presents again from the same top screen.
        login->navigationController()->dismissViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(LoginScreenTest, TypingJudgesTheSaveBoxOnTheTextTheChangeMakes) {
    storeAccounts({{"13800000001", "pw-1"}});
    auto login = present();
    platform::TextField& account = *login->loginAccountTextField();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool saveTicked;
    };
    // The account is "13800000001". Deleting a digit leaves "1380000000", which is not saved, so
    // the box clears; typing "1" again ticks it back. An emptied field ends ticked, and with
    // automatic login on, any number keeps it ticked.
    const std::vector<Step> steps = {
        {"a saved account, filled in", [] {}, true},
        // Judged on the text before the deletion, the box would stay ticked.
        {"one digit deleted", [&] { account.deleteBackward(); }, false},
        {"the digit typed again", [&] { account.typeText("1"); }, true},
        {"another number", [&] { replaceAccount(*login, "139"); }, false},
        {"cleared",
         [&] {
             // Replacing the whole range clears the field through the text-change path that the
             // screen judges, unlike setText.
             account.replaceText({0, account.textLength()}, "");
         },
         true},
        {"auto-login on, another number",
         [&] {
             ASSERT_TRUE(driver_->tap(*login->autoLoginBtn()));
             replaceAccount(*login, "137");
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(login->saveAccountBtn()->isSelected(), step.saveTicked);
    }
}

// An account is offered when it begins with the text, in saved order. Each row is 40 tall and the
// height stops at 120, so one match gives 40 while five or six give 120.
TEST_F(LoginScreenTest, TheDropDownOffersSavedAccountsThatBeginWithTheText) {
    storeAccounts({{"13800000001", "a"},
                   {"13900000002", "b"},
                   {"13800000003", "c"},
                   {"13800000004", "d"},
                   {"13800000005", "e"},
                   {"13800000006", "f"}});
    auto login = present();
    auto table = login->autoTableView();
    // Under the account field, as wide, starting hidden.
    EXPECT_EQ(table->frame().minY(), login->loginAccountTextField()->frame().maxY());
    EXPECT_EQ(table->frame().width(), login->loginAccountTextField()->frame().width());
    EXPECT_TRUE(table->isHidden());
    struct Case {
        std::string text;
        std::vector<std::string> offered;  // none: hidden
        double height;
    };
    const std::vector<Case> cases = {
        {"139", {"13900000002"}, 40},
        {"1380000000", {"13800000001", "13800000003", "13800000004", "13800000005", "13800000006"}, 120},
        {"13",
         {"13800000001", "13900000002", "13800000003", "13800000004", "13800000005", "13800000006"},
         120},
        {"138000000012", {}, 0},  // longer than every account
        {"3800", {}, 0},          // only inside an account
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        replaceAccount(*login, "");
        if (!c.text.empty()) {
            typeInto(*login->loginAccountTextField(), c.text);
        } else {
            // Typing "1" and deleting it reaches "" through the typing path, which an empty
            // typeInto would not exercise.
            typeInto(*login->loginAccountTextField(), "1");
            login->loginAccountTextField()->deleteBackward();
        }
        EXPECT_EQ(table->isHidden(), c.offered.empty());
        if (!c.offered.empty()) {
            EXPECT_EQ(table->suggestionOptions(), c.offered);
            EXPECT_EQ(table->frame().height(), c.height);
            EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(c.offered.size()));
        }
    }
}

TEST_F(LoginScreenTest, TheOpenDropDownCoversWhatLiesUnderIt) {
    storeAccounts({{"13800000001", "a"},
                   {"13800000002", "b"},
                   {"13900000003", "c"},
                   {"13900000004", "d"},
                   {"13900000005", "e"}});
    auto login = present();
    auto table = login->autoTableView();
    // Page grey is the colour expected where nothing is drawn. Every countUnlike below allows a
    // difference of 6 in each channel.
    const testsupport::Rgba pageGrey{0xf3, 0xf3, 0xf3, 255};
    auto render = [&](const std::string& name) {
        window_->layoutIfNeeded();
        auto file = environment_.home() / name;
        EXPECT_TRUE(platform::Renderer::renderToPng(*window_, file));
        return file;
    };
    // What lies under the drop-down's rows, in the window.
    std::vector<std::pair<std::string, platform::Rect>> controls = {
        {"password", login->loginPasswordTextField()->frameInWindow()},
        {"save box", login->saveAccountBtn()->frameInWindow()},
        {"auto box", login->autoLoginBtn()->frameInWindow()},
        {"login", login->loginBtn()->frameInWindow()},
    };
    // The captions are found by their text, so a renamed caption fails with its own name.
    for (const char* caption : {"记住密码", "自动登录", "忘记密码?"}) {
        const platform::View* view = driver_->findByText(caption);
        ASSERT_NE(view, nullptr) << caption;
        controls.emplace_back(caption, view->frameInWindow());
    }
    struct Case {
        const char* text;
        double height;  // 40 a row
    };
    // One row ends inside the password field, two inside the row of boxes, three at the button.
    for (const Case& c : {Case{"13800000001", 40}, Case{"138", 80}, Case{"139", 120}}) {
        SCOPED_TRACE(c.text);
        replaceAccount(*login, c.text);
        ASSERT_FALSE(table->isHidden());
        ASSERT_EQ(table->frame().height(), c.height);
        const platform::Rect rows = table->frameInWindow();
        const testsupport::PngPixels pixels(render("drop-down.png"));
        ASSERT_TRUE(pixels.ok());
        // The rows are white between the account and its delete button, nothing showing through.
        EXPECT_EQ(
            pixels.countUnlike(platform::Rect(rows.minX() + 150, rows.minY() + 1, 80, rows.height() - 2),
                               testsupport::kWhite, 6),
            0);
        // A control the rows end part-way through shows nothing of itself below them.
        for (const auto& [name, frame] : controls) {
            // A control that straddles the rows' bottom edge must show only page grey in the part
            // below them. A control wholly below the rows must still draw something.
            if (frame.minY() < rows.maxY() && rows.maxY() < frame.maxY()) {
                const platform::Rect below(frame.minX(), rows.maxY(), frame.width(),
                                           frame.maxY() - rows.maxY());
                EXPECT_EQ(pixels.countUnlike(below, pageGrey, 6), 0) << name << " below the rows";
            } else if (frame.minY() >= rows.maxY()) {
                EXPECT_GT(pixels.countUnlike(frame, pageGrey, 6), 0) << name << " is drawn";
            }
        }
    }

    // Once closed, the password field shows whole again.
    table->tapRow({0, 0});
    ASSERT_TRUE(table->isHidden());
    const testsupport::PngPixels closed(render("closed.png"));
    const platform::Rect password = login->loginPasswordTextField()->frameInWindow();
    EXPECT_GT(
        closed.countUnlike(
            platform::Rect(password.minX() + 2, password.minY() + 28, password.width() - 4, 10), pageGrey, 6),
        1000);
}

TEST_F(LoginScreenTest, ChoosingAnOfferedAccountFillsItAndMovesItLast) {
    storeAccounts({{"13800000001", "a"}, {"13900000002", "b"}, {"13800000003", "c"}});
    auto login = present();
    auto table = login->autoTableView();
    // "138" matches two of the three accounts, giving 2 × 40 = 80.
    replaceAccount(*login, "138");
    EXPECT_EQ(table->suggestionOptions(), (std::vector<std::string>{"13800000001", "13800000003"}));
    EXPECT_EQ(table->frame().height(), 80);
    // The save box is cleared first, so only the choice itself can tick it again.
    ASSERT_TRUE(driver_->tap(*login->saveAccountBtn()));  // cleared, to be ticked by the choice
    table->tapRow({0, 0});
    EXPECT_EQ(login->loginAccountTextField()->text(), "13800000001");
    EXPECT_TRUE(login->saveAccountBtn()->isSelected());
    EXPECT_TRUE(table->isHidden());
    EXPECT_EQ(login->loginPasswordTextField()->text(), "");
    // The chosen entry moves to the end with its password unchanged. The password field stays
    // empty.
    EXPECT_EQ(savedAccounts(), (Accounts{{"13900000002", "b"}, {"13800000003", "c"}, {"13800000001", "a"}}));

    // The account filled in on appearance stays where it is.
    replaceAccount(*login, "138");
    // The offers follow the new saved order. After choosing "13800000003", the list is the same as
    // before, so it stays in second place.
    EXPECT_EQ(table->suggestionOptions(), (std::vector<std::string>{"13800000003", "13800000001"}));
    table->tapRow({0, 0});
    EXPECT_EQ(login->loginAccountTextField()->text(), "13800000003");
    EXPECT_EQ(savedAccounts(), (Accounts{{"13900000002", "b"}, {"13800000003", "c"}, {"13800000001", "a"}}));
}

TEST_F(LoginScreenTest, DeletingTheOnlyOfferedRowForgetsItsAccount) {
    storeAccounts({{"13800000001", "a"}, {"13900000002", "b"}});
    auto login = present();
    auto table = login->autoTableView();
    replaceAccount(*login, "139");
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<AutoSpreadTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accountLabel()->text(), "13900000002");
    EXPECT_EQ(cell->delAccountButton()->tag(), 0);
    ASSERT_TRUE(driver_->tap(*cell->delAccountButton())) << driver_->lastError();
    // Deleting the only offered row sets the height to 0 but does not hide the table. The account
    // is removed from both the data source and the keychain.
    EXPECT_EQ(table->frame().height(), 0);
    EXPECT_FALSE(table->isHidden());
    EXPECT_TRUE(table->suggestionOptions().empty());
    EXPECT_EQ(table->dataSourceOfTableArr(), (std::vector<std::string>{"13800000001"}));
    EXPECT_EQ(savedAccounts(), (Accounts{{"13800000001", "a"}}));
}

TEST_F(LoginScreenTest, AnEmptyPasswordIsNotSent) {
    auto login = present();
    typeInto(*login->loginAccountTextField(), "13800000001");
    ASSERT_TRUE(driver_->tap(*login->loginBtn()));
    // Nothing is sent: a message shows and focus moves to the password field.
    EXPECT_EQ(hudText(), "密码不能为空");
    EXPECT_TRUE(login->loginPasswordTextField()->isFirstResponder());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LoginScreenTest, LoginOutcomes) {
    struct Case {
        const char* what;
        FixtureReply reply;
        bool autoLogin;
        bool save;
        bool loggedIn;
        const char* hud;  // "" for none
        Accounts saved;
    };
    // Each case starts from this list, which puts "13900000000" in the account field on appearance
    // until fill replaces it.
    const Accounts before = {{"13800000001", "first"}, {"13900000000", "old"}};
    // A STATE of "0" as a string counts the same as 0. A logged-in account that is saved moves to
    // the end with the new password, and one that is not saved is removed. A reply with no TOKEN
    // is not a login, and its MSG is shown.
    const std::vector<Case> cases = {
        {"logged in, saved, automatic",
         json(R"({"STATE":0,"TOKEN":"tok-9"})"),
         true,
         true,
         true,
         "",
         {{"13900000000", "old"}, {"13800000001", "secret"}}},
        {"logged in, saved",
         json(R"({"STATE":"0","TOKEN":"tok-9"})"),
         false,
         true,
         true,
         "",
         {{"13900000000", "old"}, {"13800000001", "secret"}}},
        {"logged in, not saved",
         json(R"({"STATE":0,"TOKEN":"tok-9"})"),
         false,
         false,
         true,
         "",
         {{"13900000000", "old"}}},
        {"no token is no login", json(R"({"STATE":0,"MSG":"稍后再试"})"), true, true, false, "稍后再试",
         before},
        {"wrong password", json(R"({"STATE":2,"MSG":"密码错误"})"), true, true, false, "密码错误", before},
        {"failed", FixtureReply(500, "text/html", ""), true, true, false, "", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        // Each case logs out, clears the automatic-login flag and restores the list, so no case
        // inherits state from the one before.
        state.userLoginOut();
        platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", false);
        storeAccounts(before);
        server_.reply(kAccountPath, "KVR2102", c.reply);
        auto login = present();
        fill(*login, "13800000001", "secret");
        if (c.autoLogin) {
            ASSERT_TRUE(driver_->tap(*login->autoLoginBtn()));
        }
        // The box is tapped only when its state differs from the case. With automatic login on,
        // the box is already ticked and disabled.
        if (login->saveAccountBtn()->isSelected() != c.save) {
            ASSERT_TRUE(driver_->tap(*login->saveAccountBtn()));
        }
        // The fixture server keeps requests from earlier cases, so the wait counts one more than
        // were sent before this case.
        const std::size_t sentBefore = sentTo(kAccountPath, "KVR2102").size();
        // Held, so that the spinner is seen before the reply ends it.
        server_.holdReplies();
        ASSERT_TRUE(driver_->tap(*login->loginBtn()));
        EXPECT_TRUE(spinnerShown(*login->view()));
        EXPECT_EQ(platform::ProgressHUD::HUDForView(*login->view())->labelText(), "登录中...");
        ASSERT_TRUE(waitForSent("KVR2102", sentBefore + 1));
        server_.releaseReplies();
        EXPECT_EQ(lastForm("KVR2102"), (std::map<std::string, std::string>{{"ADAPTER", "KVR2102"},
                                                                           {"PASSWORD", "secret"},
                                                                           {"PHONE", "13800000001"},
                                                                           {"SIGNATURE", "sig-1"}}));
        ASSERT_TRUE(runUntil([&] { return !spinnerShown(*login->view()); }));
        ASSERT_TRUE(waitForReplies());
        // A case with "" does not check the HUD at all, so the failed request may or may not show
        // a message.
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_EQ(state.token(), c.loggedIn ? std::optional<std::string>("tok-9") : std::nullopt);
        EXPECT_EQ(state.phoneNumber(), c.loggedIn ? std::optional<std::string>("13800000001") : std::nullopt);
        // The flag is set only when the login succeeds with automatic login ticked.
        EXPECT_EQ(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"),
                  c.loggedIn && c.autoLogin);
        EXPECT_EQ(savedAccounts(), c.saved);
        // A presented screen leaves 0.3 s after a login, and stays otherwise.
        environment_.advance(0.29);
        EXPECT_TRUE(login->presentingViewController());
        environment_.advance(1);
        EXPECT_EQ(login->presentingViewController() == nullptr, c.loggedIn);
        if (!c.loggedIn) {
            // A screen that stays is dismissed, and the clock moves on, before the next case
            // presents another.
            login->navigationController()->dismissViewController(false);
            environment_.advance(2);
        }
    }
}

TEST_F(LoginScreenTest, TwoLoginsLeaveOneEntryWithTheLastPassword) {
    storeAccounts({{"13800000001", "first"}, {"13900000000", "old"}});
    server_.reply(kAccountPath, "KVR2102", json(R"({"STATE":0,"TOKEN":"tok-9"})"));
    for (const char* password : {"second", "third"}) {
        auto login = present();
        fill(*login, "13800000001", password);
        ASSERT_TRUE(driver_->tap(*login->loginBtn()));
        // Each login adds one request, so the first waits for 1 and the second for 2.
        ASSERT_TRUE(waitForSent("KVR2102", password == std::string("second") ? 1 : 2));
        ASSERT_TRUE(waitForReplies());
        environment_.advance(1);
    }
    // Two logins leave a single entry for the account, at the end of the list, carrying the last
    // password.
    EXPECT_EQ(savedAccounts(), (Accounts{{"13900000000", "old"}, {"13800000001", "third"}}));
}

TEST_F(LoginScreenTest, NothingSentWhenTheNetworkIsDownAndTheSpinnerGoes) {
    auto login = present();
    typeInto(*login->loginAccountTextField(), "13800000001");
    typeInto(*login->loginPasswordTextField(), "secret");
    setReachable(false);
    // The loop runs so the screen sees the status change before the tap.
    environment_.loop().runUntilIdle();
    ASSERT_TRUE(driver_->tap(*login->loginBtn()));
    environment_.advance(1);
    EXPECT_FALSE(spinnerShown(*login->view()));
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().token());
}

TEST_F(LoginScreenTest, AListTheKeychainCouldNotReadIsShownEmptyAndNeverWrittenBack) {
    storeAccounts({{"13800000001", "first"}});
    // With reads locked, the screen starts with no saved accounts, so the save box is clear and
    // one tap ticks it.
    platform::Keychain::standard().setReadsLocked(true);
    server_.reply(kAccountPath, "KVR2102", json(R"({"STATE":0,"TOKEN":"tok-9"})"));
    auto login = present();
    EXPECT_EQ(login->loginAccountTextField()->text(), "");
    EXPECT_TRUE(login->accountInfoArr().empty());
    typeInto(*login->loginAccountTextField(), "13900000002");
    typeInto(*login->loginPasswordTextField(), "secret");
    ASSERT_TRUE(driver_->tap(*login->saveAccountBtn()));
    ASSERT_TRUE(login->saveAccountBtn()->isSelected());
    ASSERT_TRUE(driver_->tap(*login->loginBtn()));
    ASSERT_TRUE(waitForSent("KVR2102"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().token(), "tok-9");
    platform::Keychain::standard().setReadsLocked(false);
    // Reads are unlocked before checking. The keychain still holds only the original entry, so the
    // successful login's account was never written.
    EXPECT_EQ(savedAccounts(), (Accounts{{"13800000001", "first"}}));
}

TEST_F(LoginScreenTest, LeavingAPushedScreen) {
    server_.reply(kAccountPath, "KVR2102", json(R"({"STATE":0,"TOKEN":"tok-9"})"));
    platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    // Pushed on a tab's swipe-back navigation: the swipe goes off for good.
    auto first = pushed(platform::ViewController::make<LoginViewController>());
    EXPECT_FALSE(navigation_->isSwipeBackEnabled());
    typeInto(*first->loginAccountTextField(), "13800000001");
    typeInto(*first->loginPasswordTextField(), "secret");
    ASSERT_TRUE(driver_->tap(*first->loginBtn()));
    ASSERT_TRUE(waitForReplies());
    // A pushed screen leaves after the same delay as a presented one, but by popping back to the
    // root.
    environment_.advance(0.29);
    EXPECT_EQ(navigation_->topViewController(), first);
    environment_.advance(0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);

    // Back out of one while logged in: logged out, automatic login off, back at the root.
    auto second = pushed(platform::ViewController::make<LoginViewController>());
    tapBack(*second);
    environment_.advance(1);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().token());
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().phoneNumber());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
}

TEST_F(LoginScreenTest, BackFromAPresentedScreenOnlyDismisses) {
    logIn("tok-1");
    platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    auto login = present();
    // The presented screen sits on its own navigation controller, so navigation_ keeps its
    // swipe-back.
    EXPECT_TRUE(navigation_->isSwipeBackEnabled());
    tapBack(*login);
    environment_.advance(1);
    EXPECT_FALSE(login->presentingViewController());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().token(), "tok-1");
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LoginScreenTest, RegisterAndForgottenPasswordOpenTheirFlows) {
    auto login = pushed(platform::ViewController::make<LoginViewController>());
    // The right bar item opens flow 0, and the forgotten-password button opens flow 2. Both are
    // pushed on the same navigation.
    login->navigationItem().rightBarButtonItem()->tap();
    environment_.advance(1);
    auto step = std::dynamic_pointer_cast<RegisterOneStepViewController>(navigation_->topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->typeOfView(), 0);
    navigation_->popViewController(false);
    environment_.advance(1);
    ASSERT_TRUE(driver_->tap(*login->fogetPasswordBtn()));
    environment_.advance(1);
    step = std::dynamic_pointer_cast<RegisterOneStepViewController>(navigation_->topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->typeOfView(), 2);
}

}  // namespace
}  // namespace marlevo::accounttest
