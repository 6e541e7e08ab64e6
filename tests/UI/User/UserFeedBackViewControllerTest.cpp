/*
 * Drives UserFeedBackViewController against the fixture server at kAccountPath: KVR7101 fetches
 * the conversation, KVR2108 fetches the user's information with TOKEN, and KVR7102 sends a
 * message. The fixture's standing replies give an empty conversation and a refused information
 * request. open() pushes the screen and waits until its first conversation fetch and every reply
 * are done. shownRows renders the chat as its rows show it, send types and taps send, and writePng
 * with pick puts a PNG file through the image picker into the chat. The tests cover when fetches
 * happen, how records are shown and named, what a sent message carries, what each failure takes
 * away and gives back, how long the screen lives after leaving, and picked photos.
 */
#include "src/UI/User/UserFeedBackViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ChatBubbleCell.h"
#include "platform/ui/ChatInputBar.h"
#include "platform/ui/ChatView.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/TextField.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestImages.h"

namespace marlevo {
namespace {

using testsupport::FixtureReply;

// Newest record first, as the server sends it; the screen shows them reversed. TYPE "1" rows come
// in under 小马, TYPE "0" rows go out, and the last record has no TIME.
constexpr char kFeedbackConversation[] =
    R"({"STATE": 0, "DATAS": [)"
    R"({"CONTENT": "可以在我的收藏里找到。", "TYPE": "1", "TIME": "2026/12/15 09:00:05"},)"
    R"({"CONTENT": "收藏的文章在哪里看？", "TYPE": "0", "TIME": "2026/12/15 09:00:00"},)"
    R"({"CONTENT": "您好，有什么可以帮您？", "TYPE": "1"}]})";

class UserFeedBackTest : public testsupport::ClientFixture {
protected:
    UserFeedBackTest() {
        server_.reply(kAccountPath, "KVR7101", json(R"({"STATE": 0, "DATAS": []})"));
        // Information is refused unless a test sets its own reply; NamesTheUsersOwnMessages shows
        // what a refusal leads to.
        server_.reply(kAccountPath, "KVR2108", json(R"({"STATE": 1, "MSG": "未登录"})"));
    }

