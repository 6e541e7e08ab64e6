/*
 * Builds a two- or three-wheel area picker on a picker view from a nested array of places that it
 * reads each time it is shown. showInView pulls the array from the data source, puts every wheel
 * on row 0, fills locate_ and slides the view up. Wheels answers the picker's row counts and
 * titles by walking places_ with the rows now selected in the wheels above. It forwards each turn
 * to turned, which reloads and rewinds the lower wheels, recomputes locate_ and tells the
 * delegate. Lists are returned as references into places_, so they last only until places_ is
 * replaced.
 */
#include "platform/ui/AreaPickerView.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/PickerView.h"

namespace platform {

namespace {

// Dictionary keys of the place data: a province's name and its cities, then a city's name and its
// district list.
constexpr char kAreaStateKey[] = "state";
constexpr char kAreaCitiesKey[] = "cities";
constexpr char kAreaCityKey[] = "city";
constexpr char kAreaDistrictsKey[] = "areas";

// The array under the key of a dictionary; an empty one for anything else.
const Value& areaList(const Value& place, const char* key) {
    // One shared empty array, so the reference returned for a place without a list stays valid
    // after the call.
    static const Value empty = Value::array();
    const Value* list = place.find(key);
    return list != nullptr && list->isArray() ? *list : empty;
}

// The text of a value, or "" when asString gives no text.
std::string areaName(const Value& place) {
    const std::string* text = place.asString();
    return text != nullptr ? *text : std::string();
}

}  // namespace

// The inner picker's data source and delegate, on behalf of the area picker that owns it.
class AreaPickerView::Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Wheels(AreaPickerView& owner) : owner_(owner) {}

    int numberOfComponentsInPickerView(PickerView&) override { return owner_.wheelCount(); }

    int numberOfRowsInComponent(PickerView& picker, int component) override {
        return static_cast<int>(list(picker, component).size());
    }

    std::string titleForRow(PickerView& picker, int row, int component) override {
        const Value& place = list(picker, component).at(static_cast<std::size_t>(row));
        // Province rows are dictionaries named under "state" and city rows dictionaries named
        // under "city", while district rows are the name strings themselves.
        switch (component) {
            case 0:
                return areaName(place[kAreaStateKey]);
            case 1:
                return areaName(place[kAreaCityKey]);
            default:
                return areaName(place);
        }
    }

    void didSelectRow(PickerView&, int, int component) override { owner_.turned(component); }

private:
    // A negative row from the picker is read as row 0, so the lists below follow the first entry.
    static int selected(PickerView& picker, int component) {
        return std::max(0, picker.selectedRowInComponent(component));
    }

    // The list a wheel shows is looked up anew on each call: the provinces, the cities of the
    // selected province, or the districts of the selected city of the selected province.
    const Value& list(PickerView& picker, int component) const {
        switch (component) {
            case 0:
                return owner_.provinces();
            case 1:
                return owner_.cities(selected(picker, 0));
            default:
                return owner_.districts(selected(picker, 0), selected(picker, 1));
        }
    }

    AreaPickerView& owner_;
};

// The 320-wide frame holds only until showInView resizes the picker to the width of its host.
AreaPickerView::AreaPickerView(AreaPickerStyle style, std::weak_ptr<AreaPickerDelegate> delegate,
                               std::weak_ptr<AreaPickerDataSource> dataSource)
    : View(Rect(0, 0, 320, kHeight)),
      style_(style),
      delegate_(std::move(delegate)),
      dataSource_(std::move(dataSource)),
      places_(Value::array()),
      wheels_(std::make_shared<Wheels>(*this)),
      picker_(View::make<PickerView>(Rect(0, 0, 320, kHeight))) {
    setBackgroundColor(Color::white());
    picker_->setDataSource(wheels_);
    picker_->setDelegate(wheels_);
    addSubview(picker_);
}

AreaPickerView::~AreaPickerView() {
    // Wheels refers back to this object, and picker() hands out the picker, which can outlive it,
    // so the picker's links to wheels_ are cleared here.
    picker_->setDataSource({});
    picker_->setDelegate({});
}

const Value& AreaPickerView::provinces() const {
    return places_;
}

const Value& AreaPickerView::cities(int province) const {
    return areaList(places_.at(static_cast<std::size_t>(province)), kAreaCitiesKey);
}

const Value& AreaPickerView::districts(int province, int city) const {
    return areaList(cities(province).at(static_cast<std::size_t>(city)), kAreaDistrictsKey);
}

void AreaPickerView::showInView(View& view) {
    // With no data source, no data or a value that is not an array, places_ becomes an empty
    // array.
    std::optional<Value> data;
    if (auto source = dataSource_.lock()) {
        data = source->areaPickerData(*this);
    }
    places_ = data && data->isArray() ? std::move(*data) : Value::array();

    const Rect area = view.bounds();
    // Starts just below the host's bottom edge at full host width; the animation raises it by
    // kHeight, so with a host 568 high the top goes from 568 to 352.
    setFrame(Rect(0, area.height(), area.width(), kHeight));
    picker_->setFrame(Rect(0, 0, area.width(), kHeight));
    // Reloads before selecting row 0, so every wheel counts its rows from the new places_.
    picker_->reloadAllComponents();
    for (int component = 0; component < wheelCount(); ++component) {
        picker_->selectRow(0, component, false);
    }
    // locate_ is filled before the view appears, and the delegate is not told.
    updateLocation();
    view.addSubview(shared_from_this());
    Animation::animate(kSlideDuration,
                       [this, area] { setFrame(Rect(0, area.height() - kHeight, area.width(), kHeight)); });
}

void AreaPickerView::cancelPicker() {
    // Cleared before the slide, so no turn during the slide reaches the delegate.
    delegate_.reset();
    View* container = superview();
    // Not in a superview: there is nothing to slide or remove.
    if (!container) {
        return;
    }
    const Rect area = container->bounds();
    auto self = shared_from_this();
    // The picker stays alive until it has slid away.
    Animation::animate(
        kSlideDuration, [this, area] { setFrame(Rect(0, area.height(), area.width(), kHeight)); },
        [self](bool) { self->removeFromSuperview(); });
}

void AreaPickerView::turned(int component) {
    // Each lower wheel's list depends on the rows above it, so it is reloaded and put on row 0 in
    // order; turning the province wheel of a three-wheel picker reloads wheel 1, then wheel 2,
    // which then reads wheel 1's new row.
    for (int below = component + 1; below < wheelCount(); ++below) {
        picker_->reloadComponent(below);
        picker_->selectRow(0, below, false);
    }
    updateLocation();
    if (auto delegate = delegate_.lock()) {
        delegate->pickerDidChaneStatus(*this);
    }
}

// Reads the current rows, with negative rows read as 0, into locate_; the district stays empty in
// the two-wheel style, which has no wheel 2.
void AreaPickerView::updateLocation() {
    auto row = [this](int component) { return std::max(0, picker_->selectedRowInComponent(component)); };
    const Value& province = provinces().at(static_cast<std::size_t>(row(0)));
    const Value& city = cities(row(0)).at(static_cast<std::size_t>(row(1)));
    // Names pass through areaName, so a place that is not a dictionary or a name that is not text
    // yields "".
    locate_.state = areaName(province[kAreaStateKey]);
    locate_.city = areaName(city[kAreaCityKey]);
    locate_.district = style_ == AreaPickerStyle::ProvinceCityDistrict
                           ? areaName(districts(row(0), row(1)).at(static_cast<std::size_t>(row(2))))
                           : std::string();
}

}  // namespace platform
