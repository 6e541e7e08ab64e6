// A person's account against the demo server, as a console script: registers a number with the SMS
// code, logs in keeping the account and logging in automatically, picks the account from the
// drop-down, resets the forgotten password, changes it while logged in, moves the account to a new
// number and forgets it from the drop-down. The server issues one fixed code, as a scripted
// session needs.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

demo::ServerOptions accountSessionServer() {
    demo::ServerOptions options = DemoSession::inMemory();
    options.smsCode = "246810";
    return options;
}

TEST(AccountSessionTest, RegisterLogInResetChangeAndMoveAnAccount) {
    DemoSession session(accountSessionServer());
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "open LoginViewController\n"
        "expect Marlevo\n"
        // Registration.
        "tap 注册\n"
        "expect 新用户注册\n"
        "type 输入手机号码 13600000011\n"
        "tap 获取验证码\n"
        "expect [59秒后重新获取 (disabled)]\n"
        "type 输入验证码 246810\n"
        "type \"密      码\" secret1\n"
        "type 确认密码 secret1\n"
        // The keyboard covers the button: a tap beside the fields puts it away.
        "tap RegisterTwoStepViewController at 160 80\n"
        "tap 立即注册\n"
        "expect 请阅读并同意《Marlevo服务条款\n"
        "wait 2\n"
        "tap fxk\n"
        "tap 立即注册\n"
        "wait 2\n"
        "expect == SwipeBackNavigationController > LoginViewController ==\n"
        // Log in keeping the account, and automatically at launch.
        "type 手机号码 13600000011\n"
        "type 密码 secret1\n"
        "tap 自动登录\n"
        "expect [记住密码 (disabled)]\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        // The saved account in the drop-down.
        "open LoginViewController\n"
        "clear 13600000011\n"
        "type 手机号码 1360\n"
        "expect 13600000011\n"
        "row 0\n"
        "type 密码 secret1\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        // A forgotten password.
        "open LoginViewController\n"
        "tap 忘记密码?\n"
        "expect 密码找回\n"
        "type 输入手机号码 13600000011\n"
        "tap 获取验证码\n"
        "expect [59秒后重新获取 (disabled)]\n"
        "type 输入验证码 246810\n"
        "type 新密码 secret2\n"
        "type 确认密码 secret2\n"
        "tap 确认\n"
        "wait 2\n"
        "expect == SwipeBackNavigationController > LoginViewController ==\n"
        "type 密码 secret2\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        // Logged in: a new password, without typing the old one.
        "open RegisterOneStepViewController 1\n"
        "expect 密码重置\n"
        "expect 13600000011\n"
        "tap 获取验证码\n"
        "expect [59秒后重新获取 (disabled)]\n"
        "type 输入验证码 246810\n"
        "type 新密码 secret3\n"
        "type 确认新密码 secret3\n"
        "tap 确认\n"
        "wait 2\n"
        "expect == SwipeBackNavigationController > LoginViewController ==\n"
        "type 密码 secret3\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        // A new number.
        "open RegisterOneStepViewController 3\n"
        "expect 变更手机号码\n"
        "type 输入密码 secret3\n"
        "tap 下一步\n"
        "wait 1\n"
        "expect [获取验证码]\n"
        "type 输入新手机号码 13600000022\n"
        "tap 获取验证码\n"
        "expect [59秒后重新获取 (disabled)]\n"
        "type 输入验证码 246810\n"
        "type \"密       码\" secret3\n"
        "type 确认密码 secret3\n"
        "tap RegisterTwoStepViewController at 160 80\n"
        "tap 确认\n"
        "wait 2\n"
        "expect == SwipeBackNavigationController > LoginViewController ==\n"
        "expect 13600000022\n"
        // Forgotten from the drop-down.
        "clear 13600000022\n"
        "type 手机号码 1360\n"
        "tap account_del in row 0 0\n"
        "screen\n"
        "quit\n",
        "account.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    // Passwords typed show as dots only.
    for (const char* secret : {"secret1", "secret2", "secret3"}) {
        EXPECT_EQ(outcome.out.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace marlevo::console
