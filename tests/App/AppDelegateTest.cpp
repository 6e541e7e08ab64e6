#include "src/App/AppDelegate.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using AppDelegateTest = testsupport::EnvironmentTest;

TEST_F(AppDelegateTest, CurrentAppDelegateIsTheApplicationsDelegateOnlyWhenItIsOne) {
    EXPECT_EQ(AppDelegate::currentAppDelegate(), nullptr);
    auto other = std::make_shared<platform::ApplicationDelegate>();
    platform::Application::shared().setDelegate(other);
    EXPECT_EQ(AppDelegate::currentAppDelegate(), nullptr);
    auto delegate = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(delegate);
    EXPECT_EQ(AppDelegate::currentAppDelegate(), delegate);
    EXPECT_EQ(delegate->filterView(), nullptr);
}

}  // namespace
}  // namespace marlevo
