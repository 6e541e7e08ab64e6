#pragma once

#include <string>

namespace marlevo {

// Told the nick name the user submitted on the nick-name screen.
class ChangeNickNameDelegate {
public:
    virtual ~ChangeNickNameDelegate() = default;
    virtual void changeNickNamewith(const std::string& nickName) = 0;
};

}  // namespace marlevo
