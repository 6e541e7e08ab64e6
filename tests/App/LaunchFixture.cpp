/*
 * Launches the real AppDelegate against a FixtureServer whose replies are scripted per path and
 * ADAPTER field. The constructor points the app's resource configuration at the server and
 * collects the exit statuses the app asks for. The scripting helpers must run before launch so
 * that start-up's requests find their replies. launchToShell then runs the loop through
 * registration and the splash until the tab shell is built and the update check is answered. The
 * destructor deletes the keychain items the launches write.
 */
#include "tests/App/LaunchFixture.h"

#include <filesystem>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "src/App/RegisterViewController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "tests/support/ConfiguredResources.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/WaitLimit.h"

namespace marlevo::testing {

namespace fs = std::filesystem;
using platform::Value;

namespace {

using testsupport::kWaitLimit;

}  // namespace

LaunchFixture::LaunchFixture() {
    // The source resources with a configuration of our own in place of theirs.
    const Value config = Value::dictionary({
        {"BASEURL", server_.url()},
        {"ADAPTER", kGeneralPath},
        {"COMMON_ADAPTER", kDevicePath},
        {"KVR_COMMON_ADAPTER", kAccountPath},
        {"KVR_APP_ADAPTER", kAppsPath},
    });
    // A failed setup is recorded, but the fixture is still made.
    EXPECT_TRUE(testsupport::useResourcesWithConfig(config));
    // Each exit status the app asks for is appended to exits_.
    platform::Application::shared().setTerminateHook([this](int status) { exits_.push_back(status); });
}

LaunchFixture::~LaunchFixture() {
    // Deletes the uuid, the signature and the saved accounts, so the next test starts with no
    // registration and no accounts.
    SaveDataInKeychain::deleteItem("com.rw.app.uuid");
    SaveDataInKeychain::deleteItem("com.rw.app.signature");
    SaveDataInKeychain::deleteItem("com.kvr.app.username");
}

platform::RunLoop& LaunchFixture::loop() {
    return environment_.loop();
}

testsupport::FixtureReply json(const std::string& body) {
    // Every scripted reply has status 200 and content type text/html, even though its body is
    // JSON.
    return testsupport::FixtureReply(200, "text/html", body);
}

// Counts the requests on the path whose ADAPTER field equals adapter. For example, two MT1002
// requests and one MT1001 request give 2 for "MT1002".
std::size_t countOperation(const testsupport::FixtureServer& server, const std::string& path,
                           const std::string& adapter) {
    std::size_t count = 0;
    for (const auto& request : server.requests(path)) {
        count += request.field("ADAPTER") == adapter ? 1 : 0;
    }
    return count;
}

void LaunchFixture::scriptRegistration(const std::string& signature) {
    server_.reply(kDevicePath, "MT1001", json(R"({"STATE":0,"SIGNATURE":")" + signature + R"("})"));
}

void LaunchFixture::scriptUpToDate() {
    // launchToShell waits for updataFlag() to become this "A".
    server_.reply(kDevicePath, "MT1002", json(R"({"STATE":0,"UPDATEFLG":"A"})"));
}

bool LaunchFixture::saveAccounts(const std::vector<std::pair<std::string, std::string>>& accounts) {
    Value list = Value::array();
    for (const auto& [account, password] : accounts) {
        list.append(Value::dictionary({{"LOGIN_ACCOUNT", account}, {"LOGIN_PASSWORD", password}}));
    }
    // The accounts are stored as a list of dictionaries under a key equal to the item's name.
    if (!SaveDataInKeychain::save("com.kvr.app.username",
                                  Value::dictionary({{"com.kvr.app.username", list}}))) {
        ADD_FAILURE() << "the keychain did not take the accounts";
        return false;
    }
    // The auto-login default is set only when the keychain took the accounts.
    platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    return true;
}

bool LaunchFixture::launch(const Value& options, platform::ReachabilityStatus network) {
    // The network status is simulated before the delegate exists, so launch already sees it.
    platform::Reachability::shared().simulateStatus(network);
    // A new delegate is made on each launch and set as the application's delegate.
    delegate_ = std::make_shared<AppDelegate>();
    platform::Application& application = platform::Application::shared();
    application.setDelegate(delegate_);
    if (!application.launch(options)) {
        ADD_FAILURE() << "the application did not launch";
        return false;
    }
    return true;
}

bool LaunchFixture::launchToShell(const Value& options) {
    scriptRegistration();
    scriptUpToDate();
    if (!launch(options)) {
        return false;
    }
    if (!runUntilShell()) {
        // The failure message says whether a signature arrived and which alert, if any, is
        // showing.
        const auto alert = topAlert();
        ADD_FAILURE() << "start-up did not reach the tab bar: "
                      << (ManagerGlobeUntil::sharedManager().signature() ? "registered" : "not registered")
                      << (alert ? ", the alert \"" + alert->title() + "\" \"" + alert->message() + "\" shows"
                                : std::string(", no alert shows"));
        return false;
    }
    // The launch's update check answered, so that later scripted replies go to later requests.
    if (!runUntil([this] { return delegate_->updataFlag() == "A"; })) {
        ADD_FAILURE() << "the launch's update check was not answered";
        return false;
    }
    return true;
}

bool LaunchFixture::runUntil(const std::function<bool()>& predicate) {
    // The wait is bounded by kWaitLimit and returns false when the limit runs out.
    return loop().runUntil(predicate, kWaitLimit);
}

bool LaunchFixture::runUntilShell() {
    // The registration's reply, the splash's 0.1 s step, then whatever the launch login needs.
    const auto alertBefore = topAlert();
    const auto registered = [] { return ManagerGlobeUntil::sharedManager().signature().has_value(); };
    runUntil([&] {
        const auto alert = topAlert();
        return registered() || (alert != nullptr && alert != alertBefore);
    });
    // An alert with no signature means registration failed, so no shell will be built.
    if (!registered()) {
        return false;
    }
    // Steps past the splash's 0.1-second delay.
    loop().advance(0.1);
    const bool built = runUntil([this] { return delegate_->isShellBuilt(); });
    // Runs the work queued when the shell was built, before the caller checks anything.
    loop().runUntilIdle();
    return built;
}

bool LaunchFixture::tapBackButton() {
    testsupport::ScreenDriver driver;
    const auto navigation = driver.topNavigationController();
    const auto top = navigation ? navigation->topViewController() : nullptr;
    const auto item = top ? top->navigationItem().leftBarButtonItem() : std::nullopt;
    // The back button is the custom view of the top screen's left item; a missing navigation
    // controller, top screen or item fails with a dump.
    if (!item || !item->customView) {
        ADD_FAILURE() << "no back button on screen\n" << driver.dump();
        return false;
    }
    const bool tapped = driver.tap(*item->customView);
    EXPECT_TRUE(tapped) << driver.lastError();
    return tapped;
}

std::shared_ptr<platform::AlertView> LaunchFixture::topAlert() {
    return platform::AlertView::top();
}

Value::Array LaunchFixture::storedMessagesOnDisk() {
    const std::optional<Value> file =
        platform::PropertyList::readFile(ManagerGlobeUntil::notificationListFile());
    if (!file) {
        return {};
    }
    // A missing file, or a MAS_ALL_KEY entry that is not an array, gives an empty list.
    const Value::Array* messages = (*file)["MAS_ALL_KEY"].asArray();
    return messages ? *messages : Value::Array{};
}

}  // namespace marlevo::testing
