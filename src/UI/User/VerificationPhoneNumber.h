#pragma once

#include <string>

namespace marlevo {

// Tells whether a text is a mainland mobile number by four patterns of its carriers' prefixes
// (11 digits beginning with 1). The account screens do not use it: the server judges the number.
class VerificationPhoneNumber {
public:
    bool isMobileNumber(const std::string& text) const;
};

}  // namespace marlevo
