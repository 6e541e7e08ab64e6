#pragma once

#include <vector>

#include "tools/include-check/IncludeChecker.h"

namespace marlevo::includecheck {

// The layers of this client's source tree, lowest first. The platform knows nothing of the app;
// Core knows nothing of the screens; the shared screen parts know no feature; a feature knows no
// other feature except the screens it opens. The tools and the benchmarks stand on the client; none
// of it knows them.
class ClientLayers {
public:
    static std::vector<Layer> all();
    // The folders that still include each other, by name; every other cycle between folders fails.
    static std::vector<FolderPair> allowedCycles();
};

}  // namespace marlevo::includecheck