    std::shared_ptr<UserFeedBackViewController> open() {
        auto screen = platform::ViewController::make<UserFeedBackViewController>();
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        EXPECT_TRUE(waitForSent("KVR7101"));
        EXPECT_TRUE(waitForReplies());
        return screen;
    }
    std::size_t fetches() const { return sentTo(kAccountPath, "KVR7101").size(); }
    // What the chat shows, row by row, as the console prints it.
    static std::vector<std::string> shownRows(UserFeedBackViewController& screen) {
        // Scrolls to each row first and asks its bubble to describe itself. The pieces are joined
        // with " | ", and a row with no bubble gives an empty line.
        std::vector<std::string> rows;
        platform::ChatView& chat = *screen.chatView();
        for (int row = 0; row < chat.tableView()->numberOfRowsInSection(0); ++row) {
            chat.tableView()->scrollToRowAtIndexPath(platform::IndexPath{0, row},
                                                     platform::TableViewScrollPosition::None, false);
            std::vector<std::string> texts;
            if (auto cell = chat.bubbleAt(row)) {
                cell->describeInRow(texts);
            }
            std::string line;
            for (const auto& text : texts) {
                line += (line.empty() ? "" : " | ") + text;
            }
            rows.push_back(line);
        }
        return rows;
    }
    // A failed ASSERT here ends only this helper, as gtest's fatal failures return from the
    // function they occur in; the test itself goes on.
    void send(UserFeedBackViewController& screen, const std::string& text) {
        platform::ChatView& chat = *screen.chatView();
        ASSERT_TRUE(driver_->type(chat.textField(), text)) << driver_->lastError();
        ASSERT_TRUE(driver_->tap(*chat.inputBar()->sendButton())) << driver_->lastError();
    }
    std::filesystem::path writePng(const std::string& name, std::uint32_t width, std::uint32_t height) {
        // The PNG is as wide and high as asked, which the photo checks below read back.
        auto path = environment_.home() / name;
        const auto bytes = testsupport::makePngBytes(width, height);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void pick(UserFeedBackViewController& screen, const std::filesystem::path& png) {
        // The camera button opens an editing picker on the photo library. Choosing the file closes
        // it, and the loop runs so the screen has its row before the caller looks.
        ASSERT_TRUE(driver_->tap(*screen.chatView()->inputBar()->cameraButton())) << driver_->lastError();
        environment_.loop().runUntilIdle();
        auto picker = platform::ImagePickerController::presentedInKeyWindow();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->allowsEditing());
        EXPECT_EQ(picker->sourceType(), platform::ImagePickerSourceType::PhotoLibrary);
        EXPECT_EQ(picker->pickFile(png), std::nullopt);
        environment_.loop().runUntilIdle();
    }
};

TEST_F(UserFeedBackTest, FetchesAtOnceThenEveryFiveSecondsOnlyWhileOnScreen) {
    auto screen = open();
    // The conversation fetch carries no TOKEN at all, while the information request sends one,
    // empty here because no one is logged in.
    ASSERT_EQ(fetches(), 1u);
    EXPECT_EQ(sentTo(kAccountPath, "KVR7101")[0].form,
              (std::map<std::string, std::string>{{"ADAPTER", "KVR7101"}, {"SIGNATURE", "sig-1"}}));
    const auto info = sentTo(kAccountPath, "KVR2108");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].field("TOKEN"), "");
    EXPECT_EQ(screen->title(), "小马解惑");
    EXPECT_EQ(screen->chatView()->textField().placeholder(), "我要说两句");
    EXPECT_EQ(screen->chatView()->inputBar()->sendButton()->currentTitle(), "发送");
    EXPECT_TRUE(screen->chatView()->textField().isFirstResponder());
    EXPECT_TRUE(platform::Keyboard::current().isVisible());
    // The field has focus from the start, so the keyboard is up and the input bar has moved up
    // with it.
    EXPECT_EQ(screen->chatView()->inputBar()->frameInWindow().maxY(), 568 - 216);
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"小马解惑-[UserFeedBackViewController]"});

    // At 4.9 s after opening there is still one fetch; at 5 s the second goes out, and at 10 s the
    // third.
    environment_.advance(4.9);
    EXPECT_EQ(fetches(), 1u);
    environment_.advance(0.1);
    ASSERT_TRUE(waitForSent("KVR7101", 2));
    environment_.advance(5);
    ASSERT_TRUE(waitForSent("KVR7101", 3));
    ASSERT_TRUE(waitForReplies());

    // Covered by another screen: no fetch, the keyboard goes; back again: one at once.
    navigation_->pushViewController(platform::ViewController::make<platform::ViewController>(), false);
    environment_.loop().runUntilIdle();
    EXPECT_FALSE(platform::Keyboard::current().isVisible());
    EXPECT_FALSE(screen->chatView()->isFollowingKeyboard());
    EXPECT_TRUE(platform::Analytics::shared().openPageViews().empty());
    environment_.advance(20);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(fetches(), 3u);
    navigation_->popViewController(false);
    ASSERT_TRUE(waitForSent("KVR7101", 4));
    ASSERT_TRUE(waitForReplies());
    // Each appearance asks for the user's information again: two requests after two appearances.
    EXPECT_EQ(sentTo(kAccountPath, "KVR2108").size(), 2u);

    // A memory warning stops the fetching until the next appearance.
    screen->didReceiveMemoryWarning();
    // 15 s, three periods, pass after the warning, and the fourth fetch is still the last.
    environment_.advance(15);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(fetches(), 4u);
}

