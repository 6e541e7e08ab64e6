/*
 * Drops a list of saved accounts under a text field and filters it as the user types.
 * initWithTextField makes the table as its own data source and delegate, hidden, as wide as the
 * field and just under it, and adds it to the screen's view. The full list comes from
 * setDataSourceOfTableArr. On each textFieldValueChanged, the accounts that start with the typed
 * text become suggestionOptions_, and the table grows to at most kMostRowsShown rows and shows.
 * Choosing a row writes the account into the field and tells the data delegate, and a row's delete
 * goes to the delegate through removeSelectedCell. After every change of size or visibility,
 * updateCover repaints a band that covers the views the rows cut through.
 */
#include "src/UI/User/AutoSpreadTableView.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/AutoSpreadTableViewCell.h"

namespace marlevo {

std::shared_ptr<AutoSpreadTableView> AutoSpreadTableView::initWithTextField(
    const std::shared_ptr<platform::TextField>& textField, platform::ViewController& inViewController,
    Options options) {
    // It starts at the field's left edge and bottom, with the field's width, and is sized for the
    // most rows it ever shows until renewViewFrameWithArr shrinks it.
    const platform::Rect field = textField->frame();
    auto table = platform::View::make<AutoSpreadTableView>(
        platform::Rect(field.minX(), field.maxY(), field.width(), kMostRowsShown * kRowHeight), textField,
        std::move(options));
    // Weak pointers to itself, so the table is not kept alive by its own roles.
    table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(table));
    table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(table));
    table->setScrollEnabled(true);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setRowHeight(kRowHeight);
    // A thin edge sets the rows apart from the fields they lie over.
    table->layer().borderWidth = kBorderWidth;
    table->layer().borderColor = colorWithHexString(kBorderColour);
    textField->setAutocorrection(false);
    // Hidden until typing finds a match.
    table->setHidden(true);
    inViewController.view()->addSubview(table);
    return table;
}

AutoSpreadTableView::AutoSpreadTableView(platform::Rect frame, std::shared_ptr<platform::TextField> textField,
                                         Options options)
    : platform::TableView(frame, platform::TableViewStyle::Plain),
      options_(std::move(options)),
      textField_(textField),
      cellLabelFont_(textField->font()) {}

void AutoSpreadTableView::setDataSourceOfTableArr(std::vector<std::string> accounts) {
    dataSourceOfTableArr_ = std::move(accounts);
    // An empty list leaves the frame as it was. Otherwise the height follows the current
    // suggestions if there are any, else the whole list.
    if (!dataSourceOfTableArr_.empty()) {
        renewViewFrameWithArr(suggestionOptions_.empty() ? dataSourceOfTableArr_ : suggestionOptions_);
    }
}

void AutoSpreadTableView::renewViewFrameWithArr(const std::vector<std::string>& items) {
    // Capped at kMostRowsShown rows: two items give two rows of height, and none gives a height of
    // 0. The cover is redone because the bottom edge moved.
    const double height = static_cast<double>(std::min(items.size(), kMostRowsShown)) * kRowHeight;
    const platform::Rect frame = this->frame();
    setFrame(platform::Rect(frame.minX(), frame.minY(), frame.width(), height));
    updateCover();
}

// A case-sensitive prefix match: the accounts "138001" and "139002" with the text "138" give
// ["138001"]. On no match the previous suggestions are kept, and the caller hides the table
// instead.
bool AutoSpreadTableView::substringIsInDictionary(const std::string& text) {
    std::vector<std::string> matched;
    for (const std::string& account : dataSourceOfTableArr_) {
        if (account.size() >= text.size() && account.compare(0, text.size(), text) == 0) {
            matched.push_back(account);
        }
    }
    if (matched.empty()) {
        return false;
    }
    suggestionOptions_ = std::move(matched);
    return true;
}

void AutoSpreadTableView::textFieldValueChanged(platform::TextField& textField) {
    // Remembers the field that changed, so a chosen row is written into that field.
    textField_ = std::static_pointer_cast<platform::TextField>(textField.shared_from_this());
    if (textField.text().empty()) {
        hideOptionsView();
        return;
    }
    if (substringIsInDictionary(textField.text())) {
        renewViewFrameWithArr(suggestionOptions_);
        reloadData();
        showOptionsView();
    } else {
        hideOptionsView();
    }
}

void AutoSpreadTableView::dropSuggestion(const std::string& account) {
    // Every equal entry goes. When the last one goes, the table shrinks to a height of 0 rather
    // than being hidden.
    std::erase(suggestionOptions_, account);
    renewViewFrameWithArr(suggestionOptions_);
    reloadData();
}

void AutoSpreadTableView::showOptionsView() {
    flashScrollIndicators();
    setHidden(false);
    if (platform::View* screen = superview()) {
        // Brought above its sibling views, so the rows lie over the fields below the text field.
        screen->bringSubviewToFront(*this);
    }
    updateCover();
}

