#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {

// The app screen against the fixture server. By default the detail reply names "钢易通" (id
// "p1", no screenshots, no description), the statistics and comments replies are empty successes.
class AppDetailTest : public testsupport::ClientFixture {
protected:
    static constexpr char kAppsPath[] = "svc/apps";

    AppDetailTest();

    // The requests of the apps service with that "ADAPTER", in order.
    std::vector<testsupport::RecordedRequest> sentApps(const std::string& adapter) const {
        return sentTo(kAppsPath, adapter);
    }
    bool waitForApps(const std::string& adapter, std::size_t count);
    // Replies for every later request of the operation.
    void answer(const std::string& adapter, const std::string& body);
    // A reply used once, before the repeating one.
    void answerOnce(const std::string& adapter, const std::string& body);

    static std::shared_ptr<AppListDATAS> record(const platform::Value& fields);
    // Pushes the screen with the record and waits for its three requests and every reply, then
    // lets the 0.3 s refits run.
    std::shared_ptr<AppDetailViewController> open(const std::shared_ptr<AppListDATAS>& app);
    // Presents a plain screen over the app screen and dismisses it: it disappears and comes back.
    void leaveAndComeBack(AppDetailViewController& screen);
    // Opens the share panel and taps the button with the title.
    void tapPanelButton(AppDetailViewController& screen, const std::string& title);
    // The share button (tag 1) and the search button (tag 0) of the bar.
    platform::Button& barButton(AppDetailViewController& screen, int tag);
    // Where the view lies in the window.
    static platform::Rect inWindow(const platform::View& view);
};

}  // namespace marlevo
