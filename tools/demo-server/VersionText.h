#pragma once

#include <string>

namespace marlevo::demo {

// Version numbers of the shape "1", "1.2" or "1.2.3.4".
class VersionText {
public:
    static bool isVersion(const std::string& text);
    // -1, 0 or 1 as version a is older, the same as or newer than b ("1.2" equals "1.2.0").
    static int compare(const std::string& a, const std::string& b);
};

}  // namespace marlevo::demo
