#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "src/UI/News/NewsDetailToolsViewDelegate.h"

namespace platform {
class Button;
}

namespace marlevo {

// The bar under the article's pages: the comment input button "我要说两句" and the toggle between
// the article and its comments. Made by its interface builder, create().
class NewsDetailToolsView : public platform::View {
public:
    static constexpr double kHeight = 49;
    static constexpr char kInputTitle[] = "我要说两句";
    // The toggle's title before any comment count is known.
    static constexpr char kToggleTitle[] = "评论";

    // The bar as its interface file lays it out (320 x 49), after awakeFromNib.
    static std::shared_ptr<NewsDetailToolsView> create();
    explicit NewsDetailToolsView(platform::Rect frame);
    ~NewsDetailToolsView() override;

    const std::shared_ptr<platform::Button>& toolsButton() const { return toolsButton_; }
    const std::shared_ptr<platform::Button>& toolsInputButton() const { return toolsInputButton_; }
    std::shared_ptr<NewsDetailToolsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NewsDetailToolsViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void textInputBtn(platform::Button& sender);
    void toolsBtnAction(platform::Button& sender);

private:
    void awakeFromNib();

    std::shared_ptr<platform::Button> toolsButton_;
    std::shared_ptr<platform::Button> toolsInputButton_;
    std::weak_ptr<NewsDetailToolsViewDelegate> delegate_;
};

}  // namespace marlevo
