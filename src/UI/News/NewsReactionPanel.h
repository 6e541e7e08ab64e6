#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

namespace marlevo {

// The head of the article's comments (320 x 100): on a light grey panel the like ("赞") and
// dislike ("踩") buttons, each over its count.
class NewsReactionPanel : public platform::View {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 100;

    // The buttons call like and dislike.
    static std::shared_ptr<NewsReactionPanel> create(std::function<void()> like,
                                                     std::function<void()> dislike);
    explicit NewsReactionPanel(platform::Rect frame);
    ~NewsReactionPanel() override;

    const std::shared_ptr<platform::Button>& likeButton() const { return likeButton_; }
    const std::shared_ptr<platform::Label>& likeLabel() const { return likeLabel_; }
    const std::shared_ptr<platform::Button>& dislikeButton() const { return dislikeButton_; }
    const std::shared_ptr<platform::Label>& dislikeLabel() const { return dislikeLabel_; }

private:
    void addReaction(platform::View& panel, double x, const char* normal, const char* selected,
                     const char* title, std::shared_ptr<platform::Button>& button,
                     std::shared_ptr<platform::Label>& label, std::function<void()> action);

    std::shared_ptr<platform::Button> likeButton_;
    std::shared_ptr<platform::Label> likeLabel_;
    std::shared_ptr<platform::Button> dislikeButton_;
    std::shared_ptr<platform::Label> dislikeLabel_;
};

}  // namespace marlevo
