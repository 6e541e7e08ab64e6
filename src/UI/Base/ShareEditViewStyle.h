#pragma once

namespace platform {
class ViewController;
}

namespace marlevo {

// How the screens that share to Sina Weibo dress its edit view when it is about to show: "取消"
// and "发布" on the bar's buttons, tinted grey, and the view's title in grey bold 18-point type.
class ShareEditViewStyle {
public:
    static void apply(platform::ViewController& editView);
};

}  // namespace marlevo
