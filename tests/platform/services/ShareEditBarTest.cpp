/*
 * Renders the share edit view's navigation bar to a PNG after the app-wide appearance is given a
 * near-white bar with black items. It then checks that the bar's own background still contrasts
 * enough with grey items, with white and with the title colour. GreyStylingScreen stands in for
 * the app's screens and turns both items grey before the view shows. luminance and contrast
 * compute sRGB relative luminance and the ratio of the lighter value to the darker, each plus
 * 0.05.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ShareClient.h"
#include "platform/services/ShareEditViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// The screens' restyling: grey items and a grey bold title on a clear label.
class GreyStylingScreen : public ViewController, public ShareViewDelegate {
public:
    void shareViewWillDisplay(ViewController& controller, ShareTarget) override {
        // Retitles and greys copies of both items, then sets each copy back on the item.
        NavigationItem& item = controller.navigationItem();
        auto left = *item.leftBarButtonItem();
        left.title = "取消";
        left.tintColor = Color::gray();
        item.setLeftBarButtonItem(left);
        auto right = *item.rightBarButtonItem();
        right.title = "发布";
        right.tintColor = Color::gray();
        item.setRightBarButtonItem(right);
    }
};

double luminance(const testsupport::Rgba& p) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        // Turns an sRGB byte into linear light: small values scale linearly, and larger ones
        // follow the 2.4 power curve.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}

double contrast(const testsupport::Rgba& a, const testsupport::Rgba& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 to both sides keeps the ratio finite for black and caps it at 21, for black
    // against white (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ShareEditBarTest : public testsupport::EnvironmentTest {};

// The app gives every bar a light look with black items; the share service's edit view keeps a
// dark bar of its own, on which its items read in grey (128) as well as unstyled.
TEST_F(ShareEditBarTest, TheEditViewsBarIsDarkEnoughForGreyItems) {
    NavigationBarAppearance& appearance = NavigationBarAppearance::shared();
    appearance.barTintColor = Color::fromBytes(248, 248, 248);
    appearance.tintColor = Color::black();
    const ServiceSettings& s = ServiceSettings::shared();
    ShareClient& share = ShareClient::shared();
    share.registerApp(s.shareAppKey);
    share.connectSinaWeibo(s.sinaWeiboAppKey, s.sinaWeiboAppSecret, s.sinaWeiboRedirectUrl);
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto screen = ViewController::make<GreyStylingScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    ShareEditOptions options;
    options.title = "内容分享";
    options.showsKeyboardOnAppear = false;
    options.shareViewDelegate = screen;
    ShareContent content;
    content.text = "副标题";
    share.showShareView(ShareTarget::SinaWeibo, ShareContainer{screen}, content, true, {}, options, {});
    environment_.loop().runUntilIdle();
    auto edit = share.editView();
    ASSERT_TRUE(edit);
    const auto& bar = edit->navigationController()->navigationBar();
    const auto file = environment_.home() / "edit.png";
    ASSERT_TRUE(Renderer::renderToPng(*bar, file, 2));
    testsupport::PngPixels pixels(file);
    ASSERT_TRUE(pixels.ok());
    // Samples at x 100, ten points above the bar's bottom edge, to read the bar's background.
    const testsupport::Rgba ground = pixels.atPoint(100, bar->bounds().height() - 10);
    const testsupport::Rgba grey{128, 128, 128, 255};
    // Grey 128 has a luminance of about 0.216, so a ratio of 4.5 needs a ground luminance of about
    // 0.009 or less, a grey of roughly 24 out of 255. White then gives about 1.05 / 0.059, or 18.
    EXPECT_GE(contrast(ground, grey), 4.5) << ground;
    EXPECT_GE(contrast(ground, {255, 255, 255, 255}), 4.5) << ground;
    // The title reads in the bar's own light colour when the screens leave it.
    const Color title = bar->titleLabel()->textColor();
    // The title colour's components run from 0 to 1, so they are rounded to bytes to let the same
    // contrast function apply.
    const testsupport::Rgba titleBytes{static_cast<int>(std::lround(title.r() * 255)),
                                       static_cast<int>(std::lround(title.g() * 255)),
                                       static_cast<int>(std::lround(title.b() * 255)), 255};
    EXPECT_GE(contrast(ground, titleBytes), 4.5) << ground << " " << title.description();
}

}  // namespace
