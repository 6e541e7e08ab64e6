/*
 * Checks that the console's settings reach the client's tab bar only once an AppDelegate is the
 * application's delegate and it has a filter view set, and that every registered screen class can
 * be made under its own name.
 */
#include "tools/marlevo/Client.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "src/App/AppDelegate.h"
#include "src/App/ScreenClasses.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo::console {
namespace {

using ClientTest = testsupport::EnvironmentTest;

TEST_F(ClientTest, TheConsoleReachesTheClientsTabBarAndScreens) {
    const ConsoleSettings settings = clientSettings();
    EXPECT_EQ(settings.tabBar(), nullptr);  // no application delegate yet

    // clientDelegate() returns a factory; calling it makes the delegate, which must be an
    // AppDelegate so that setFilterView can be reached.
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(clientDelegate()());
    ASSERT_NE(delegate, nullptr);
    platform::Application::shared().setDelegate(delegate);
    EXPECT_EQ(settings.tabBar(), nullptr);  // no shell yet
    auto bar = std::make_shared<BottomTabBarView>(std::vector<std::string>{"首页"}, nullptr);
    delegate->setFilterView(bar);
    EXPECT_EQ(settings.tabBar(), bar);

    platform::ScreenRegistry screens;
    ScreenClasses::registerAll(screens);
    // Each listed name must make a screen whose className matches it, so a class registered under
    // the wrong name fails here.
    for (const std::string& name : screens.names()) {
        auto screen = screens.make(name);
        ASSERT_NE(screen, nullptr) << name;
        EXPECT_EQ(screen->className(), name);
    }
}

}  // namespace
}  // namespace marlevo::console
