#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services/ShareClient.h"
#include "platform/services/ShareEditViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "src/UI/Base/ColorHex.h"

namespace testsupport {

// Registers the share client and connects Sina Weibo, WeChat and QQ, as the shell does at launch.
inline void connectShareClient() {
    platform::ShareClient& client = platform::ShareClient::shared();
    client.registerApp("share-key");
    client.connectSinaWeibo("wb-key", "wb-secret", "https://example.com/cb");
    client.connectWeChat("wx0a1b", "wx-secret", "");
    client.connectQQ("qq-key", "", "");
}

// A panel button as the user sees it: its text, its image and its image while pressed ("" for
// none).
struct PanelButtonFace {
    const char* text;
    const char* image;
    const char* pressed;
};

// The panel is "更多" on "e9e9e9", three buttons a line, with buttons of these faces in this order.
// Call through ASSERT_NO_FATAL_FAILURE.
inline void expectMorePanel(const platform::SharePanel& panel, const std::vector<PanelButtonFace>& expected) {
    EXPECT_EQ(panel.title(), "更多");
    EXPECT_EQ(panel.panelColor(), marlevo::colorWithHexString("e9e9e9"));
    EXPECT_EQ(panel.buttonsPerLine(), 3);
    ASSERT_EQ(panel.buttons().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        platform::SharePanelButton& button = *panel.buttons()[i];
        EXPECT_EQ(button.titleLabel().text(), expected[i].text);
        auto image = button.imageButton().imageForState(platform::ControlStateNormal);
        EXPECT_EQ(image ? image->name() : "", expected[i].image);
        auto pressed = button.imageButton().imageForState(platform::ControlStateHighlighted);
        EXPECT_EQ(pressed && pressed != image ? pressed->name() : "", expected[i].pressed);
    }
}

// The share went through the Sina Weibo edit view "内容分享" (the QQ and WeChat buttons hidden, no
// keyboard on appearance, a share-view delegate and an authorisation manager's view delegate in
// the client's own authorisation view), and the edit view on screen is dressed: "取消" and "发布"
// on its bar tinted grey, its title in grey bold 18-point type. Call through ASSERT_NO_FATAL_FAILURE.
inline void expectSinaWeiboEditView(const platform::ShareClient::ShareRequest& request) {
    EXPECT_EQ(request.target, platform::ShareTarget::SinaWeibo);
    EXPECT_TRUE(request.statusBarTips);
    EXPECT_EQ(request.authOptions.viewStyle, 2);
    EXPECT_FALSE(request.authOptions.authManagerViewDelegate.expired());
    ASSERT_TRUE(request.editOptions.has_value());
    EXPECT_EQ(request.editOptions->title, "内容分享");
    EXPECT_TRUE(request.editOptions->qqButtonHidden);
    EXPECT_TRUE(request.editOptions->weChatFriendButtonHidden);
    EXPECT_TRUE(request.editOptions->weChatMomentsButtonHidden);
    EXPECT_FALSE(request.editOptions->showsKeyboardOnAppear);
    EXPECT_FALSE(request.editOptions->shareViewDelegate.expired());
    auto edit = platform::ShareClient::shared().editView();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->navigationItem().leftBarButtonItem());
    ASSERT_TRUE(edit->navigationItem().rightBarButtonItem());
    EXPECT_EQ(edit->navigationItem().leftBarButtonItem()->title, "取消");
    EXPECT_EQ(edit->navigationItem().rightBarButtonItem()->title, "发布");
    EXPECT_EQ(edit->navigationItem().leftBarButtonItem()->tintColor, platform::Color::gray());
    EXPECT_EQ(edit->navigationItem().rightBarButtonItem()->tintColor, platform::Color::gray());
    auto* title = dynamic_cast<platform::Label*>(edit->navigationItem().titleView().get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "内容分享");
    EXPECT_EQ(title->font(), platform::Font::boldSystemFont(18));
    EXPECT_EQ(title->textColor(), platform::Color::gray());
}

}  // namespace testsupport
