#include "tools/include-check/ClientLayers.h"

namespace marlevo::includecheck {

std::vector<Layer> ClientLayers::all() {
    return {
        // The platform stand-in, folder by folder; a new platform folder sees only the platform.
        {"platform/", {"platform/"}},
        {"platform/foundation/", {}},
        {"platform/net/", {"platform/foundation/"}},
        {"platform/security/", {"platform/foundation/"}},
        {"platform/ui/", {"platform/foundation/", "platform/net/"}},
        {"platform/services/", {"platform/foundation/", "platform/net/", "platform/ui/"}},
        // The client.
        {"src/", {"platform/", "src/"}},
        {"src/Core/Model/", {"platform/foundation/"}},
        {"src/Core/State/", {"platform/", "src/Core/Model/", "src/Core/Net/ProtocolConstants.h"}},
        {"src/Core/Net/", {"platform/", "src/Core/"}},
        {"src/App/", {"platform/", "src/Core/", "src/App/", "src/UI/"}},
        {"src/App/Base/", {"platform/", "src/Core/"}},
        {"src/UI/*/", {"platform/", "src/Core/", "src/App/Base/"}},
        // The Home tab opens the message screen and the article screen.
        {"src/UI/Home/",
         {"platform/", "src/Core/", "src/App/Base/", "src/UI/User/MessageDetailViewController.h",
          "src/UI/News/NewDetailViewController.h"}},
        // The favourites open the article screen and the app screens.
        {"src/UI/User/",
         {"platform/", "src/Core/", "src/App/Base/", "src/UI/News/NewDetailViewController.h",
          "src/UI/App/AppDetailViewController.h", "src/UI/App/AppTableViewCell.h",
          "src/UI/App/AppSearchResultViewController.h"}},
        // The article screen presents the login screen at its gate.
        {"src/UI/News/", {"platform/", "src/Core/", "src/App/Base/", "src/UI/User/LoginViewController.h"}},
        // The Apps tab's banners open the article screen; the app screen presents the login screen
        // at its gate.
        {"src/UI/App/",
         {"platform/", "src/Core/", "src/App/Base/", "src/UI/News/NewDetailViewController.h",
          "src/UI/User/LoginViewController.h"}},
        // The tools: a new tool may use the platform and the client, but no other tool, the tests
        // or the benchmarks. The demo server shares only the protocol's texts with the client; the
        // include check stands alone.
        {"tools/*/", {"platform/", "src/"}},
        {"tools/demo-server/", {"src/Core/Net/ProtocolConstants.h"}},
        {"tools/include-check/", {}},
        // The benchmarks measure the client against the tests' fixture server.
        {"bench/", {"platform/", "src/", "tests/support/"}},
    };
}

std::vector<FolderPair> ClientLayers::allowedCycles() {
    return {
        // The favourites open the article and app screens, which present the login screen.
        {"src/UI/User/", "src/UI/News/"},
        {"src/UI/User/", "src/UI/App/"},
        // Core's state reads the protocol's texts, which sit with the network layer that reads the
        // state, until they have a folder of their own.
        {"src/Core/State/", "src/Core/Net/"},
    };
}

}  // namespace marlevo::includecheck
