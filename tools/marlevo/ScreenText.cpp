#include "tools/marlevo/ScreenText.h"

#include <algorithm>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace marlevo::console {

namespace {

using platform::View;

constexpr double kMinimumVisibleAlpha = 0.01;
constexpr const char* kSecureDot = "\u2022";
constexpr const char* kCursor = "|";
constexpr const char* kBackArrow = "\u2039 ";

bool isShown(const View& view) {
    return !view.isHidden() && view.alpha() >= kMinimumVisibleAlpha;
}

std::string withTag(std::string text, const View& view) {
    if (view.tag() != 0) {
        text += (text.empty() ? "#" : " #") + std::to_string(view.tag());
    }
    return text;
}

std::string buttonText(const platform::Button& button) {
    std::string text;
    if (auto title = button.currentTitle(); title && !title->empty()) {
        text = *title;
    } else if (auto image = button.currentImage(); image && !image->name().empty()) {
        text = "image " + image->name();
    } else if (auto background = button.currentBackgroundImage(); background && !background->name().empty()) {
        text = "image " + background->name();
    } else if (button.tag() == 0) {
        text = "button";
    }
    text = withTag(std::move(text), button);
    if (!button.isEnabled()) {
        text += " (disabled)";
    }
    if (button.isSelected()) {
        text += " *";
    }
    return "[" + text + "]";
}

std::string fieldText(const platform::TextInput& input) {
    std::string value;
    if (input.isSecureTextEntry()) {
        for (std::size_t i = 0; i < input.textLength(); ++i) {
            value += kSecureDot;
        }
    } else {
        value = input.text();
    }
    if (input.isFirstResponder()) {
        value += kCursor;
    }
    std::string text;
    if (input.placeholder().empty()) {
        text = value;
    } else if (value.empty()) {
        text = "(" + input.placeholder() + ")";
    } else {
        text = input.placeholder() + ": " + value;
    }
    return "<" + withTag(std::move(text), input) + ">";
}

// What a row shows: the texts in it, in tree order.
void collectTexts(const View& view, std::vector<std::string>& texts) {
    if (!isShown(view)) {
        return;
    }
    if (auto* label = dynamic_cast<const platform::Label*>(&view)) {
        if (!label->text().empty()) {
            texts.push_back(label->text());
        }
        return;
    }
    if (auto* button = dynamic_cast<const platform::Button*>(&view)) {
        texts.push_back(buttonText(*button));
        return;
    }
    if (auto* input = dynamic_cast<const platform::TextInput*>(&view)) {
        texts.push_back(fieldText(*input));
        return;
    }
    for (const auto& subview : view.subviews()) {
        collectTexts(*subview, texts);
    }
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

class Writer {
public:
    explicit Writer(platform::ScreenLookup& inspector) : inspector_(inspector) {}

    void walk(View& view) {
        if (!isShown(view)) {
            return;
        }
        if (platform::ScreenLookup::isOverlay(view)) {
            overlays_.push_back(&view);
            return;
        }
        if (auto* bar = dynamic_cast<platform::NavigationBar*>(&view)) {
            if (shows(*bar)) {
                line(barText(*bar));
            }
            // The bar's line has its title and items; only the screen's custom views follow it.
            for (const auto& subview : bar->subviews()) {
                if (!bar->isOwnView(*subview)) {
                    walk(*subview);
                }
            }
            return;
        } else if (auto* button = dynamic_cast<platform::Button*>(&view)) {
            if (shows(*button)) {
                buttonLine(*button);
            }
            return;
        } else if (auto* label = dynamic_cast<platform::Label*>(&view)) {
            if (!label->text().empty() && shows(*label)) {
                line(label->text());
            }
            return;
        } else if (auto* input = dynamic_cast<platform::TextInput*>(&view)) {
            if (shows(*input)) {
                line(fieldText(*input));
            }
            return;
        } else if (auto* control = dynamic_cast<platform::Switch*>(&view)) {
            if (shows(*control)) {
                line("(" + withTag(std::string("switch ") + (control->isOn() ? "on" : "off"), *control) +
                     ")");
            }
            return;
        } else if (auto* pages = dynamic_cast<platform::PageControl*>(&view)) {
            if (pages->numberOfPages() > 0 && shows(*pages)) {
                line("(page " + std::to_string(pages->currentPage() + 1) + "/" +
                     std::to_string(pages->numberOfPages()) + ")");
            }
            return;
        } else if (isSpinning(view)) {
            if (shows(view)) {
                line("(loading)");
            }
            return;
        } else if (auto* table = dynamic_cast<platform::TableView*>(&view)) {
            tableLines(*table);
            return;
        }
        // A navigation bar stands above the screen it belongs to, though it is drawn after it.
        for (const auto& subview : view.subviews()) {
            if (dynamic_cast<platform::NavigationBar*>(subview.get()) != nullptr) {
                walk(*subview);
            }
        }
        for (const auto& subview : view.subviews()) {
            if (dynamic_cast<platform::NavigationBar*>(subview.get()) == nullptr) {
                walk(*subview);
            }
        }
    }

    void overlayLines() {
        for (View* overlay : overlays_) {
            if (auto* hud = dynamic_cast<platform::ProgressHUD*>(overlay)) {
                if (!hud->isShowing()) {
                    continue;
                }
                std::vector<std::string> parts;
                for (const auto* text : {&hud->labelText(), &hud->detailsLabelText()}) {
                    if (!text->empty()) {
                        parts.push_back(*text);
                    }
                }
                line("(( " + (parts.empty() ? std::string("...") : joined(parts, " - ")) + " ))");
            } else if (auto* alert = dynamic_cast<platform::AlertView*>(overlay)) {
                if (alert->isVisible()) {
                    panelLine(alert->title(), alert->message(), alert->buttonTitles());
                }
            } else if (auto* sheet = dynamic_cast<platform::ActionSheet*>(overlay)) {
                if (sheet->isVisible()) {
                    panelLine(sheet->title(), "", sheet->buttonTitles());
                }
            }
        }
    }

    std::string text() const { return joined(lines_, "\n") + (lines_.empty() ? "" : "\n"); }

    void line(std::string text) {
        lines_.push_back(std::move(text));
        lastButtonRow_ = nullptr;
    }

private:
    bool shows(const View& view) { return inspector_.isOnScreenUnderOverlays(view); }

    static bool isSpinning(const View& view) {
        if (auto* spinner = dynamic_cast<const platform::ActivityIndicator*>(&view)) {
            return spinner->isAnimating();
        }
        if (auto* indicator = dynamic_cast<const platform::LoadingIndicator*>(&view)) {
            return indicator->isAnimating();
        }
        return false;
    }

    // Buttons side by side in one view (a tab bar, a row of choices) share a line, left to right.
    void buttonLine(const platform::Button& button) {
        const double y = button.frame().y();
        if (lastButtonRow_ == nullptr || lastButtonRow_ != button.superview() || lastButtonY_ != y) {
            line({});
            lastButtonRow_ = button.superview();
            lastButtonY_ = y;
            rowButtons_.clear();
        }
        rowButtons_.emplace_back(button.frame().x(), buttonText(button));
        std::stable_sort(rowButtons_.begin(), rowButtons_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> texts;
        for (const auto& entry : rowButtons_) {
            texts.push_back(entry.second);
        }
        lines_.back() = joined(texts, "  ");
    }

    static std::string barText(const platform::NavigationBar& bar) {
        std::vector<std::string> parts;
        if (bar.showsBackItem()) {
            parts.push_back("[" + std::string(kBackArrow) + bar.backItemTitle() + "]");
        }
        if (auto left = bar.leftBarButtonItem(); left && !left->customView && !left->title.empty()) {
            parts.push_back("[" + left->title + "]");
        }
        parts.push_back(bar.title().empty() ? "(no title)" : bar.title());
        if (auto right = bar.rightBarButtonItem(); right && !right->customView && !right->title.empty()) {
            parts.push_back("[" + right->title + "]");
        }
        return joined(parts, "  ");
    }

    void tableLines(platform::TableView& table) {
        // The header, footer and section views first, then the rows in order.
        for (const auto& subview : table.subviews()) {
            if (dynamic_cast<platform::TableViewCell*>(subview.get()) == nullptr) {
                walk(*subview);
            }
        }
        const bool sections = table.numberOfSections() > 1;
        int before = 0;
        int after = 0;
        bool seenShown = false;
        std::vector<std::string> rows;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
                const platform::IndexPath path{section, row};
                auto cell = table.cellForRowAtIndexPath(path);
                if (!cell || !isShown(*cell) || !shows(*cell)) {
                    (seenShown ? after : before) += 1;
                    continue;
                }
                seenShown = true;
                after = 0;
                std::vector<std::string> texts;
                collectTexts(*cell, texts);
                const std::string index =
                    sections ? std::to_string(section) + "." + std::to_string(row) : std::to_string(row);
                rows.push_back("  " + index + "  " + joined(texts, "  "));
            }
        }
        if (before > 0) {
            line("  (" + rowCount(before) + " above)");
        }
        for (auto& row : rows) {
            line(std::move(row));
        }
        if (after > 0 && seenShown) {
            line("  (" + rowCount(after) + " below)");
        }
    }

    static std::string rowCount(int count) {
        return std::to_string(count) + (count == 1 ? " more row" : " more rows");
    }

    void panelLine(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons) {
        std::string text = "!! " + title;
        if (!message.empty()) {
            text += (title.empty() ? "" : ": ") + message;
        }
        for (const auto& button : buttons) {
            text += "  [" + button + "]";
        }
        line(std::move(text));
    }

    platform::ScreenLookup& inspector_;
    std::vector<std::string> lines_;
    std::vector<View*> overlays_;
    const View* lastButtonRow_ = nullptr;
    double lastButtonY_ = 0;
    // The buttons of the last line, by their left edge.
    std::vector<std::pair<double, std::string>> rowButtons_;
};

}  // namespace

std::string ScreenText::render(const std::shared_ptr<platform::Window>& window) {
    if (!window) {
        return "== (no window) ==\n";
    }
    platform::ScreenLookup inspector(window);
    window->layoutIfNeeded();
    std::vector<std::string> names;
    for (const auto& controller : inspector.shownControllers()) {
        names.push_back(controller->className());
    }
    Writer writer(inspector);
    writer.line("== " + (names.empty() ? std::string("(no screen)") : joined(names, " > ")) + " ==");
    writer.walk(*window);
    writer.overlayLines();
    return writer.text();
}

}  // namespace marlevo::console