void AutoSpreadTableView::hideOptionsView() {
    setHidden(true);
    updateCover();
}

void AutoSpreadTableView::updateCover() {
    platform::View* screen = superview();
    const platform::Rect rows = frame();
    // The band below the rows, widened and deepened by every view its top edge or its bottom
    // edge cuts, until it cuts none. Views that begin above the rows (a backdrop of the whole
    // screen) are under the rows anyway and never cut.
    double left = rows.minX();
    double right = rows.maxX();
    double bottom = rows.maxY();
    // A hidden table, or one with no superview, cuts nothing, so the band stays empty and the
    // cover is hidden.
    bool grew = screen != nullptr && !isHidden();
    while (grew) {
        grew = false;
        for (const auto& view : screen->subviews()) {
            if (view.get() == this || view == cover_ || view->isHidden()) {
                continue;
            }
            const platform::Rect shown = view->frame();
            // For example, rows spanning y 100 to 200, with a field from 180 to 260, push the
            // bottom to 260. A button from 250 to 300 is then cut by that new bottom and pushes it
            // to 300. The cover fills 200 to 300, as wide as both views.
            const bool across = shown.minX() < right && left < shown.maxX() && shown.minY() >= rows.minY();
            const bool cut = (shown.minY() < rows.maxY() && rows.maxY() < shown.maxY()) ||
                             (bottom > rows.maxY() && shown.minY() < bottom && bottom < shown.maxY());
            if (across && cut && (shown.minX() < left || shown.maxX() > right || shown.maxY() > bottom)) {
                left = std::min(left, shown.minX());
                right = std::max(right, shown.maxX());
                bottom = std::max(bottom, shown.maxY());
                grew = true;
            }
        }
    }
    // Kept but hidden when nothing is cut, so a later call reuses it.
    if (bottom <= rows.maxY()) {
        if (cover_) {
            cover_->setHidden(true);
        }
        return;
    }
    if (!cover_) {
        cover_ = platform::View::make<platform::View>();
        // Only a picture: touches reach the views under it as they did before it was there.
        cover_->setUserInteractionEnabled(false);
    }
    // Painted in the screen's own colour, or white when the screen has none, so the band looks
    // like empty screen.
    cover_->setBackgroundColor(screen->backgroundColor().value_or(platform::Color::white()));
    cover_->setFrame(platform::Rect(left, rows.maxY(), right - left, bottom - rows.maxY()));
    // Inserted again below the rows each time, so it stays over the cut views but under the rows.
    screen->insertSubviewBelow(cover_, *this);
    cover_->setHidden(false);
}

void AutoSpreadTableView::removeSelectedCell(const std::string& account) {
    // The delegate is held weakly; once it is gone, a delete does nothing.
    if (auto delegate = dataDelegate_.lock()) {
        delegate->removeObject(account);
    }
}

int AutoSpreadTableView::numberOfRowsInSection(platform::TableView&, int /*section*/) {
    return static_cast<int>(suggestionOptions_.size());
}

std::shared_ptr<platform::TableViewCell> AutoSpreadTableView::cellForRowAtIndexPath(
    platform::TableView&, platform::IndexPath indexPath) {
    auto cell = dequeueCell<AutoSpreadTableViewCell>(AutoSpreadTableViewCell::kReuseIdentifier);
    if (!cell) {
        // A fresh cell is loaded at the table's width, and its delegate is set only then; reused
        // cells keep theirs.
        cell = AutoSpreadTableViewCell::loadFromInterfaceFile(frame().width());
        cell->setDelegate(std::weak_ptr<AutoSpreadTableViewCellDelegate>(platform::weakSelf(this)));
    }
    // The font option when one is given, otherwise the field's font as it was when the table was
    // made.
    cell->accountLabel()->setFont(options_.aCOUseSourceFont.value_or(cellLabelFont_));
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->accountLabel()->setText(row < suggestionOptions_.size() ? suggestionOptions_[row] : std::string());
    // The tag is the row index in suggestionOptions_, which tells the delete button which account
    // it belongs to.
    cell->delAccountButton()->setTag(indexPath.row);
    return cell;
}

std::optional<double> AutoSpreadTableView::heightForRowAtIndexPath(platform::TableView&,
                                                                   platform::IndexPath) {
    return kRowHeight;
}

void AutoSpreadTableView::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside suggestionOptions_, which reloadData may not yet reflect, is ignored.
    if (row >= suggestionOptions_.size()) {
        return;
    }
    // Held: the screen may change the suggestions while it is told.
    const std::string chosen = suggestionOptions_[row];
    if (auto field = textField_.lock()) {
        field->setText(chosen);
    }
    if (auto delegate = dataDelegate_.lock()) {
        // The index passed is the row in the suggestions, not the position in the full account
        // list.
        delegate->remindIsSaveOfpreviouslyAfterSelectedAccount(indexPath.row);
    }
    hideOptionsView();
}

}  // namespace marlevo
