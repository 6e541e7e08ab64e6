/*
 * Holds the out-of-line parts of ScreenDriver. The constructors check that there is a window.
 * expectByText and expectByTag wrap the finders and add a failure placed at the caller's location,
 * with the screen's dump attached. The clock calls go to the main loop of the current
 * AppEnvironment.
 */
#include "tests/support/ScreenDriver.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace testsupport {

// The key window is taken once, here. Without one, a non-fatal failure is added but the driver is
// still built, with a null window.
ScreenDriver::ScreenDriver() : actions_(platform::Application::shared().keyWindow()) {
    if (actions_.window() == nullptr) {
        ADD_FAILURE() << "ScreenDriver: the application has no key window";
    }
}

ScreenDriver::ScreenDriver(std::shared_ptr<platform::Window> window) : actions_(std::move(window)) {
    if (actions_.window() == nullptr) {
        ADD_FAILURE() << "ScreenDriver: no window to drive";
    }
}

// The loop is looked up again on each call rather than stored.
platform::RunLoop& ScreenDriver::loop() const {
    return platform::AppEnvironment::current().mainLoop();
}

// ADD_FAILURE_AT is non-fatal, so the test goes on and callers of the expect methods still get
// nullptr back.
void ScreenDriver::failAt(const SourceLocation& where, const std::string& what) const {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what << "\n" << dump();
}

platform::View* ScreenDriver::expectByText(std::string_view text, Match match, SourceLocation where) {
    platform::View* found = findByText(text, match);
    if (found == nullptr) {
        // For text "Save" with Match::Contains, the message reads: no visible view shows a text
        // containing "Save".
        failAt(where, std::string("no visible view shows ") +
                          (match == Match::Contains ? "a text containing " : "") + "\"" + std::string(text) +
                          "\"");
    }
    return found;
}

platform::View* ScreenDriver::expectByTag(int tag, SourceLocation where) {
    platform::View* found = findByTag(tag);
    if (found == nullptr) {
        failAt(where, "no visible view has tag " + std::to_string(tag));
    }
    return found;
}

void ScreenDriver::advance(double seconds) {
    loop().advance(seconds);
}

void ScreenDriver::runUntilIdle() {
    loop().runUntilIdle();
}

bool ScreenDriver::runUntil(const std::function<bool()>& predicate, double limitSeconds) {
    return loop().runUntil(predicate, limitSeconds);
}

}  // namespace testsupport