TEST_F(UserFeedBackTest, ShowsTheRecordsReversedAndPlaysTheSoundOnEveryFetch) {
    server_.reply(kAccountPath, "KVR7101", json(kFeedbackConversation));
    auto screen = open();
    // Oldest first on screen: the record without TIME shows no time, outgoing rows carry no name,
    // and incoming rows carry 小马 before their time.
    EXPECT_EQ(shownRows(*screen), (std::vector<std::string>{
                                      "in | 小马 | 您好，有什么可以帮您？",
                                      "out | 2026/12/15 09:00:00 | 收藏的文章在哪里看？",
                                      "in | 小马 | 2026/12/15 09:00:05 | 可以在我的收藏里找到。",
                                  }));
    ASSERT_EQ(screen->messageArray().size(), 3u);
    // messageArray follows the shown order, so its first row is the record that came without TIME.
    EXPECT_FALSE(screen->messageArray()[0]->time.has_value());
    EXPECT_EQ(platform::SystemSound::shared().count("message-sent"), 1u);

    // Nothing new: the sound plays again and typed text stays.
    ASSERT_TRUE(driver_->type(screen->chatView()->textField(), "还没写完"));
    environment_.advance(5);
    ASSERT_TRUE(waitForSent("KVR7101", 2));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(platform::SystemSound::shared().count("message-sent"), 2u);
    EXPECT_EQ(screen->chatView()->textField().text(), "还没写完");
    EXPECT_EQ(shownRows(*screen).size(), 3u);

    // A refused fetch keeps the rows and shows "MSG"; a reply that is no dictionary changes nothing.
    server_.queueReply(kAccountPath, "KVR7101", json(R"({"STATE": 2, "MSG": "服务繁忙"})"));
    server_.queueReply(kAccountPath, "KVR7101", json(R"([1, 2])"));
    // The refusal shows its MSG and the array does nothing; neither plays the sound, which stays
    // at two.
    environment_.advance(5);
    ASSERT_TRUE(waitForSent("KVR7101", 3));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(hudText(), "服务繁忙");
    environment_.advance(5);
    ASSERT_TRUE(waitForSent("KVR7101", 4));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(shownRows(*screen).size(), 3u);
    EXPECT_EQ(platform::SystemSound::shared().count("message-sent"), 2u);
}

