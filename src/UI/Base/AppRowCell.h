#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

class AppListDATAS;
class AppStarsView;

// What the four application rows share: a white card on the grey page with the logo, the name,
// counters, the description under a separator line and a "下载" button, plus a trade button when
// the record names a trade. The subviews are built once, from the row's width when it is made;
// every layout pass clears what the row showed and fills it again from the record it holds, so a
// reused row keeps nothing of its previous record. The kinds differ only in what they show and
// where (see Kind); the subclasses add their own names and delegates.
class AppRowCell : public platform::TableViewCell {
public:
    enum class Kind {
        Full,          // stars, comments, downloads, size, description, trade
        Newest,        // update date in place of stars and comments
        Ranking,       // compact: logo, name and downloads only
        SearchResult,  // as Full, without the trade button
    };

    static constexpr char kDownloadTitle[] = "下载";
    static constexpr char kCommentsFormat[] = "%@人评论";
    static constexpr char kDownloadsFormat[] = "%@人下载";
    static constexpr char kUpdateFormat[] = "更新:%@";
    // The ranking row's height in its list.
    static constexpr double kRankingRowHeight = 69;

    Kind kind() const { return kind_; }

    // The row's index in its list, reported by the download button.
    long long cellIndex() const { return cellIndex_; }
    void setCellIndex(long long index) { cellIndex_ = index; }

    // Empties every text, hides nothing, and sets the stars to 0.
    void clearHistoryData();

    // The row height the kind needs for a record (not for the ranking row, which its list sets).
    static double rowHeight(Kind kind, const AppListDATAS* record);
    // The height a description takes in the row's description label.
    static double descriptionHeight(const std::string& text);

    const std::shared_ptr<platform::View>& subView() const { return subView_; }
    const std::shared_ptr<platform::ImageView>& imageViewInCell() const { return imageViewInCell_; }
    const std::shared_ptr<AppStarsView>& ratingImageViewInCell() const { return ratingImageViewInCell_; }
    const std::shared_ptr<platform::Label>& titleLabelInCell() const { return titleLabelInCell_; }
    const std::shared_ptr<platform::Label>& ratingCountLabelInCell() const { return ratingCountLabelInCell_; }
    const std::shared_ptr<platform::Label>& upDateViewInCell() const { return upDateViewInCell_; }
    const std::shared_ptr<platform::Label>& downedCountLabelInCell() const { return downedCountLabelInCell_; }
    const std::shared_ptr<platform::Label>& sizeAppLabelInCell() const { return sizeAppLabelInCell_; }
    const std::shared_ptr<platform::Label>& contentLabelInCell() const { return contentLabelInCell_; }
    const std::shared_ptr<platform::Button>& downButtonInCell() const { return downButtonInCell_; }
    const std::shared_ptr<platform::Button>& allKingButtonInCell() const { return allKingButtonInCell_; }
    const std::shared_ptr<platform::ImageView>& segImageViewInCell() const { return segImageViewInCell_; }

    void layoutSubviews() override;

protected:
    AppRowCell(Kind kind, std::string reuseIdentifier);
    ~AppRowCell() override;

    // The record the row shows; setting it only stores it (the next layout pass shows it).
    const std::shared_ptr<AppListDATAS>& record() const { return record_; }
    void setRecord(std::shared_ptr<AppListDATAS> record);

    // The buttons were tapped; the subclass tells its delegate.
    virtual void downAppEvent() = 0;
    virtual void allKindEvent() {}

private:
    void initSubControls();
    void fill();
    void keepSizeClearOfCount();

    Kind kind_;
    std::shared_ptr<AppListDATAS> record_;
    long long cellIndex_ = 0;
    std::shared_ptr<platform::View> subView_;
    std::shared_ptr<platform::ImageView> imageViewInCell_;
    std::shared_ptr<AppStarsView> ratingImageViewInCell_;
    std::shared_ptr<platform::Label> titleLabelInCell_;
    std::shared_ptr<platform::Label> ratingCountLabelInCell_;
    std::shared_ptr<platform::Label> upDateViewInCell_;
    std::shared_ptr<platform::Label> downedCountLabelInCell_;
    std::shared_ptr<platform::Label> sizeAppLabelInCell_;
    // Where the layout puts the size label (a long download count pushes it right).
    double sizeLabelX_ = 0;
    std::shared_ptr<platform::Label> contentLabelInCell_;
    std::shared_ptr<platform::Button> downButtonInCell_;
    std::shared_ptr<platform::Button> allKingButtonInCell_;
    std::shared_ptr<platform::ImageView> segImageViewInCell_;
};

}  // namespace marlevo
