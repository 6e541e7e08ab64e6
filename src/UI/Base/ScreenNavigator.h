#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class NavigationController;
class Value;
class ViewController;
}  // namespace platform

namespace marlevo {

class AppListDATAS;
class HomeListDATAS;

// The screens a feature opens of another feature, made by the feature that owns them: the
// start-up gives a maker for each (ScreenClasses::registerOpeners), so that no feature names the
// screens of another. A screen without a maker is not made (nullptr, and a log line). One per app
// environment; used on the main thread.
class ScreenNavigator {
public:
    using Screen = std::shared_ptr<platform::ViewController>;
    using ArticleMaker = std::function<Screen(std::shared_ptr<HomeListDATAS> article)>;
    using AppMaker = std::function<Screen(std::shared_ptr<AppListDATAS> app)>;
    using TradeMaker = std::function<Screen(const std::string& trade)>;
    using MessageMaker = std::function<Screen(std::shared_ptr<platform::Value> message)>;
    using LoginMaker = std::function<Screen()>;

    static ScreenNavigator& shared();

    void setArticleMaker(ArticleMaker maker) { articleMaker_ = std::move(maker); }
    void setAppMaker(AppMaker maker) { appMaker_ = std::move(maker); }
    void setTradeMaker(TradeMaker maker) { tradeMaker_ = std::move(maker); }
    void setMessageMaker(MessageMaker maker) { messageMaker_ = std::move(maker); }
    void setLoginMaker(LoginMaker maker) { loginMaker_ = std::move(maker); }

    // The article's screen (News).
    Screen articleScreen(std::shared_ptr<HomeListDATAS> article) const;
    // The application's screen (Apps).
    Screen appScreen(std::shared_ptr<AppListDATAS> app) const;
    // The applications of a trade (Apps).
    Screen tradeScreen(const std::string& trade) const;
    // A pushed message's screen, to be presented (Mine).
    Screen messageScreen(std::shared_ptr<platform::Value> message) const;
    // The login screen, to be presented in a navigation of its own (Mine).
    Screen loginScreen() const;

    // True when the user is logged in; otherwise the login screen is presented from the screen, in
    // a navigation of its own, and false.
    bool loggedInElsePresent(platform::ViewController& screen) const;

    // Pushes the article's screen, animated; nothing for an article without an id or without a
    // navigation.
    void pushArticle(platform::NavigationController* navigation,
                     std::shared_ptr<HomeListDATAS> article) const;

private:
    ArticleMaker articleMaker_;
    AppMaker appMaker_;
    TradeMaker tradeMaker_;
    MessageMaker messageMaker_;
    LoginMaker loginMaker_;
};

}  // namespace marlevo
