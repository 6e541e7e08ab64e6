#pragma once

#include <vector>

#include "tools/include-check/IncludeChecker.h"

namespace marlevo::includecheck {

// The layers of this client's source tree, lowest first. The platform knows nothing of the app;
// Core knows nothing of the screens; the shared screen parts know no feature; a feature knows no
// other feature except the screens it opens.
class ClientLayers {
public:
    static std::vector<Layer> all();
};

}  // namespace marlevo::includecheck
