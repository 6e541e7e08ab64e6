#pragma once

#include <string>
#include <string_view>

namespace marlevo::console {

// File arguments as a shell would take them: "~" and "~/..." name the user's home folder ($HOME,
// else the account's home). Anything else ("~user", a "~" further in) is left as it is.
class HomePath {
public:
    static std::string expanded(std::string_view path);
};

}  // namespace marlevo::console