TEST_F(UserFeedBackTest, NamesTheUsersOwnMessages) {
    struct Case {
        const char* what;
        std::optional<std::string> token;
        const char* userInfo;
        std::string expected;
    };
    // Logged out, the user's rows carry an empty name even when a nick name is given. Logged in, a
    // nick name wins, even an empty one, and the phone number stands in when NICK_NAME is missing
    // or the request is refused, whatever the refusal carries.
    const Case cases[] = {
        {"logged out", std::nullopt, R"({"STATE": 0, "NICK_NAME": "阿明"})", ""},
        {"nick name", "token-1", R"({"STATE": 0, "NICK_NAME": "阿明"})", "阿明"},
        {"empty nick name", "token-1", R"({"STATE": 0, "NICK_NAME": ""})", ""},
        {"no nick name", "token-1", R"({"STATE": 0})", "13800000001"},
        {"information refused", "token-1", R"({"STATE": 1, "NICK_NAME": "旧名"})", "13800000001"},
    };
    // Shown reversed: row 0 is the record with no TYPE, row 1 the "0" question and row 2 the "1"
    // answer. Row 0 goes out with no name, unlike row 1.
    server_.reply(
        kAccountPath, "KVR7101",
        json(R"({"STATE": 0, "DATAS": [{"CONTENT": "答", "TYPE": "1"}, {"CONTENT": "问", "TYPE": "0"},)"
             R"({"CONTENT": "无类型"}]})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil::sharedManager().setToken(c.token);
        // A phone number is set only with a token, so the logged-out case has neither.
        ManagerGlobeUntil::sharedManager().setPhoneNumber(c.token ? std::optional<std::string>("13800000001")
                                                                  : std::nullopt);
        server_.reply(kAccountPath, "KVR2108", json(c.userInfo));
        auto screen = open();
        EXPECT_EQ(sentTo(kAccountPath, "KVR2108").back().field("TOKEN"), c.token.value_or(""));
        platform::ChatView& chat = *screen->chatView();
        EXPECT_EQ(screen->senderNameForRow(chat, 0), std::nullopt);
        EXPECT_EQ(screen->sideForRow(chat, 0), platform::ChatBubbleSide::Outgoing);
        EXPECT_EQ(screen->senderNameForRow(chat, 1), c.expected);
        EXPECT_EQ(screen->sideForRow(chat, 1), platform::ChatBubbleSide::Outgoing);
        EXPECT_EQ(screen->senderNameForRow(chat, 2), "小马");
        EXPECT_EQ(screen->sideForRow(chat, 2), platform::ChatBubbleSide::Incoming);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(UserFeedBackTest, SendsTrimmedTextStampedWithTheLocalTime) {
    // CST-8 is a POSIX zone eight hours ahead of UTC, so 22:03:04 UTC is 06:03:04 the next day,
    // the time the row shows.
    testsupport::ScopedTimeZone zone("CST-8");
    environment_.env().manualClock()->setWallTime(1797285784);  // 2026-12-14 22:03:04 UTC
    // Answered late, so that the row is read before the fetch that follows replaces it.
    server_.reply(kAccountPath, "KVR7102", json(R"({"STATE": 0})").withDelay(0.5));
    auto screen = open();
    platform::ChatView& chat = *screen->chatView();
    platform::Button& sendButton = *chat.inputBar()->sendButton();

    // Empty, spaces, spaces with a newline and a tab, and the three-byte string last in the list:
    // each leaves send disabled.
    for (const char* blank : {"", "   ", " \n\t ", "\xE3\x80\x80"}) {
        chat.textField().setText(blank);
        // After setText the test types nothing and calls updateSendButton, so the button is judged
        // on the text just set.
        ASSERT_TRUE(driver_->type(chat.textField(), ""));
        chat.inputBar()->updateSendButton();
        EXPECT_FALSE(sendButton.isEnabled()) << '"' << blank << '"';
    }
    chat.textField().setText("");
    // The surrounding spaces and the newline are trimmed. The row is added at once, as TYPE "0"
    // with the local time, before any answer.
    send(*screen, "  有个问题\n");
    ASSERT_EQ(screen->messageArray().size(), 1u);
    const auto& row = *screen->messageArray()[0];
    EXPECT_EQ(row.text, "有个问题");
    EXPECT_EQ(row.type, "0");
    EXPECT_EQ(row.time, "2026/12/15 06:03:04");
    EXPECT_EQ(chat.textField().text(), "");
    EXPECT_FALSE(sendButton.isEnabled());
    // Two sounds: one for the opening fetch and one for this send.
    EXPECT_EQ(platform::SystemSound::shared().count("message-sent"), 2u);

    ASSERT_TRUE(waitForSent("KVR7102"));
    // The form holds the trimmed text and TYPE "0" and, like the fetch, no TOKEN.
    EXPECT_EQ(sentTo(kAccountPath, "KVR7102")[0].form,
              (std::map<std::string, std::string>{
                  {"ADAPTER", "KVR7102"}, {"CONTENT", "有个问题"}, {"SIGNATURE", "sig-1"}, {"TYPE", "0"}}));
    // Accepted: the conversation is fetched at once.
    ASSERT_TRUE(waitForSent("KVR7101", 2));
}

TEST_F(UserFeedBackTest, ARefusedMessageTakesItsOwnRowAwayNotTheLast) {
    // Fetches that change nothing, so the photo stays.
    server_.reply(kAccountPath, "KVR7101", json("[]"));
    auto screen = open();
    // Answered after 0.3 s, so the photo below is picked while the message is still out.
    server_.queueReply(kAccountPath, "KVR7102",
                       json(R"({"STATE": 3, "MSG": "内容含有敏感词"})").withDelay(0.3));
    send(*screen, "第一条");
    // A photo picked meanwhile comes after the message.
    pick(*screen, writePng("photo.png", 30, 20));
    ASSERT_EQ(screen->messageArray().size(), 2u);
    ASSERT_TRUE(waitForSent("KVR7102"));
    // The refusal removes the message's row, the first, and leaves the later photo.
    ASSERT_TRUE(runUntil([&] { return screen->messageArray().size() == 1; }));
    EXPECT_TRUE(screen->messageArray()[0]->image.has_value());
    EXPECT_EQ(hudText(), "内容含有敏感词");
    environment_.advance(2);

    // After a fetch replaced the rows, a refusal takes no server row away.
    server_.reply(kAccountPath, "KVR7101", json(kFeedbackConversation));
    server_.queueReply(kAccountPath, "KVR7102", json(R"({"STATE": 3, "MSG": "发送太频繁"})").withDelay(0.3));
    send(*screen, "第二条");
    screen->selectedRequest();
    ASSERT_TRUE(runUntil([&] { return hudText() == "发送太频繁"; }));
    EXPECT_EQ(screen->messageArray().size(), 3u);
    EXPECT_EQ(screen->messageArray().back()->text, "可以在我的收藏里找到。");
}

TEST_F(UserFeedBackTest, AMessageThatDoesNotGoOutIsTakenAwayWithRequestFailed) {
    auto screen = open();
    const std::size_t fetchesBefore = fetches();

    // A 500 page takes the row away and shows "请求失败".
    server_.queueReply(kAccountPath, "KVR7102", FixtureReply(500, "text/html", "oops"));
    send(*screen, "服务器出错");
    ASSERT_TRUE(runUntil([&] { return screen->messageArray().empty(); }));
    EXPECT_EQ(hudText(), "请求失败");
    environment_.advance(2);

    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
    environment_.loop().runUntilIdle();
    // Offline, the message never gets a row and the HUD shows at once. Only the first message
    // reached the server, and neither failure started a fetch.
    send(*screen, "没有网络");
    EXPECT_TRUE(screen->messageArray().empty());
    EXPECT_EQ(hudText(), "请求失败");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sentTo(kAccountPath, "KVR7102").size(), 1u);
    EXPECT_EQ(fetches(), fetchesBefore);
}

// A message that does not go out leaves the conversation (it never looks sent) but gives its
// words back to the field, whatever the failure: a refusal shows its "MSG", a failed transfer and
// a message not sent for want of a network "请求失败".
TEST_F(UserFeedBackTest, AMessageThatFailsGivesItsWordsBackToTheField) {
    struct Failure {
        const char* kind;
        std::optional<FixtureReply> reply;  // none: the network is away and nothing is sent
        const char* hud;
    };
    const Failure failures[] = {
        {"refused", json(R"({"STATE": 3, "MSG": "内容含有敏感词"})").withDelay(0.3), "内容含有敏感词"},
        {"server error", FixtureReply(500, "text/html", "oops").withDelay(0.3), "请求失败"},
        {"no network", std::nullopt, "请求失败"},
    };
    auto screen = open();
    platform::ChatView& chat = *screen->chatView();
    // One screen serves all three failures; between them the field is emptied and two seconds
    // pass.
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.kind);
        if (failure.reply) {
            server_.queueReply(kAccountPath, "KVR7102", *failure.reply);
        } else {
            platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
            environment_.loop().runUntilIdle();
        }
        send(*screen, "  忘记密码怎么办 \n");
        ASSERT_TRUE(runUntil([&] { return hudText() == failure.hud; }));
        EXPECT_TRUE(screen->messageArray().empty());
        // The words come back trimmed, with send enabled and the field still focused.
        EXPECT_EQ(chat.textField().text(), "忘记密码怎么办");
        EXPECT_TRUE(chat.inputBar()->sendButton()->isEnabled());
        EXPECT_TRUE(chat.textField().isFirstResponder());
        chat.textField().setText("");
        environment_.advance(2);
    }
}

