// marlevo-include-check [SOURCE_ROOT]: reports every include that goes against the layers of the
// source tree (default: the current folder). Exits 0 when there is none, 1 when there are, 2 when
// the root is no source tree.
#include <cstdio>
#include <filesystem>

#include "tools/include-check/ClientLayers.h"
#include "tools/include-check/IncludeChecker.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace marlevo::includecheck;
    if (argc > 2) {
        std::fprintf(stderr, "usage: marlevo-include-check [SOURCE_ROOT]\n");
        return 2;
    }
    const fs::path root = argc == 2 ? fs::path(argv[1]) : fs::current_path();
    std::error_code error;
    if (!fs::is_directory(root / "src", error) || !fs::is_directory(root / "platform", error)) {
        std::fprintf(stderr, "marlevo-include-check: %s holds no src/ and platform/\n", root.c_str());
        return 2;
    }
    const IncludeChecker checker(ClientLayers::all(), ClientLayers::allowedCycles());
    const std::vector<Violation> violations = checker.check(root);
    for (const Violation& violation : violations) {
        std::printf("%s\n", violation.description().c_str());
    }
    if (!violations.empty()) {
        std::printf("%zu include(s) against the layers\n", violations.size());
        return 1;
    }
    return 0;
}
