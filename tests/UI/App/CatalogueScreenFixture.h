#pragma once

// What the catalogue's screen tests share: the feed screens' fixture with the apps service's path
// configured too, and helpers to script and read the requests of that path.

#include <map>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/HudPresenter.h"
#include "tests/UI/FeedScreenFixture.h"

namespace marlevo::testing {

inline constexpr char kAppsPath[] = "mobile/apps";

class CatalogueScreenFixture : public FeedScreenFixture {
protected:
    CatalogueScreenFixture() {
        platform::AppEnvironment& environment = platform::AppEnvironment::current();
        platform::Value config = platform::Value::dictionary(
            {{"BASEURL", server_.url()}, {"ADAPTER", kGeneralPath}, {"KVR_APP_ADAPTER", kAppsPath}});
        EXPECT_TRUE(platform::PropertyList::writeFile(environment.resources() / "URL_Config.plist", config));
    }

    void appReply(const std::string& adapter, const std::string& body) {
        server_.reply(kAppsPath, adapter, testsupport::FixtureReply(200, "text/html", body));
    }
    void appQueue(const std::string& adapter, const std::string& body) {
        server_.queueReply(kAppsPath, adapter, testsupport::FixtureReply(200, "text/html", body));
    }
    void appQueue(const std::string& adapter, testsupport::FixtureReply reply) {
        server_.queueReply(kAppsPath, adapter, std::move(reply));
    }

    // The requests of an apps operation so far, as form fields without the signature.
    std::vector<std::map<std::string, std::string>> appSent(const std::string& adapter) const {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& request : server_.requests(kAppsPath)) {
            if (request.field("ADAPTER") == adapter) {
                auto fields = request.form;
                fields.erase("SIGNATURE");
                out.push_back(fields);
            }
        }
        return out;
    }

    // A list reply of apps named "<prefix><i>" with ids "<prefix><i>", from first on, count of them.
    static std::string apps(const std::string& prefix, int first, int count) {
        std::string out = R"({"STATE": 0, "DATAS": [)";
        for (int i = first; i < first + count; ++i) {
            const std::string id = prefix + std::to_string(i);
            out += std::string(i > first ? "," : "") + R"({"ID": ")" + id + R"(", "APP_NAME": ")" + id +
                   R"(", "TRADES": ["行业)" + id + R"("]})";
        }
        return out + "]}";
    }

    // The indicator every catalogue screen shares is down.
    static bool indicatorDown() { return HudPresenter::shared().currentIndicator() == nullptr; }

    // Lets the screen on top go away and come back, and the requests that brings be answered.
    void comeBack(platform::NavigationController& navigation) {
        reappear(navigation);
        EXPECT_TRUE(settle());
    }
};

}  // namespace marlevo::testing