// Words typed while messages were failing stay, after the words of the failed messages, which
// come back in the order they were sent, whatever order their failures come in.
TEST_F(UserFeedBackTest, WordsTypedWhileMessagesFailStayAfterTheFailedOnes) {
    auto screen = open();
    platform::ChatView& chat = *screen->chatView();
    // Queued in sending order: the first message fails with a 500 after 1.5 s, and the second is
    // refused after 0.3 s, so the second fails first.
    server_.queueReply(kAccountPath, "KVR7102", FixtureReply(500, "text/html", "oops").withDelay(1.5));
    server_.queueReply(kAccountPath, "KVR7102", json(R"({"STATE": 3, "MSG": "发送太频繁"})").withDelay(0.3));
    send(*screen, "第一条");
    // Waiting for the first request keeps the two queued replies in sending order.
    ASSERT_TRUE(waitForSent("KVR7102"));
    send(*screen, "第二条");
    ASSERT_TRUE(driver_->type(chat.textField(), "还没写完")) << driver_->lastError();
    ASSERT_EQ(screen->messageArray().size(), 2u);

    ASSERT_TRUE(runUntil([&] { return screen->messageArray().size() == 1; }));
    EXPECT_EQ(screen->messageArray()[0]->text, "第一条");
    // The second message's words go before the typed ones, joined by a space.
    EXPECT_EQ(chat.textField().text(), "第二条 还没写完");
    environment_.advance(2);  // the HUD, which lies over the field, has gone
    ASSERT_TRUE(driver_->type(chat.textField(), "的话")) << driver_->lastError();
    ASSERT_TRUE(runUntil([&] { return screen->messageArray().empty(); }));
    // The first message's words, though they failed last, still go in front of the second's, since
    // that message was sent first.
    EXPECT_EQ(chat.textField().text(), "第一条 第二条 还没写完的话");
    environment_.advance(2);

    // Sent again, they go out as one message.
    server_.queueReply(kAccountPath, "KVR7102", json(R"({"STATE": 0})"));
    ASSERT_TRUE(driver_->tap(*chat.inputBar()->sendButton())) << driver_->lastError();
    ASSERT_TRUE(waitForSent("KVR7102", 3));
    // The third KVR7102 request, index 2, carries all the joined words as one CONTENT.
    EXPECT_EQ(sentTo(kAccountPath, "KVR7102")[2].form.at("CONTENT"), "第一条 第二条 还没写完的话");
    EXPECT_EQ(chat.textField().text(), "");
    // The fetch a sent message starts ends here, not after the test's environment has gone.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(UserFeedBackTest, AnAnswerAfterTheUserLeftStillFetchesOnce) {
    auto screen = open();
    std::weak_ptr<UserFeedBackViewController> weak = screen;
    server_.queueReply(kAccountPath, "KVR7102", json(R"({"STATE": 0})").withDelay(0.3));
    send(*screen, "我先走了");
    // The user leaves while the send is still waiting 0.3 s for its answer.
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();
    screen.reset();
    EXPECT_FALSE(weak.expired());  // the reply still holds it

    // The accepted answer starts one fetch, the second, after which nothing holds the screen; 30 s
    // later no timer has fetched again.
    ASSERT_TRUE(waitForSent("KVR7101", 2));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(weak.expired());
    environment_.advance(30);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(fetches(), 2u);
}

