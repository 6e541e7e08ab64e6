#include "tools/include-check/ClientLayers.h"

namespace marlevo::includecheck {

std::vector<std::vector<std::string>> ClientLayers::levels() {
    return {
        {"platform/"}, {"src/Protocol/"}, {"src/Core/"},        {"src/UI/Base/"},
        {"src/UI/"},   {"src/App/"},      {"tools/", "bench/"},
    };
}

std::vector<Layer> ClientLayers::all() {
    return {
        // The platform stand-in, folder by folder; a new platform folder sees only the platform.
        {"platform/", {"platform/"}},
        {"platform/foundation/", {}},
        {"platform/net/", {"platform/foundation/"}},
        {"platform/security/", {"platform/foundation/"}},
        {"platform/ui/", {"platform/foundation/", "platform/net/"}},
        {"platform/services/", {"platform/foundation/", "platform/net/", "platform/ui/"}},
        // The client. A new folder of src/ sees the platform and the protocol until it has its place
        // in the order.
        {"src/*/", {"platform/", "src/Protocol/"}},
        // The protocol's texts, shared by the client and the demo server, stand on nothing.
        {"src/Protocol/", {}},
        // Core: the records, then the shared state, then the server access; the downloads beside
        // them. Core knows no views: only the download queue reaches the UI toolkit, for its alert
        // of a file already queued and for the install link it asks the system to open. A new Core
        // folder sees what the state sees.
        {"src/Core/*/",
         {"platform/foundation/", "platform/net/", "platform/security/", "src/Protocol/", "src/Core/Model/"}},
        {"src/Core/Model/", {"platform/foundation/"}},
        {"src/Core/State/",
         {"platform/foundation/", "platform/net/", "platform/security/", "src/Protocol/", "src/Core/Model/"}},
        {"src/Core/Net/",
         {"platform/foundation/", "platform/net/", "platform/security/", "src/Protocol/", "src/Core/Model/",
          "src/Core/State/"}},
        {"src/Core/Download/",
         {"platform/foundation/", "platform/net/", "platform/services/", "platform/ui/AlertView.h",
          "platform/ui/Application.h", "src/Protocol/", "src/Core/Model/"}},
        // The parts every screen shares know no feature and not the start-up.
        {"src/UI/Base/", {"platform/", "src/Protocol/", "src/Core/"}},
        // A feature knows no other feature: it opens their screens through UI/Base's navigator.
        {"src/UI/*/", {"platform/", "src/Protocol/", "src/Core/", "src/UI/Base/"}},
        // The start-up builds the shell from everything below it.
        {"src/App/", {"platform/", "src/Protocol/", "src/Core/", "src/UI/"}},
        // The tools: a new tool may use the platform and the client, but no other tool, the tests
        // or the benchmarks. The demo server shares only the protocol's texts with the client; the
        // include check stands alone.
        {"tools/*/", {"platform/", "src/"}},
        {"tools/demo-server/", {"src/Protocol/"}},
        {"tools/include-check/", {}},
        // The benchmarks measure the client against the tests' fixture server.
        {"bench/", {"platform/", "src/", "tests/support/"}},
    };
}

std::vector<FolderPair> ClientLayers::allowedCycles() {
    return {};
}

}  // namespace marlevo::includecheck
