#pragma once

#include <chrono>
#include <string>

#include "tools/demo-server/AttemptBudget.h"
#include "tools/demo-server/WallClock.h"

namespace marlevo::demo {

// How often the account operations may be tried, per phone number and per client address.
struct AccountLimitRules {
    // SMS codes sent ("KVR2104"): a person asks for a few; more only feed a guesser.
    BudgetRule codesPerPhone{5, std::chrono::hours(1)};
    BudgetRule codesPerAddress{20, std::chrono::hours(1)};
    // Wrong SMS codes given (registration, password reset and change, new number).
    BudgetRule wrongCodesPerPhone{10, std::chrono::hours(1)};
    BudgetRule wrongCodesPerAddress{30, std::chrono::hours(1)};
    // Wrong passwords given: login ("KVR2102"), the old password of a change ("KVR2105") and the
    // password of a number change ("KVR2109") all guess the same secret, so they share one budget.
    BudgetRule wrongPasswordsPerPhone{10, std::chrono::minutes(15)};
    BudgetRule wrongPasswordsPerAddress{30, std::chrono::minutes(15)};
};

// The budgets of the account operations. Each check takes a try from the number's and the
// address's budget before the work is done (so parallel guesses cannot overrun it) and a right
// answer gives it back; when either budget is spent the request is refused with
// RequestRefused(kStateTooMany) until its window passes, whatever it holds. Thread-safe.
class AccountLimits {
public:
    AccountLimits(AccountLimitRules rules, WallClock clock);

    WallClock::result_type now() const { return clock_(); }

    // Counts an SMS code for the number, or refuses it.
    void takeCode(const std::string& phone, const std::string& address);
    // A code check: begin() before comparing, right() when it matched.
    void beginCodeCheck(const std::string& phone, const std::string& address);
    void codeWasRight(const std::string& phone, const std::string& address);
    // A password check, the same way.
    void beginPasswordCheck(const std::string& phone, const std::string& address);
    void passwordWasRight(const std::string& phone, const std::string& address);

private:
    static void take(AttemptBudget& byPhone, AttemptBudget& byAddress, const std::string& phone,
                     const std::string& address, AttemptBudget::TimePoint now, const char* message);

    WallClock clock_;
    AttemptBudget codesByPhone_;
    AttemptBudget codesByAddress_;
    AttemptBudget wrongCodesByPhone_;
    AttemptBudget wrongCodesByAddress_;
    AttemptBudget wrongPasswordsByPhone_;
    AttemptBudget wrongPasswordsByAddress_;
};

}  // namespace marlevo::demo
