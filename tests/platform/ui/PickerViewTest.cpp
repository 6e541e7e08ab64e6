// The picker view's wheels and the area picker over it: rows from the data source, turns reported,
// lower wheels reset by a turn, the place read off the wheels, and the picker rising and sliding away.

#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/AreaPickerView.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Serves a picker from rows, one inner vector per wheel, and records each turn the picker reports
// as a (component, row) pair, so tests can tell reported turns from selections made in code.
class Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::vector<std::string>> rows;
    std::vector<std::pair<int, int>> turns;  // (component, row)

    int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInComponent(PickerView&, int component) override {
        return static_cast<int>(rows[static_cast<std::size_t>(component)].size());
    }
    std::string titleForRow(PickerView&, int row, int component) override {
        return rows[static_cast<std::size_t>(component)][static_cast<std::size_t>(row)];
    }
    void didSelectRow(PickerView&, int row, int component) override { turns.emplace_back(component, row); }
};

// Hands the area picker whatever data holds and, on each status report, records the place the
// picker reads off its wheels at that moment.
class Places : public AreaPickerDataSource, public AreaPickerDelegate {
public:
    std::optional<Value> data;
    std::vector<AreaLocation> reports;

    std::optional<Value> areaPickerData(AreaPickerView&) override { return data; }
    void pickerDidChaneStatus(AreaPickerView& picker) override { reports.push_back(picker.locate()); }
};

// Builds one city entry in the dictionary shape the area picker reads: a "city" name and an
// "areas" array of district names.
Value city(const char* name, std::initializer_list<Value> districts) {
    return Value::dictionary({{"city", Value(name)}, {"areas", Value::array(districts)}});
}

// Builds one province entry: a "state" name and a "cities" array built with city.
Value province(const char* name, std::initializer_list<Value> cities) {
    return Value::dictionary({{"state", Value(name)}, {"cities", Value::array(cities)}});
}

using PickerViewTest = testsupport::EnvironmentTest;

