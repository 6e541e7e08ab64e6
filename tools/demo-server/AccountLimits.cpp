/*
 * Limits code requests, wrong codes and wrong passwords, keeping one budget per phone and one per
 * address for each, all read against the same clock. Every charge goes through take, which throws
 * RequestRefused with the too-many state when a budget is spent. A check is charged before it is
 * made and handed back by the matching WasRight call, so only wrong answers stay counted.
 */
#include "tools/demo-server/AccountLimits.h"

#include "tools/demo-server/RequestFields.h"
#include "tools/demo-server/ServerText.h"

namespace marlevo::demo {

AccountLimits::AccountLimits(AccountLimitRules rules, WallClock clock)
    : clock_(std::move(clock)),
      codesByPhone_(rules.codesPerPhone),
      codesByAddress_(rules.codesPerAddress),
      wrongCodesByPhone_(rules.wrongCodesPerPhone),
      wrongCodesByAddress_(rules.wrongCodesPerAddress),
      wrongPasswordsByPhone_(rules.wrongPasswordsPerPhone),
      wrongPasswordsByAddress_(rules.wrongPasswordsPerAddress) {}

void AccountLimits::take(AttemptBudget& byPhone, AttemptBudget& byAddress, const std::string& phone,
                         const std::string& address, AttemptBudget::TimePoint now, const char* message) {
    if (!byAddress.spend(address, now)) {
        throw RequestRefused(text::kStateTooMany, message);
    }
    if (!byPhone.spend(phone, now)) {
        // The address was already charged, so refunding it means a request refused on the phone
        // leaves neither budget spent.
        byAddress.refund(address, now);
        throw RequestRefused(text::kStateTooMany, message);
    }
}

void AccountLimits::takeCode(const std::string& phone, const std::string& address) {
    take(codesByPhone_, codesByAddress_, phone, address, now(), text::kMsgTooManyCodes);
}

void AccountLimits::beginCodeCheck(const std::string& phone, const std::string& address) {
    take(wrongCodesByPhone_, wrongCodesByAddress_, phone, address, now(), text::kMsgTooManyTries);
}

void AccountLimits::codeWasRight(const std::string& phone, const std::string& address) {
    const auto at = now();
    wrongCodesByPhone_.refund(phone, at);
    wrongCodesByAddress_.refund(address, at);
}

void AccountLimits::beginPasswordCheck(const std::string& phone, const std::string& address) {
    take(wrongPasswordsByPhone_, wrongPasswordsByAddress_, phone, address, now(), text::kMsgTooManyTries);
}

void AccountLimits::passwordWasRight(const std::string& phone, const std::string& address) {
    const auto at = now();
    wrongPasswordsByPhone_.refund(phone, at);
    wrongPasswordsByAddress_.refund(address, at);
}

}  // namespace marlevo::demo
