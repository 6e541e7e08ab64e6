#pragma once

namespace platform {
class Button;
}

namespace marlevo {

// What the article screen's tool bar tells its owner. Both are optional: the defaults do nothing.
class NewsDetailToolsViewDelegate {
public:
    virtual ~NewsDetailToolsViewDelegate() = default;
    // The comment input button was tapped.
    virtual void inputAction() {}
    // The page toggle was tapped.
    virtual void toolsBtnAction(platform::Button& /*toggle*/) {}
};

}  // namespace marlevo
