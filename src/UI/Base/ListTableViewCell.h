#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
class TableView;
}  // namespace platform

namespace marlevo {

class HomeListDATAS;
class Record;

// The article row of the Home tab, the News tab and news by category: a white card with 8-point
// margins showing the article's picture, title, time and owner tag. Its views are laid out by
// ListTableViewCellNib, as the interface file "ListTableViewCell" describes them; the list
// screen loads the picture into cellIconImg.
class ListTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kIdentifier[] = "ListTableViewCell";
    // The row's height in the lists, as the interface file draws it.
    static constexpr double kRowHeight = 88;

    ListTableViewCell();

    // A cell the table has for reuse, else a new one from the interface file; filled with the
    // article, its picture loaded over the placeholder image, in the read colours or not.
    static std::shared_ptr<ListTableViewCell> rowCell(platform::TableView& table,
                                                      const std::shared_ptr<HomeListDATAS>& article,
                                                      std::string_view placeholderName, bool read);

    // After the interface file's views are in place: an icon view when the file has none, the
    // tag's grey, and the white card under everything, from the cell's frame now.
    void awakeFromNib();
    // Title and subtitle colours: unread "141414" / "74787b", read "8e8e8e" / "999999".
    void newsIsRead(bool read);
    bool isRead() const { return read_; }
    // Title, time and owner tag of an article (any other record changes nothing). The tag is as
    // wide as its text (at most 100 points) plus 16 and ends at x 312.
    void setContentWithData(const std::shared_ptr<Record>& data);

    // The outlets.
    const std::shared_ptr<platform::ImageView>& cellIconImg() const { return cellIconImg_; }
    void setCellIconImg(std::shared_ptr<platform::ImageView> view) { cellIconImg_ = std::move(view); }
    const std::shared_ptr<platform::Label>& cellTitleLabel() const { return cellTitleLabel_; }
    void setCellTitleLabel(std::shared_ptr<platform::Label> label) { cellTitleLabel_ = std::move(label); }
    const std::shared_ptr<platform::Label>& cellSubTitleLabel() const { return cellSubTitleLabel_; }
    void setCellSubTitleLabel(std::shared_ptr<platform::Label> label) {
        cellSubTitleLabel_ = std::move(label);
    }
    const std::shared_ptr<platform::ImageView>& cellLineImgView() const { return cellLineImgView_; }
    void setCellLineImgView(std::shared_ptr<platform::ImageView> view) { cellLineImgView_ = std::move(view); }
    std::shared_ptr<platform::Label> cellDataTypeLabel() const { return cellDataTypeLabel_.lock(); }
    void setCellDataTypeLabel(std::weak_ptr<platform::Label> label) { cellDataTypeLabel_ = std::move(label); }
    std::shared_ptr<platform::Label> cellTimeLabel() const { return cellTimeLabel_.lock(); }
    void setCellTimeLabel(std::weak_ptr<platform::Label> label) { cellTimeLabel_ = std::move(label); }
    // The white card behind the row's views; nullptr before awakeFromNib.
    const std::shared_ptr<platform::View>& cardView() const { return cardView_; }

    // In a list the console shows title, tag, time and "(read)".
    void describeInRow(std::vector<std::string>& texts) const override;

private:
    std::shared_ptr<platform::ImageView> cellIconImg_;
    std::shared_ptr<platform::Label> cellTitleLabel_;
    std::shared_ptr<platform::Label> cellSubTitleLabel_;
    std::shared_ptr<platform::ImageView> cellLineImgView_;
    std::weak_ptr<platform::Label> cellDataTypeLabel_;
    std::weak_ptr<platform::Label> cellTimeLabel_;
    std::shared_ptr<platform::View> cardView_;
    bool read_ = false;
};

}  // namespace marlevo
