#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/Base/UpdateCheckHost.h"

namespace marlevo {

// What the account screens ask of the application's delegate, as the tests' own: the tab bar on the
// window (to see it slide away and back) and the update checks asked for.
class MineShell : public platform::ApplicationDelegate, public TabBarHost, public UpdateCheckHost {
public:
    explicit MineShell(const std::shared_ptr<platform::Window>& window)
        : bar_(platform::View::make<BottomTabBarView>(
              std::vector<std::string>{"首页", "资讯", "应用", "我的"}, window)) {
        bar_->attachToContainerView();
    }

    const std::shared_ptr<BottomTabBarView>& filterView() const override { return bar_; }
    void checkUpdate(const std::string& mode) override { checks.push_back(mode); }

    // Whether the bar stands on the window's bottom edge (not slid below it).
    bool barShown() const { return bar_->frame().y() == 568 - 52; }

    std::vector<std::string> checks;

private:
    std::shared_ptr<BottomTabBarView> bar_;
};

// Records the screens a registry entry made and the arguments they were made with.
struct MadeScreens {
    std::vector<std::string> arguments;

    platform::ScreenRegistry::Factory factory() {
        return [this](const std::string& argument) {
            arguments.push_back(argument);
            return platform::ViewController::make<platform::ViewController>();
        };
    }
};

}  // namespace marlevo
