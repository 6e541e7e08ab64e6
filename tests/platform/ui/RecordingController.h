/*
 * Wraps any controller base so that each life-cycle callback appends a named line to a log shared
 * between instances. A test can then assert the exact interleaving of callbacks across several
 * controllers, including a navigation controller and its children. viewDidLoad also bumps a
 * counter.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace uitest {

// Lines such as "A.willAppear(1)" in the order the callbacks ran.
using CallLog = std::vector<std::string>;

// Writes each of its life-cycle callbacks to a shared log under its name.
template <typename Base>
class Recording : public Base {
public:
    Recording(std::string name, std::shared_ptr<CallLog> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    // Counts viewDidLoad calls, letting a test check that a view was loaded only once.
    int loads = 0;

protected:
    void viewDidLoad() override {
        ++loads;
        record("viewDidLoad");
    }
    void viewWillAppear(bool animated) override { record("willAppear", animated); }
    void viewDidAppear(bool animated) override { record("didAppear", animated); }
    void viewWillDisappear(bool animated) override { record("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { record("didDisappear", animated); }

private:
    void record(const std::string& what) { log_->push_back(name_ + "." + what); }
    void record(const std::string& what, bool animated) {
        log_->push_back(name_ + "." + what + "(" + (animated ? "1" : "0") + ")");
    }

    std::string name_;
    // Shared, so every recorder built with the same pointer appends to one vector in true call
    // order.
    std::shared_ptr<CallLog> log_;
};

using RecordingController = Recording<platform::ViewController>;
using RecordingNavigation = Recording<platform::NavigationController>;

}  // namespace uitest
