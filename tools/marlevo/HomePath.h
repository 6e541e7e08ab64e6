#pragma once

#include <string>
#include <string_view>

namespace marlevo::console {

// File arguments as a shell would take them: "~" and "~/..." name the user's home folder
// ($MARLEVO_USER_HOME, which scripts/run sets to the caller's home when the client's HOME is a
// private session's; else $HOME; else the account's home). Anything else ("~user", a "~" further
// in) is left as it is.
class HomePath {
public:
    static std::string expanded(std::string_view path);
};

}  // namespace marlevo::console
