/*
 * Registers the account handlers in the server's operation table and carries out each one against
 * the shared ServerState: request fields are read first, then SmsCodes, AccountStore, the hashing
 * pool and the AccountLimits budgets are consulted in a fixed order. Every handler either returns
 * a JSON reply or throws RequestRefused. A code check takes from the budget before the code is
 * compared and gives the try back only on a match. A password check first reserves a hashing
 * place, then takes from the budget, and runs the same hashing work whether or not the number has
 * an account.
 */
#include "tools/demo-server/AccountOperations.h"

#include <nlohmann/json.hpp>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/AccountLimits.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/HashingPool.h"
#include "tools/demo-server/Secrets.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/SmsCodes.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {

// Length limits handed to fields.text for the SMS code, the nick name and the three place names.
constexpr std::size_t kCodeLength = 8;
constexpr std::size_t kNameLength = 20;
constexpr std::size_t kPlaceLength = 30;

// What a password is checked against when the number has no account, so that a login takes as long
// for an unknown number as for a known one.
const std::string& absentAccountHash() {
    // A function-local static, so the hash is computed once, on the first call, and its
    // initialization is thread-safe by the language rules.
    static const std::string hash = Secrets::hashPassword("no account has this password");
    return hash;
}

}  // namespace

AccountOperations::AccountOperations(ServerState& state) : state_(state) {
    // Computes the dummy hash now, so the first login for an unknown number does not pay for
    // hashPassword as well as verifyPassword and take longer than a known one.
    absentAccountHash();
}

void AccountOperations::addTo(std::vector<OperationEntry>& table) {
    // Each entry's closure holds this and the member pointer, so this object must outlive the
    // table it fills.
    auto add = [&](const char* code, Login login,
                   json (AccountOperations::*handler)(const OperationContext&)) {
        table.push_back(
            {code, Service::Account, true, login,
             [this, handler](const OperationContext& context) { return (this->*handler)(context); }});
    };
    // Only the profile operations need a login token; password and number changes prove the caller
    // with the password or an SMS code instead.
    add(kKVR2101, Login::Ignored, &AccountOperations::registerAccount);
    add(kKVR2102, Login::Ignored, &AccountOperations::login);
    add(kKVR2103, Login::Ignored, &AccountOperations::resetPassword);
    add(kKVR2104, Login::Ignored, &AccountOperations::sendCode);
    add(kKVR2105, Login::Ignored, &AccountOperations::changePassword);
    add(kKVR2107, Login::Required, &AccountOperations::saveProfile);
    add(kKVR2108, Login::Required, &AccountOperations::readProfile);
    add(kKVR2109, Login::Ignored, &AccountOperations::changePhone);
}

std::int64_t AccountOperations::existingUser(const std::string& phone) {
    const auto user = state_.accounts.userByPhone(phone);
    if (!user) {
        // Refuses with the unknown-number message instead of returning a value, so callers can use
        // the id directly.
        throw RequestRefused(text::kStateRefused, text::kMsgPhoneUnknown);
    }
    return *user;
}

void AccountOperations::checkCode(const std::string& phone, const std::string& purpose,
                                  const OperationContext& context) {
    // The field is read before any budget is touched, so a malformed request costs no try.
    const std::string code = context.fields.text(kFieldCode, kCodeLength);
    // The try is taken before consume, so a refusal for too many tries leaves the stored code
    // unused; a wrong code keeps the try spent.
    state_.limits.beginCodeCheck(phone, context.clientAddress);
    // The codes are checked against the limits' clock, so codes and budgets share one notion of
    // time.
    if (!state_.codes.consume(phone, purpose, code, state_.limits.now())) {
        throw RequestRefused(text::kStateRefused, text::kMsgWrongCode);
    }
    state_.limits.codeWasRight(phone, context.clientAddress);
}

bool AccountOperations::checkPassword(const std::string& phone, std::optional<std::int64_t> user,
                                      const std::string& password, const OperationContext& context) {
    // A place in the hashing first: a check told to try later has counted nothing.
    auto place = state_.hashing.take();
    // No free hashing place means a refusal before beginPasswordCheck, so this request takes
    // nothing from the password budget.
    if (!place) {
        throw RequestRefused(text::kStateTooMany, text::kMsgTooManyLogins);
    }
    state_.limits.beginPasswordCheck(phone, context.clientAddress);
    bool right = false;
    state_.hashing.run(std::move(*place), [&] {
        if (user) {
            right = state_.accounts.checkPassword(*user, password);
        } else {
            // The result is ignored; right stays false, so an unknown number always fails after
            // the same hashing work.
            Secrets::verifyPassword(password, absentAccountHash());  // the same work, and no account
        }
    });
    // Only a matching password returns the try; both wrong passwords and unknown numbers keep it
    // spent.
    if (right) {
        state_.limits.passwordWasRight(phone, context.clientAddress);
    }
    return right;
}

json AccountOperations::sendCode(const OperationContext& context) {
    const std::string purpose =
        context.fields.oneOf(kFieldType, {text::kCodeForRegistration, kResetPasswordType});
    const std::string phone = context.fields.phone(kFieldPhone);
    // A registered number rules out registration codes, and an unregistered one rules out reset
    // codes.
    const bool registered = state_.accounts.userByPhone(phone).has_value();
    // Registration and a new number need a free number; the password flows a registered one.
    if (purpose == text::kCodeForRegistration && registered) {
        throw RequestRefused(text::kStateRefused, text::kMsgPhoneTaken);
    }
    if (purpose == kResetPasswordType && !registered) {
        throw RequestRefused(text::kStateRefused, text::kMsgPhoneUnknown);
    }
    // Counted only after the number's state has passed, so refused requests do not use up the
    // sending budget.
    state_.limits.takeCode(phone, context.clientAddress);
    const std::string code = state_.codes.issue(phone, purpose, state_.limits.now());
    // With no sender set, the code is still issued and stored but goes nowhere.
    if (state_.sms) {
        state_.sms(phone, code);
    }
    // The code goes by SMS only, never in the reply.
    return {{kReplyMsg, text::kMsgCodeSent}};
}