TEST_F(UserFeedBackTest, APickedPhotoShowsUntilTheFetchMadeWhenThePickerCloses) {
    auto screen = open();
    // Queued ahead, so the fetch that the closing picker starts is answered 0.5 s later with no
    // records.
    server_.queueReply(kAccountPath, "KVR7101", json(R"({"STATE": 0, "DATAS": []})").withDelay(0.5));
    pick(*screen, writePng("photo.png", 400, 200));
    // Covered by the picker the screen stopped fetching; uncovered, it fetched once at once.
    ASSERT_TRUE(waitForSent("KVR7101", 2));
    EXPECT_EQ(shownRows(*screen), std::vector<std::string>{"out | [photo 400×200]"});
    ASSERT_TRUE(screen->willSendImage().has_value());
    auto bubble = screen->chatView()->bubbleAt(0);
    ASSERT_NE(bubble, nullptr);
    // A 400×200 photo shows at 160×80: both sides are scaled by 0.4, so the shape is kept.
    EXPECT_EQ(bubble->photoView()->frame().size, (platform::Size{160, 80}));
    ASSERT_TRUE(waitForReplies());
    // The empty reply clears the photo row, and the photo never went out as a message.
    EXPECT_TRUE(screen->messageArray().empty());
    EXPECT_EQ(sentTo(kAccountPath, "KVR7102").size(), 0u);

    // A cancelled picker adds nothing.
    ASSERT_TRUE(driver_->tap(*screen->chatView()->inputBar()->cameraButton()));
    auto picker = platform::ImagePickerController::presentedInKeyWindow();
    ASSERT_NE(picker, nullptr);
    picker->cancel();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(platform::ImagePickerController::presentedInKeyWindow(), nullptr);
    EXPECT_TRUE(screen->messageArray().empty());
}

