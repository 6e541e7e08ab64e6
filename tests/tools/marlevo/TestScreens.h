/*
 * Builds a small app for the console tests. The delegate makes a 320 by 568 window whose root is a
 * navigation controller over FirstScreen, plus a two-tab bar along the bottom. FirstScreen's Next
 * button pushes a new SecondScreen. SecondScreen's Warn button shows an alert that the screen
 * itself answers by writing the chosen button's title into a label. Taps are recorded in public
 * fields the tests can read: tabsChosen for tabs, rows->selected for list rows and pushes for
 * remote notification payloads.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// A small app of the tests' own: two screens in a navigation controller, a button that pushes,
// a button that shows an alert, a password field and a list.
namespace consoletest {

using namespace platform;

inline std::shared_ptr<Button> makeButton(const std::string& title, Rect frame) {
    auto button = View::make<Button>(frame);
    button->setTitle(title);
    return button;
}

inline std::shared_ptr<Label> makeLabel(const std::string& text, Rect frame) {
    auto label = View::make<Label>(frame);
    label->setText(text);
    return label;
}

// Rows "Item 0", "Item 1"... 44 points high.
class ItemRows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit ItemRows(int count) : count_(count) {}
    // The section argument is ignored, so every section the table asks about gets count_ rows.
    int numberOfRowsInSection(TableView&, int) override { return count_; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        // Cells are reused under the "item" identifier, and only a newly made cell gets a label,
        // so a reused cell keeps its label and only has the text reset below.
        auto cell = table.dequeueReusableCellWithIdentifier("item");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "item");
            cell->contentView()->addSubview(makeLabel("", Rect(10, 0, 200, 44)));
        }
        // The label is taken as the content view's first subview, which holds because it is the
        // only subview this code adds. Row 3 shows "Item 3".
        auto* label = dynamic_cast<Label*>(cell->contentView()->subviews().front().get());
        label->setText("Item " + std::to_string(indexPath.row));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) override {
        // Rows are appended in the order tapped, repeats included, so two taps on row 2 give {2,
        // 2}.
        selected.push_back(indexPath.row);
    }

    std::vector<int> selected;

private:
    int count_;
};

class SecondScreen : public ViewController, public AlertViewDelegate {
public:
    void clickedButtonAtIndex(AlertView& alert, int index) override {
        // A button index with no title gives "Answer: " with nothing after it.
        answer_->setText("Answer: " + alert.buttonTitleAtIndex(index).value_or(""));
    }

protected:
    void viewDidLoad() override {
        setTitle("Second");
        view()->setBackgroundColor(Color::white());
        auto warn = makeButton("Warn", Rect(20, 100, 120, 44));
        warn->addTarget(
            this,
            [this](Control&) {
                // The delegate passed is this screen itself, got through shared_from_this and cast
                // to AlertViewDelegate, with Cancel as the cancel title and OK as the one other
                // button.
                auto alert = View::make<AlertView>(
                    "Careful", "Really?", std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()),
                    std::string("Cancel"), std::vector<std::string>{"OK"});
                alert->show();
            },
            ControlEventTouchUpInside);
        view()->addSubview(warn);
        // Kept in answer_ so clickedButtonAtIndex can write into it; it starts empty.
        answer_ = makeLabel("", Rect(20, 160, 200, 30));
        view()->addSubview(answer_);
    }

private:
    std::shared_ptr<Label> answer_;
};

class FirstScreen : public ViewController {
protected:
    void viewDidLoad() override {
        setTitle("First");
        view()->setBackgroundColor(Color::white());
        view()->addSubview(makeLabel("Welcome", Rect(20, 20, 200, 30)));
        auto next = makeButton("Next", Rect(20, 60, 120, 44));
        // Each tap makes a fresh SecondScreen and pushes it, animated, onto this screen's
        // navigation controller.
        next->addTarget(
            this,
            [this](Control&) { navigationController()->pushViewController(make<SecondScreen>(), true); },
            ControlEventTouchUpInside);
        view()->addSubview(next);
        auto password = View::make<TextField>(Rect(20, 120, 200, 30));
        password->setPlaceholder("Password");
        password->setSecureTextEntry(true);
        view()->addSubview(password);
        auto list = View::make<TableView>(Rect(0, 200, 320, 200));
        // The same ItemRows is both data source and delegate, so the rows drawn and the taps
        // recorded share one object.
        list->setDataSource(rows);
        list->setDelegate(rows);
        view()->addSubview(list);
    }

public:
    // Public and made with 10 rows, so tests can read rows->selected after tapping Item 0 to Item
    // 9.
    std::shared_ptr<ItemRows> rows = std::make_shared<ItemRows>(10);
};

// Makes the window with the first screen in a navigation controller and a bar of two tabs at the
// bottom; records the tabs chosen and the pushes delivered.
class TestDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(Application&, const Value&) override {
        // The network is there, without looking at the machine's.
        Reachability::shared().simulateStatus(ReachabilityStatus::ReachableViaWiFi);
        Reachability::shared().start();
        window = View::make<Window>(Rect(0, 0, 320, 568));
        first = ViewController::make<FirstScreen>();
        window->setRootViewController(NavigationController::withRoot(first));
        window->makeKeyAndVisible();
        // The bar fills the window's last 52 points, from y 516 to 568.
        tabBar = View::make<View>(Rect(0, 516, 320, 52));
        // Added right to left: the tabs count from the left edge.
        for (int index : {1, 0}) {
            // Index 1 gives "Two" at x 160 and index 0 gives "One" at x 0, each 160 wide, so
            // together they span the 320-point width.
            auto tab = makeButton(index == 0 ? "One" : "Two", Rect(160 * index, 0, 160, 52));
            // Each tab appends its own index, captured by value, so tapping One then Two records
            // {0, 1}.
            tab->addTarget(
                this, [this, index](Control&) { tabsChosen.push_back(index); }, ControlEventTouchUpInside);
            tabBar->addSubview(tab);
        }
        // The bar is added to the window itself, after the root controller is set, not to any
        // screen.
        window->addSubview(tabBar);
        return true;
    }
    void didReceiveRemoteNotification(Application&, const Value& payload) override {
        // Payloads are kept in arrival order.
        pushes.push_back(payload);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<FirstScreen> first;
    std::shared_ptr<View> tabBar;
    std::vector<int> tabsChosen;
    std::vector<Value> pushes;
};

}  // namespace consoletest