json AccountOperations::registerAccount(const OperationContext& context) {
    const std::string phone = context.fields.phone(kFieldPhone);
    const std::string password = context.fields.password(kFieldPassword);
    // Checked before checkCode, so a taken number neither consumes a code nor takes a try.
    if (state_.accounts.userByPhone(phone)) {
        throw RequestRefused(text::kStateRefused, text::kMsgPhoneTaken);
    }
    checkCode(phone, text::kCodeForRegistration, context);
    const std::int64_t user = state_.accounts.createUser(phone, password);
    return {{kFieldToken, state_.accounts.openSession(user)}};
}

json AccountOperations::login(const OperationContext& context) {
    const std::string phone = context.fields.phone(kFieldPhone);
    // Read as plain text up to 64 characters rather than through fields.password, and compared as
    // given.
    const std::string password = context.fields.text(kFieldPassword, 64);
    const auto user = state_.accounts.userByPhone(phone);
    // checkPassword runs even for an unknown number, so both cases take the same time and get the
    // same refusal; the !user test also guards the dereference below.
    if (!checkPassword(phone, user, password, context) || !user) {
        throw RequestRefused(text::kStateRefused, text::kMsgWrongLogin);
    }
    return {{kFieldToken, state_.accounts.openSession(*user)}};
}

json AccountOperations::resetPassword(const OperationContext& context) {
    const std::string phone = context.fields.phone(kFieldPhone);
    const std::string password = context.fields.password(kFieldNewPwd);
    // The value is discarded; the call only requires the type field to be the reset type.
    context.fields.oneOf(kFieldType, {kResetPasswordType});
    // An unknown number is refused before the code is checked, so it costs no code try.
    const std::int64_t user = existingUser(phone);
    checkCode(phone, kResetPasswordType, context);
    state_.accounts.setPassword(user, password);
    // Whoever knew the old password is logged out everywhere.
    state_.accounts.closeSessions(user);
    return json::object();
}

json AccountOperations::changePassword(const OperationContext& context) {
    const std::string phone = context.fields.phone(kFieldPhone);
    const std::string oldPassword = context.fields.textOr(kFieldOldPwd, 64, "");
    const std::string password = context.fields.password(kFieldNewPwd);
    const std::int64_t user = existingUser(phone);
    // The client sends "" when it has not kept the old password; the code proves the number then.
    if (!oldPassword.empty() && !checkPassword(phone, user, oldPassword, context)) {
        throw RequestRefused(text::kStateRefused, text::kMsgWrongOldPassword);
    }
    checkCode(phone, kResetPasswordType, context);
    state_.accounts.setPassword(user, password);
    return json::object();
}

json AccountOperations::changePhone(const OperationContext& context) {
    const std::string oldPhone = context.fields.phone(kFieldOldPhone);
    const std::string newPhone = context.fields.phone(kFieldNewPhone);
    // The password of the account is read from the kFieldNewPwd field.
    const std::string password = context.fields.text(kFieldNewPwd, 64);
    if (oldPhone == newPhone) {
        throw RequestRefused(text::kStateRefused, text::kMsgSamePhone);
    }
    const std::int64_t user = existingUser(oldPhone);
    // The password is checked against the old number's budget, before the new number is looked at.
    if (!checkPassword(oldPhone, user, password, context)) {
        throw RequestRefused(text::kStateRefused, text::kMsgWrongPassword);
    }
    if (state_.accounts.userByPhone(newPhone)) {
        throw RequestRefused(text::kStateRefused, text::kMsgPhoneTaken);
    }
    // The code was sent to the new number.
    checkCode(newPhone, text::kCodeForRegistration, context);
    state_.accounts.setPhone(user, newPhone);
    // Returns a new token; tokens opened under the old number stay valid.
    return {{kFieldToken, state_.accounts.openSession(user)}};
}

json AccountOperations::saveProfile(const OperationContext& context) {
    // Starting from the stored profile keeps its id and phone, which saveProfile uses to pick the
    // row.
    UserProfile profile = state_.accounts.profile(context.requireUser());
    profile.sex = context.fields.oneOf(kFieldSex, {text::kSexMale, text::kSexFemale, text::kSexUnknown});
    profile.nickName = context.fields.text(kFieldNickName, kNameLength);
    profile.province = context.fields.text(kFieldProvinceName, kPlaceLength);
    profile.city = context.fields.text(kFieldCityName, kPlaceLength);
    profile.county = context.fields.text(kFieldCountyName, kPlaceLength);
    state_.accounts.saveProfile(profile);
    return json::object();
}

json AccountOperations::readProfile(const OperationContext& context) {
    const UserProfile profile = state_.accounts.profile(context.requireUser());
    // The reply includes the phone, which the request cannot change through saveProfile.
    return {{kFieldNickName, profile.nickName},     {kFieldSex, profile.sex},
            {kFieldProvinceName, profile.province}, {kFieldCityName, profile.city},
            {kFieldCountyName, profile.county},     {kFieldPhone, profile.phone}};
}

}  // namespace marlevo::demo
