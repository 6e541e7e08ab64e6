/*
 * Keeps one maker per kind of cross-feature screen and makes screens on request. Every accessor
 * goes through madeBy, which logs and returns nullptr when no maker was set. loggedInElsePresent
 * uses the stored token and the login maker. pushArticle checks the article's id and the
 * navigation before making anything.
 */
#include "src/UI/Base/ScreenNavigator.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/State/ManagerGlobeUntil.h"

namespace marlevo {

namespace {

// The screen the maker makes from the input, or nullptr (and a log line) without a maker.
template <typename Maker, typename... Input>
ScreenNavigator::Screen madeBy(const Maker& maker, const char* what, Input&&... input) {
    // An empty std::function tests false; calling one would throw std::bad_function_call, so this
    // returns nullptr instead.
    if (!maker) {
        platform::Log::warning(std::string("ScreenNavigator: no maker of ") + what + " screens");
        return nullptr;
    }
    return maker(std::forward<Input>(input)...);
}

}  // namespace

ScreenNavigator& ScreenNavigator::shared() {
    // One instance per app environment, so makers registered at start-up are seen by every later
    // caller.
    return platform::AppEnvironment::current().singleton<ScreenNavigator>();
}

ScreenNavigator::Screen ScreenNavigator::articleScreen(std::shared_ptr<HomeListDATAS> article) const {
    return madeBy(articleMaker_, "article", std::move(article));
}

ScreenNavigator::Screen ScreenNavigator::appScreen(std::shared_ptr<AppListDATAS> app) const {
    return madeBy(appMaker_, "application", std::move(app));
}

ScreenNavigator::Screen ScreenNavigator::tradeScreen(const std::string& trade) const {
    return madeBy(tradeMaker_, "trade", trade);
}

ScreenNavigator::Screen ScreenNavigator::messageScreen(std::shared_ptr<platform::Value> message) const {
    return madeBy(messageMaker_, "message", std::move(message));
}

ScreenNavigator::Screen ScreenNavigator::loginScreen() const {
    return madeBy(loginMaker_, "login");
}

bool ScreenNavigator::loggedInElsePresent(platform::ViewController& screen) const {
    if (ManagerGlobeUntil::sharedManager().token()) {
        return true;
    }
    // Without a login maker nothing is presented, yet the answer is still false.
    if (auto login = loginScreen()) {
        screen.presentViewController(platform::NavigationController::withRoot(login), true);
    }
    return false;
}

void ScreenNavigator::pushArticle(platform::NavigationController* navigation,
                                  std::shared_ptr<HomeListDATAS> article) const {
    // The id is read before the article is moved into the maker; a null article counts as having
    // no id.
    const auto id = article ? article->iDProperty() : std::nullopt;
    // An empty id is rejected as well as a missing one.
    if (!id || id->empty() || navigation == nullptr) {
        return;
    }
    if (auto screen = articleScreen(std::move(article))) {
        navigation->pushViewController(screen, true);
    }
}

}  // namespace marlevo
