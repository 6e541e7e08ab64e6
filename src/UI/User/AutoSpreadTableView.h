#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"
#include "src/UI/User/AutoSpreadTableViewCellDelegate.h"
#include "src/UI/User/AutoSpreadTableViewDelegate.h"

namespace platform {
class TextField;
class ViewController;
}  // namespace platform

namespace marlevo {

// The drop-down of saved accounts under an account field. While the user types it offers, in list
// order, the saved accounts that begin exactly with the text, 40 points a row and at most 120
// points high (the rest scrolls); it hides on an empty text or when nothing matches. Choosing a
// row fills the field; a row's delete button is passed on to the screen. It is its own data source
// and delegate.
//
// Open, it lies on top of the screen's view and covers what lies under it: where its rows end
// part-way through a view of the screen (the password field under a single row), a cover in the
// screen's background colour hides the rest of that view down to its bottom, so that no piece of
// it shows below the rows.
class AutoSpreadTableView : public platform::TableView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public AutoSpreadTableViewCellDelegate {
public:
    static constexpr double kRowHeight = 40;
    static constexpr std::size_t kMostRowsShown = 3;
    static constexpr double kBorderWidth = 0.5;
    static constexpr char kBorderColour[] = "cccccc";

    // The settings given at creation.
    struct Options {
        // "ACOUseSourceFont": the rows' font; the field's font when not given.
        std::optional<platform::Font> aCOUseSourceFont;
    };

    // Made under the field (its left edge and width, 120 high), hidden, on top of the screen's
    // view; autocorrection goes off on the field.
    static std::shared_ptr<AutoSpreadTableView> initWithTextField(
        const std::shared_ptr<platform::TextField>& textField, platform::ViewController& inViewController,
        Options options);

    AutoSpreadTableView(platform::Rect frame, std::shared_ptr<platform::TextField> textField,
                        Options options);

    void setDataDelegate(std::weak_ptr<AutoSpreadTableViewDelegate> delegate) {
        dataDelegate_ = std::move(delegate);
    }
    // The accounts to match against; when there are some, the height follows the suggestions if
    // any, else the accounts.
    void setDataSourceOfTableArr(std::vector<std::string> accounts);
    const std::vector<std::string>& dataSourceOfTableArr() const { return dataSourceOfTableArr_; }
    // The accounts offered now (the last non-empty match).
    const std::vector<std::string>& suggestionOptions() const { return suggestionOptions_; }

    // 40 points per element up to three, 120 beyond; position and width kept.
    void renewViewFrameWithArr(const std::vector<std::string>& items);
    // Collects the accounts that begin with the text; true when something matched.
    bool substringIsInDictionary(const std::string& text);
    // The field's text changed.
    void textFieldValueChanged(platform::TextField& textField);
    // A deleted account leaves the suggestions; the drop-down takes the height of those left (0
    // when none are), reloads and stays as it is.
    void dropSuggestion(const std::string& account);
    void showOptionsView();
    void hideOptionsView();
    // The view below the rows that hides what they end part-way through; nullptr until needed.
    const std::shared_ptr<platform::View>& cover() const { return cover_; }

    // AutoSpreadTableViewCellDelegate
    void removeSelectedCell(const std::string& account) override;

    // The table's own questions. The table's row and cell look-ups stay reachable.
    using platform::TableView::cellForRowAtIndexPath;
    using platform::TableView::numberOfRowsInSection;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) override;

private:
    // Puts the cover under the rows, or hides it when they are hidden or cut through nothing.
    void updateCover();

    std::weak_ptr<AutoSpreadTableViewDelegate> dataDelegate_;
    std::vector<std::string> dataSourceOfTableArr_;
    std::vector<std::string> suggestionOptions_;
    Options options_;
    std::weak_ptr<platform::TextField> textField_;
    platform::Font cellLabelFont_;
    std::shared_ptr<platform::View> cover_;
};

}  // namespace marlevo