TEST_F(PickerViewTest, WheelsShowTheirRowsAndReportOnlyTheUsersTurns) {
    auto wheels = std::make_shared<Wheels>();
    wheels->rows = {{"a", "b", "c"}, {"x", "y"}};
    auto picker = View::make<PickerView>(Rect(0, 0, 320, 216));
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    picker->reloadAllComponents();
    ASSERT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->titlesOfComponent(0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    picker->selectRow(2, 0, false);  // from code: nothing reported
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_TRUE(wheels->turns.empty());
    // turnWheel acts as a user's turn: in range, it selects the row, returns true and reports to
    // the delegate.
    EXPECT_TRUE(picker->turnWheel(1, 1));
    EXPECT_EQ(wheels->turns, (std::vector<std::pair<int, int>>{{1, 1}}));
    // Row 3 is past wheel 0's rows 0 to 2, -1 is negative, and there is no wheel 2 when there are
    // two wheels; each is refused and adds no turn.
    for (auto [component, row] : std::vector<std::pair<int, int>>{{0, 3}, {1, -1}, {2, 0}}) {
        EXPECT_FALSE(picker->turnWheel(component, row)) << component << " " << row;
    }
    EXPECT_EQ(wheels->turns.size(), 1u);

    // A reload keeps a selection that still fits and moves one that does not onto the last row.
    wheels->rows = {{"a"}, {"x", "y", "z"}};
    // Before this reload the selections are row 2 and row 1. Wheel 0 now has only row 0, so 2
    // moves onto it; wheel 1 now has three rows, so row 1 stays.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_NE(picker->describe().find("2 wheels"), std::string::npos);
}

class AreaPickerTest : public testsupport::EnvironmentTest {
protected:
    AreaPickerTest() {
        // Two provinces: 北京 with one city of two districts, and 广东 with 广州 (two districts) and 东莞,
        // which has none.
        places_->data = Value::array({
            province("北京", {city("北京", {Value("东城区"), Value("西城区")})}),
            province("广东", {city("广州", {Value("越秀区"), Value("天河区")}), city("东莞", {})}),
        });
        container_ = View::make<View>(Rect(0, 0, 320, 504));
    }

    // Each call makes a new picker with places_ as both data source and delegate and shows it in
    // the 320 x 504 container.
    std::shared_ptr<AreaPickerView> show(AreaPickerStyle style = AreaPickerStyle::ProvinceCityDistrict) {
        auto picker = View::make<AreaPickerView>(style, places_, places_);
        picker->showInView(*container_);
        return picker;
    }

    std::shared_ptr<Places> places_ = std::make_shared<Places>();
    std::shared_ptr<View> container_;
};

TEST_F(AreaPickerTest, ATurnResetsTheWheelsBelowAndReportsThePlace) {
    auto picker = show();
    PickerView& wheels = *picker->picker();
    ASSERT_EQ(wheels.numberOfComponents(), 3);
    // A freshly shown picker is on row 0 of every wheel, so it reads the first province, city and
    // district.
    EXPECT_EQ(picker->locate(), (AreaLocation{"北京", "北京", "东城区"}));
    EXPECT_TRUE(places_->reports.empty());  // showing chooses nothing

    ASSERT_TRUE(wheels.turnWheel(2, 1));
    EXPECT_EQ(places_->reports.back(), (AreaLocation{"北京", "北京", "西城区"}));

    // Turning the province wheel refills the city wheel with 广东's cities and puts the district
    // wheel back to row 0, although it was on row 1.
    ASSERT_TRUE(wheels.turnWheel(0, 1));
    EXPECT_EQ(wheels.titlesOfComponent(1), (std::vector<std::string>{"广州", "东莞"}));
    EXPECT_EQ(wheels.selectedRowInComponent(2), 0);
    EXPECT_EQ(places_->reports.back(), (AreaLocation{"广东", "广州", "越秀区"}));

    // Moves the district wheel off row 0 first, so the city turn that follows shows the district
    // wheel emptied, not left on a stale row.
    ASSERT_TRUE(wheels.turnWheel(2, 1));
    ASSERT_TRUE(wheels.turnWheel(1, 1));  // a city without districts
    EXPECT_EQ(wheels.numberOfRowsInComponent(2), 0);
    EXPECT_EQ(places_->reports.back(), (AreaLocation{"广东", "东莞", ""}));
    // One report per accepted turn: two district turns, one province turn and one city turn.
    EXPECT_EQ(places_->reports.size(), 4u);
}

TEST_F(AreaPickerTest, RisesFromTheBottomEdgeAndSlidesAwayWithoutItsDelegate) {
    auto picker = show();
    EXPECT_EQ(picker->superview(), container_.get());
    // 504 - 216: once shown, the 216-point picker sits flush with the container's bottom edge.
    EXPECT_EQ(picker->frame(), Rect(0, 504 - 216, 320, 216));
    auto rise = Animation::lastAnimation(*picker, AnimatedProperty::Frame);
    ASSERT_TRUE(rise);
    EXPECT_EQ(rise->duration, 0.3);

    // Cancelling drops the delegate at once and sets the frame just below the container (y 504),
    // yet the picker stays in the container until the 0.3-second slide has been advanced past.
    picker->cancelPicker();
    EXPECT_TRUE(picker->delegate().expired());
    // Row 5 is past the two provinces, so this turn is refused; row 1 is accepted, so the wheels
    // still work without a delegate.
    EXPECT_FALSE(picker->picker()->turnWheel(0, 5));
    ASSERT_TRUE(picker->picker()->turnWheel(0, 1));
    EXPECT_TRUE(places_->reports.empty());  // no one is told any more
    EXPECT_EQ(picker->frame(), Rect(0, 504, 320, 216));
    EXPECT_EQ(picker->superview(), container_.get());  // until it has slid away
    environment_.advance(0.3);
    EXPECT_EQ(picker->superview(), nullptr);
}

TEST_F(AreaPickerTest, BadPlacesReadAsEmptyAndTwoWheelsLeaveTheDistrictOut) {
    // Entries of the wrong shape: a plain string, a dictionary whose state is a number and whose
    // cities is a string, and in 广东 a number before 广州, whose one district is also a number.
    places_->data = Value::array({Value("not a province"),
                                  Value::dictionary({{"state", Value(12)}, {"cities", Value("none")}}),
                                  province("广东", {Value(7), city("广州", {Value(3)})})});
    auto picker = show();
    // Row 0 is the plain string, which yields no names, so every part of the place reads empty.
    EXPECT_EQ(picker->locate(), (AreaLocation{"", "", ""}));
    // Row 2 is 广东; 广州 lands on city row 1 because the number before it still takes row 0, and its
    // numeric district reads as an empty name.
    ASSERT_TRUE(picker->picker()->turnWheel(0, 2));
    ASSERT_TRUE(picker->picker()->turnWheel(1, 1));
    EXPECT_EQ(places_->reports.back(), (AreaLocation{"广东", "广州", ""}));

    // With no data at all the province wheel has no rows.
    places_->data = std::nullopt;
    EXPECT_EQ(show()->picker()->numberOfRowsInComponent(0), 0);

    places_->data = Value::array({province("广东", {city("广州", {Value("越秀区")})})});
    // The two-wheel style has no district wheel, so the district stays empty even though 广州 has
    // 越秀区.
    auto two = show(AreaPickerStyle::ProvinceCity);
    EXPECT_EQ(two->picker()->numberOfComponents(), 2);
    EXPECT_EQ(two->locate(), (AreaLocation{"广东", "广州", ""}));
}

}  // namespace
