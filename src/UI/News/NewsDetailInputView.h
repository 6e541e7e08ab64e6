#pragma once

#include <memory>

#include "src/UI/Base/KeyboardComposerView.h"
#include "src/UI/News/NewsDetailInputViewDelegate.h"

namespace marlevo {

// The comment input bar of the article screen, riding the keyboard: a multi-line text view with a
// cancel and a commit button. Made by its interface builder, create().
class NewsDetailInputView : public KeyboardComposerView {
public:
    static constexpr double kHeight = 110;
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kCommitTitle[] = "发表";

    // The bar as its interface file lays it out (320 x 110).
    static std::shared_ptr<NewsDetailInputView> create();
    explicit NewsDetailInputView(platform::Rect frame);

    const std::shared_ptr<platform::TextView>& detailInputTestView() const { return textView(); }
    const std::shared_ptr<platform::Button>& commitButton() const { return submitButton(); }
    std::shared_ptr<NewsDetailInputViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NewsDetailInputViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void cancelBtnAction(platform::Button& sender);
    void commitBtnAction(platform::Button& sender);

private:
    std::weak_ptr<NewsDetailInputViewDelegate> delegate_;
};

}  // namespace marlevo
