#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class Label;
class PickerView;

// Where a picker view's wheels and rows come from. Held weakly.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

// What a picker view asks of and tells its delegate. Held weakly.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, int row, int component) = 0;
    // The user turned a wheel to the row (setting the row from code tells nothing).
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

// Wheels of rows side by side, each with one selected row, shown in the middle band with a few rows
// above and below it. The rows come from the data source when the picker is reloaded; a selection
// outside a wheel's rows is clamped to them. The rows are laid out for the frame the picker has
// when they are loaded or selected.
class PickerView : public View {
public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kRowHeight = 36;

    explicit PickerView(Rect frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::weak_ptr<PickerViewDelegate> delegate() const { return delegate_; }

    int numberOfComponents() const { return static_cast<int>(wheels_.size()); }
    int numberOfRowsInComponent(int component) const;
    // The wheel's row titles as last loaded.
    std::vector<std::string> titlesOfComponent(int component) const;
    // -1 for a wheel without rows or outside the wheels.
    int selectedRowInComponent(int component) const;

    // Reads every wheel again, keeping each selection where it still fits.
    void reloadAllComponents();
    void reloadComponent(int component);
    // Selects the row without telling the delegate.
    void selectRow(int row, int component, bool animated);

    // The user turns the wheel to the row: selects it, then tells the delegate. False when the wheel
    // or row does not exist (the console's and the tests' driver).
    bool turnWheel(int component, int row);

    // One line a wheel: "(wheel N: row | [selected] | row)".
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    struct Wheel {
        std::vector<std::string> titles;
        int selected = 0;
    };

    Wheel loadWheel(int component);
    void rebuildRows();

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<Wheel> wheels_;
    std::vector<std::shared_ptr<Label>> rowLabels_;
    std::shared_ptr<View> band_;
};

}  // namespace platform
