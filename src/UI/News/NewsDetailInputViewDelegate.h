#pragma once

namespace marlevo {

// What the comment input bar tells its owner. Both are optional: the defaults do nothing.
class NewsDetailInputViewDelegate {
public:
    virtual ~NewsDetailInputViewDelegate() = default;
    virtual void cancelAction() {}
    virtual void commitAction() {}
};

}  // namespace marlevo
