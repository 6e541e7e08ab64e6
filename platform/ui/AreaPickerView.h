#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform {

class AreaPickerView;
class PickerView;

// The wheels an area picker shows: province and city, or province, city and district.
enum class AreaPickerStyle { ProvinceCity, ProvinceCityDistrict };

// Where the picker's places come from: an array of provinces, each {"state": name, "cities": [{"city":
// name, "areas": [district names]}]}, or nothing. Held weakly.
class AreaPickerDataSource {
public:
    virtual ~AreaPickerDataSource() = default;
    virtual std::optional<Value> areaPickerData(AreaPickerView& picker) = 0;
};

// Told after each turn of a wheel. Held weakly.
class AreaPickerDelegate {
public:
    virtual ~AreaPickerDelegate() = default;
    virtual void pickerDidChaneStatus(AreaPickerView& /*picker*/) {}
};

// The place on the wheels: "" for a part that has no name (a city without districts, say).
struct AreaLocation {
    std::string state;
    std::string city;
    std::string district;
    bool operator==(const AreaLocation&) const = default;
};

// A province, city and district picker over a picker view, as wide as the view it is shown in and
// standing on its bottom edge. Turning a wheel puts the wheels below it on their first row, then
// tells the delegate. Places that are not dictionaries, names that are not texts and lists that are
// not arrays read as empty.
class AreaPickerView : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr double kSlideDuration = 0.3;

    AreaPickerView(AreaPickerStyle style, std::weak_ptr<AreaPickerDelegate> delegate,
                   std::weak_ptr<AreaPickerDataSource> dataSource);
    ~AreaPickerView() override;

    AreaPickerStyle pickerStyle() const { return style_; }
    std::weak_ptr<AreaPickerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<AreaPickerDelegate> delegate) { delegate_ = std::move(delegate); }
    const AreaLocation& locate() const { return locate_; }
    const std::shared_ptr<PickerView>& picker() const { return picker_; }

    // Reads the places, then rises from the view's bottom edge onto it.
    void showInView(View& view);
    // Slides below the bottom edge and leaves its superview; the delegate is cleared at once.
    void cancelPicker();

private:
    class Wheels;

    const Value& provinces() const;
    const Value& cities(int province) const;
    const Value& districts(int province, int city) const;
    int wheelCount() const { return style_ == AreaPickerStyle::ProvinceCityDistrict ? 3 : 2; }
    void turned(int component);
    void updateLocation();

    AreaPickerStyle style_;
    std::weak_ptr<AreaPickerDelegate> delegate_;
    std::weak_ptr<AreaPickerDataSource> dataSource_;
    Value places_;
    AreaLocation locate_;
    std::shared_ptr<Wheels> wheels_;
    std::shared_ptr<PickerView> picker_;
};

}  // namespace platform
