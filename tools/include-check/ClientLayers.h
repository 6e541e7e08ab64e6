#pragma once

#include <string>
#include <vector>

#include "tools/include-check/IncludeChecker.h"

namespace marlevo::includecheck {

// The layers of this client's source tree, lowest first: the platform, the protocol's texts, Core,
// the shared screen parts (UI/Base), the feature screens, the start-up (App), then the tools and
// the benchmarks. The platform knows nothing of the app; Core knows nothing of the screens; the
// shared screen parts know no feature; a feature knows no other feature. Every cycle between
// folders fails.
class ClientLayers {
public:
    // The order of the levels, lowest first, each as its folders: a layer may include only folders
    // of the levels below its own, or, within the platform and Core, the folders its entry names.
    // The folder of a path is the most specific one that holds it.
    static std::vector<std::vector<std::string>> levels();
    static std::vector<Layer> all();
    // The folders that still include each other, by name; none is left.
    static std::vector<FolderPair> allowedCycles();
};

}  // namespace marlevo::includecheck
