#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

class NewsCommonDATAS;

// A comment row of the article screen: the writer's name and the time on top, the comment's text
// under them (as many lines as it needs), a separator line under the text.
class NewsCommonTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kReuseIdentifier[] = "NewsCommonTableViewCell";
    static constexpr char kLineImage[] = "news_line";
    // The comment's text is measured in the system font of this size within this box.
    static constexpr double kContentFontSize = 17;
    static constexpr double kContentWidth = 300;
    static constexpr double kContentMaxHeight = 400;

    // The row as its interface file lays it out (320 x 77), after awakeFromNib.
    static std::shared_ptr<NewsCommonTableViewCell> create();
    NewsCommonTableViewCell();

    // The height of the comment's text as the row shows it.
    static double contentHeight(const std::string& text);

    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<platform::ImageView>& cellLineImgView() const { return cellLineImgView_; }

    void setContentData(const NewsCommonDATAS& comment);

private:
    void awakeFromNib();

    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Label> timeLabel_;
    std::shared_ptr<platform::Label> contentLabel_;
    std::shared_ptr<platform::ImageView> cellLineImgView_;
};

}  // namespace marlevo
