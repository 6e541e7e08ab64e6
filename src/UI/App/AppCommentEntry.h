#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequestManager.h"
#include "platform/ui/Geometry.h"
#include "src/UI/Base/KeyboardComposerView.h"

namespace platform {
class View;
}

namespace marlevo {

class RatingBar;

// The comment entry of the app screen, riding the keyboard: the stars (five to start with) and
// their hint "轻点星星来评分" over the text, then "取消" and "提交". What is written stays until the
// server has taken it; then the entry starts afresh.
class AppCommentEntry {
public:
    // Makes the entry, out of sight below y in the view; the buttons call cancel and submit.
    AppCommentEntry(platform::View& view, double y, std::function<void()> cancel,
                    std::function<void()> submit);

    const std::shared_ptr<KeyboardComposerView>& composer() const { return composer_; }
    const std::shared_ptr<RatingBar>& starBar() const { return starBar_; }

    // The comment's fields for the application with the id: the score (twice the stars) and the
    // text when there is one.
    platform::FormFields fields(const std::string& appId) const;
    // Empties the text and gives the stars back their five.
    void startAfresh();

private:
    std::shared_ptr<KeyboardComposerView> composer_;
    std::shared_ptr<RatingBar> starBar_;
};

}  // namespace marlevo
