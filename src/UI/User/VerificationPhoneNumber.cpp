/*
 * Checks a text against four anchored regular expressions, which are built once on the first call
 * and shared by every later call. The text passes when any one of them matches it in full.
 */
#include "src/UI/User/VerificationPhoneNumber.h"

#include <array>
#include <regex>

namespace marlevo {

bool VerificationPhoneNumber::isMobileNumber(const std::string& text) const {
    static const std::array<std::regex, 4> patterns = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
    };
    for (const std::regex& pattern : patterns) {
        // regex_match needs the whole text to match, so surrounding spaces or a leading plus sign
        // make it fail.
        if (std::regex_match(text, pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace marlevo
