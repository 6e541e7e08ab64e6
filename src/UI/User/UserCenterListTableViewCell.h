#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class TableView;
class Label;
}  // namespace platform

namespace marlevo {

// The keys of a menu row's dictionary (the account area's menus, forms and the About screen).
inline constexpr char DATA_DIC_TITLE_KEY[] = "DATA_DIC_TITLE_KEY";
inline constexpr char DATA_DIC_ICON_KEY[] = "DATA_DIC_ICON_KEY";
inline constexpr char DATA_DIC_CLASS_KEY[] = "DATA_DIC_CLASS_KEY";
inline constexpr char DATA_DIC_BACK_IMG_KEY[] = "DATA_DIC_BACK_IMG_KEY";
inline constexpr char DATA_DIC_LINE_KEY[] = "DATA_DIC_LINE_KEY";
inline constexpr char DATA_DIC_JIANTOU_KEY[] = "DATA_DIC_JIANTOU_KEY";
inline constexpr char DATA_DIC_INFO_KEY[] = "DATA_DIC_INFO_KEY";

// One row of a menu table as written in a screen's table of rows; nullptr leaves the key out.
struct UserCenterRow {
    const char* title = nullptr;
    const char* icon = nullptr;
    const char* className = nullptr;
    const char* backImage = nullptr;
    const char* line = nullptr;     // "YES" or "NO"
    const char* jiantou = nullptr;  // "YES" or "NO"
    const char* info = nullptr;

    // The row's dictionary.
    platform::Value dictionary() const;

    // A screen's menu written as sections of rows, as the dictionaries its table shows; a row
    // without a title only fills out a shorter section.
    template <std::size_t Sections, std::size_t Rows>
    static std::vector<std::vector<platform::Value>> sections(const UserCenterRow (&table)[Sections][Rows]) {
        std::vector<std::vector<platform::Value>> out;
        for (const auto& section : table) {
            std::vector<platform::Value> rows;
            for (const UserCenterRow& row : section) {
                if (row.title != nullptr) {
                    rows.push_back(row.dictionary());
                }
            }
            out.push_back(std::move(rows));
        }
        return out;
    }

    // How many rows the section of a menu has; 0 for a section that is not there.
    static int rowCount(const std::vector<std::vector<platform::Value>>& sections, int section);
    // The row of a menu at the index path; nullptr when there is none.
    static const platform::Value* rowAt(const std::vector<std::vector<platform::Value>>& sections,
                                        platform::IndexPath indexPath);
};

// A menu row of the account area, laid out for a 320-point-wide screen: a background piece of a
// rounded group, a separator line, an arrow, an icon, a short title and a title or value. The cell
// sets no picture and no text itself; its screen fills them per row.
class UserCenterListTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kYes[] = "YES";
    static constexpr char kArrowImage[] = "jiantou.png";

    UserCenterListTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~UserCenterListTableViewCell() override;

    const std::shared_ptr<platform::ImageView>& backImgView() const { return backImgView_; }
    const std::shared_ptr<platform::ImageView>& lineImgView() const { return lineImgView_; }
    const std::shared_ptr<platform::ImageView>& jiantouImgView() const { return jiantouImgView_; }
    const std::shared_ptr<platform::ImageView>& iconImgView() const { return iconImgView_; }
    const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<platform::Label>& contentTextLabel() const { return contentTextLabel_; }

    // YES: the icon shows and the text stands right of it; NO: the short title shows instead and
    // the text stands right of that.
    void iconShowORNot(bool show);

    // Taken again for another row: the title and text go back to their made look (the default
    // font in "333333"), which a screen changes for some rows only (a button row's white text).
    void prepareForReuse() override;

    // A row dictionary's text value ("" when absent or not a text).
    static std::string rowText(const platform::Value& row, const char* key);
    // Whether the row's key holds "YES".
    static bool rowFlag(const platform::Value& row, const char* key);
    // Fills the pictures from the row: background, the arrow when its key is "YES", the line (that
    // picture) when its key is "YES", the icon. A row's pictures replace those of an earlier row.
    void showRowPictures(const platform::Value& row, const std::string& lineImage);

    // A row of a menu table, taken from the table's reused rows or made: on the page's grey, with
    // no selection look, and the icon (showIcon) or else the short title beside the text.
    static std::shared_ptr<UserCenterListTableViewCell> menuRow(platform::TableView& tableView,
                                                                const std::string& reuseIdentifier,
                                                                platform::TableViewCellStyle style,
                                                                bool showIcon);
    // A menu table's section header or footer: a clear view.
    static std::shared_ptr<platform::View> clearSectionView();

    // A row of a plain list (favourite articles, pushed messages), taken from the table's reused
    // rows or made: the page's grey, the small mark "list_or.png" inside the icon, the line
    // "news_line", the arrow, and the text; with whiteBacking a white 320 x 44 backing behind it.
    static std::shared_ptr<UserCenterListTableViewCell> listRow(platform::TableView& tableView,
                                                                const std::string& reuseIdentifier,
                                                                const std::string& text, bool whiteBacking);

private:
    std::shared_ptr<platform::ImageView> backImgView_;
    std::shared_ptr<platform::ImageView> lineImgView_;
    std::shared_ptr<platform::ImageView> jiantouImgView_;
    std::shared_ptr<platform::ImageView> iconImgView_;
    std::shared_ptr<platform::Label> contentLabel_;
    std::shared_ptr<platform::Label> contentTextLabel_;
};

}  // namespace marlevo
