#pragma once

#include <optional>
#include <string>

namespace marlevo {

// The four account flows that run over the phone step and the code step, by their number
// (`typeOfView`), with the title both steps show.
class RegisterFlow {
public:
    static constexpr int kRegister = 0;
    static constexpr int kModifyPassword = 1;
    static constexpr int kFindPassword = 2;
    static constexpr int kModifyPhone = 3;

    static constexpr char kRegisterTitle[] = "新用户注册";
    static constexpr char kModifyPasswordTitle[] = "密码重置";
    static constexpr char kFindPasswordTitle[] = "密码找回";
    static constexpr char kModifyPhoneTitle[] = "变更手机号码";

    // "TYPE" of the SMS-code request: a code for a new number, or for a registered one.
    static constexpr char kCodeForNewNumber[] = "1";
    static constexpr char kCodeForPassword[] = "2";

    // The flow's title; none for any other number.
    static std::optional<std::string> title(int flow) {
        switch (flow) {
            case kRegister:
                return kRegisterTitle;
            case kModifyPassword:
                return kModifyPasswordTitle;
            case kFindPassword:
                return kFindPasswordTitle;
            case kModifyPhone:
                return kModifyPhoneTitle;
            default:
                return std::nullopt;
        }
    }
};

}  // namespace marlevo
