/*
 * Shows picker wheels as columns of labels around a gray middle band. wheels_ caches each wheel's
 * titles and selected row. It changes only through the reload and select methods, and each of them
 * ends in rebuildRows, which replaces the labels. The data source gives the counts and the
 * delegate gives the titles; both are held weakly and skipped when gone. selectRow changes a
 * selection silently, while turnWheel also tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

// Rows shown above and below the selected one.
constexpr int kPickerRowsAround = 2;
constexpr double kPickerFontSize = 18;
constexpr double kPickerSideFontSize = 15;

}  // namespace

PickerView::PickerView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
}

int PickerView::numberOfRowsInComponent(int component) const {
    // An out-of-range component counts as having no rows, which selectedRowInComponent and
    // selectRow rely on to ignore it.
    if (component < 0 || component >= numberOfComponents()) {
        return 0;
    }
    return static_cast<int>(wheels_[static_cast<std::size_t>(component)].titles.size());
}

std::vector<std::string> PickerView::titlesOfComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) {
        return {};
    }
    return wheels_[static_cast<std::size_t>(component)].titles;
}

int PickerView::selectedRowInComponent(int component) const {
    if (numberOfRowsInComponent(component) == 0) {
        return -1;
    }
    return wheels_[static_cast<std::size_t>(component)].selected;
}

PickerView::Wheel PickerView::loadWheel(int component) {
    Wheel wheel;
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    // Without a data source the wheel is empty. Without a delegate each row still exists but has
    // an empty title. A negative row count is treated as zero.
    if (!source) {
        return wheel;
    }
    const int rows = std::max(0, source->numberOfRowsInComponent(*this, component));
    for (int row = 0; row < rows; ++row) {
        wheel.titles.push_back(delegate ? delegate->titleForRow(*this, row, component) : std::string());
    }
    return wheel;
}

void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    const int count = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
    // Built apart from wheels_ so the old selections stay readable while the new wheels are
    // loaded.
    std::vector<Wheel> wheels;
    for (int component = 0; component < count; ++component) {
        Wheel wheel = loadWheel(component);
        if (component < numberOfComponents()) {
            wheel.selected = wheels_[static_cast<std::size_t>(component)].selected;
        }
        // Clamped to the new rows: a selection of 7 on a wheel that now has 3 rows becomes 2, and
        // an empty wheel gets 0.
        wheel.selected =
            std::clamp(wheel.selected, 0, std::max(0, static_cast<int>(wheel.titles.size()) - 1));
        wheels.push_back(std::move(wheel));
    }
    wheels_ = std::move(wheels);
    rebuildRows();
}

void PickerView::reloadComponent(int component) {
    if (component < 0 || component >= numberOfComponents()) {
        return;
    }
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    // Read before the reload, because loadWheel returns a wheel whose selection is back at 0.
    const int selected = wheel.selected;
    wheel = loadWheel(component);
    wheel.selected = std::clamp(selected, 0, std::max(0, static_cast<int>(wheel.titles.size()) - 1));
    rebuildRows();
}

void PickerView::selectRow(int row, int component, bool /*animated*/) {
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) {
        return;
    }
    // Rows outside the wheel are clamped: row 9 of a 4-row wheel selects row 3.
    wheels_[static_cast<std::size_t>(component)].selected = std::clamp(row, 0, rows - 1);
    rebuildRows();
}

bool PickerView::turnWheel(int component, int row) {
    // Unlike selectRow, an out-of-range row is refused rather than clamped, so the delegate hears
    // only of rows that exist.
    if (row < 0 || row >= numberOfRowsInComponent(component)) {
        return false;
    }
    selectRow(row, component, true);
    if (auto delegate = delegate_.lock()) {
        delegate->didSelectRow(*this, row, component);
    }
    return true;
}

// The labels of the rows in view: the selected row in the middle band, a few on each side of it.
void PickerView::rebuildRows() {
    // Old labels are always dropped and rebuilt from wheels_. The band is created once and only
    // re-framed, so it survives rebuilds.
    for (const auto& label : rowLabels_) {
        label->removeFromSuperview();
    }
    rowLabels_.clear();
    const double width = bounds().width();
    // With the default height of 216 and rows of 36, the band's top is (216 - 36) / 2 = 90.
    const double middle = (bounds().height() - kRowHeight) / 2;
    if (!band_) {
        band_ = View::make<View>();
        band_->setBackgroundColor(Color(0.93, 0.93, 0.93));
        addSubview(band_);
    }
    band_->setFrame(Rect(0, middle, width, kRowHeight));
    // With no wheels the band is still placed, but no labels are made.
    if (wheels_.empty()) {
        return;
    }
    const double columnWidth = width / static_cast<double>(wheels_.size());
    for (std::size_t component = 0; component < wheels_.size(); ++component) {
        const Wheel& wheel = wheels_[component];
        // At most five labels per wheel, and rows past either end are skipped. Each label sits 36
        // points per offset from the band, so offsets -2 and 2 land at y 18 and 162 in the example
        // above.
        for (int offset = -kPickerRowsAround; offset <= kPickerRowsAround; ++offset) {
            const int row = wheel.selected + offset;
            if (row < 0 || row >= static_cast<int>(wheel.titles.size())) {
                continue;
            }
            auto label = View::make<Label>(Rect(columnWidth * static_cast<double>(component),
                                                middle + kRowHeight * offset, columnWidth, kRowHeight));
            label->setBackgroundColor(std::nullopt);
            label->setTextAlignment(TextAlignment::Center);
            label->setFont(Font::systemFont(offset == 0 ? kPickerFontSize : kPickerSideFontSize));
            label->setTextColor(offset == 0 ? Color::black() : Color::gray());
            label->setText(wheel.titles[static_cast<std::size_t>(row)]);
            addSubview(label);
            rowLabels_.push_back(std::move(label));
        }
    }
}

void PickerView::describeOnScreen(ScreenDescription& screen) const {
    if (!screen.shows(*this)) {
        return;
    }
    for (std::size_t component = 0; component < wheels_.size(); ++component) {
        const Wheel& wheel = wheels_[component];
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < wheel.titles.size(); ++row) {
            const std::string title = ScreenDescription::escaped(wheel.titles[row]);
            rows.push_back(static_cast<int>(row) == wheel.selected ? "[" + title + "]" : title);
        }
        screen.line("(wheel " + std::to_string(component) + ": " + ScreenDescription::joined(rows, " | ") +
                    ")");
    }
}

std::string PickerView::descriptionDetails() const {
    // For example "2 wheels 0 3": the wheel count, then each wheel's selected row.
    std::string details = std::to_string(wheels_.size()) + " wheels";
    for (std::size_t component = 0; component < wheels_.size(); ++component) {
        details += " " + std::to_string(wheels_[component].selected);
    }
    return details;
}

}  // namespace platform
