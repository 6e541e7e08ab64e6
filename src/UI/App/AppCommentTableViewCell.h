#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

class AppCommentTableViewCell;
class AppStarsView;
class CommentListDATAS;

// A comment row of the app screen's ratings page: the text (as many lines as it needs, up to 300
// points), then the author, the time and the stars given, and a line under the row. A one-line
// comment gives a row of 65 points.
class AppCommentTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kReuseIdentifier[] = "UITableViewCell";
    static constexpr char kLineImage[] = "news_line";

    // A row as wide as the width (320 for a new row).
    explicit AppCommentTableViewCell(double width = 320);
    static std::shared_ptr<AppCommentTableViewCell> create();

    // The text's height in the system font of size 17 within 290 x 300 (word wrap), less 20 when
    // that is more than 20; else 0.
    static double contentAddHeightWithContent(const std::string& text);
    // 65 plus the extra height of the text.
    static double cellHeightWith(const std::string& text);

    void setCellContentWithData(const CommentListDATAS& comment);

    const std::shared_ptr<platform::Label>& contentLb() const { return contentLb_; }
    const std::shared_ptr<platform::Label>& userLb() const { return userLb_; }
    const std::shared_ptr<platform::Label>& timeLb() const { return timeLb_; }
    const std::shared_ptr<AppStarsView>& headStarView() const { return headStarView_; }
    const std::shared_ptr<platform::ImageView>& cellLineImgView() const { return cellLineImgView_; }

private:
    void build(double width);

    std::shared_ptr<platform::Label> contentLb_;
    std::shared_ptr<platform::Label> userLb_;
    std::shared_ptr<platform::Label> timeLb_;
    std::shared_ptr<AppStarsView> headStarView_;
    std::shared_ptr<platform::ImageView> cellLineImgView_;
};

}  // namespace marlevo