TEST_F(UserFeedBackTest, SavesAPhotoFromItsLongPressMenu) {
    struct Case {
        bool albumBlocked;
        std::string title;
    };
    for (const Case& c : {Case{false, "Save Success"}, Case{true, "Save Error"}}) {
        SCOPED_TRACE(c.title);
        const auto album = environment_.home() / "Photos";
        // The album folder is cleared on each pass. The blocked case puts a plain file where the
        // folder should be, so saving into it fails.
        std::filesystem::remove_all(album);
        if (c.albumBlocked) {
            std::ofstream(album) << "not a folder";
        }
        // Array replies leave the photo's row in place through the fetches.
        server_.reply(kAccountPath, "KVR7101", json("[]"));
        auto screen = open();
        pick(*screen, writePng("photo.png", 40, 30));
        ASSERT_TRUE(waitForReplies());
        ASSERT_EQ(screen->messageArray().size(), 1u);
        auto bubble = screen->chatView()->bubbleAt(0);
        ASSERT_NE(bubble, nullptr);
        // A 0.6 s long press on the photo opens an edit menu with one item, Save.
        ASSERT_TRUE(platform::GestureDriver::longPress(*bubble->photoPress(), 0.6));
        auto menu = platform::EditMenu::current();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->itemTitles(), std::vector<std::string>{"Save"});
        ASSERT_TRUE(driver_->tapText("Save")) << driver_->lastError();
        environment_.loop().runUntilIdle();
        EXPECT_EQ(platform::EditMenu::current(), nullptr);
        auto alert = platform::AlertView::top();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        if (c.albumBlocked) {
            EXPECT_FALSE(alert->message().empty());
            EXPECT_EQ(platform::PhotoLibrary::shared().saved().size(), 1u);  // the first case's only
        } else {
            EXPECT_EQ(alert->message(), "Image has Saved !");
            ASSERT_EQ(platform::PhotoLibrary::shared().saved().size(), 1u);
            // The saved file has as many bytes as the 40×30 PNG written for the pick.
            EXPECT_EQ(std::filesystem::file_size(platform::PhotoLibrary::shared().saved()[0]),
                      testsupport::makePngBytes(40, 30).size());
        }
        ASSERT_TRUE(driver_->pressAlertButton("OK"));
        environment_.advance(1);
        // Popped so the next case pushes a fresh screen.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

}  // namespace
}  // namespace marlevo
