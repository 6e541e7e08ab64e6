/*
 * Declares the search-history row and the delegate that receives its delete button. The cell holds
 * its delegate weakly, so the row never keeps the delegate alive, and a touch after the delegate
 * is gone does nothing. The constructor makes the label, button and separator, and they live as
 * long as the cell. kDeleteImage names the picture shown on the delete button.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

// Receives a history row's delete button, with the row's text.
class AppSearchHistoryTableViewCellDelegate {
public:
    virtual ~AppSearchHistoryTableViewCellDelegate() = default;
    // text is whatever the row's label shows at the moment of the touch.
    virtual void removeSelectedCell(const std::string& text) = 0;
};

// A row of the search history: the query and a delete button showing "del".
class AppSearchHistoryTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kDeleteImage[] = "del";

    explicit AppSearchHistoryTableViewCell(std::string reuseIdentifier = {});
    ~AppSearchHistoryTableViewCell() override;

    std::shared_ptr<AppSearchHistoryTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AppSearchHistoryTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<platform::Button>& delButton() const { return delButton_; }
    const std::shared_ptr<platform::ImageView>& cellLineImageView() const { return cellLineImageView_; }

    // Public, so the delete can also be triggered without a touch on the button.
    void deleteSingleHistory();

private:
    void initSubControls();

    std::weak_ptr<AppSearchHistoryTableViewCellDelegate> delegate_;
    std::shared_ptr<platform::Label> contentLabel_;
    std::shared_ptr<platform::Button> delButton_;
    std::shared_ptr<platform::ImageView> cellLineImageView_;
};

}  // namespace marlevo
