/*
 * Holds the catalogue of server operations and builds each request's form fields from a sender's
 * values. A row gives the operation's code, the service it is posted to, how it is sent, its token
 * rule and the fields a sender may set, each with an optional default and an omit-when-empty flag.
 * The table is built once and looked up by position, so its rows must stand in OperationId order.
 * request first refuses any value the row does not list. It then writes "ADAPTER", the listed
 * fields and "TOKEN" in that order.
 */
#include "src/Core/Net/ServerOperation.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::FormFields;

namespace {

using enum OperationId;
using enum ServiceKey;
using enum WrapperForm;
using enum TokenRule;

// Row order must match OperationId, since find indexes by position and never checks a row's id.
// Both KVR2108 rows carry the same code and differ only in wrapper form and token rule. A field
// whose default is "" is sent empty when the sender leaves it out. A field with no default is then
// absent. No row lists "ADAPTER" or "TOKEN", so a sender cannot set either one.
std::vector<ServerOperation> makeTable() {
    return {
        {MT1001,
         kMT1001,
         Device,
         OwnMethod,
         None,
         {{kFieldBrand, kBrandIPhone},
          {kFieldModel},
          {kFieldOs},
          {kFieldOsVersion},
          {kFieldScreen},
          {kFieldResolution},
          {kFieldMidu, ""},
          {kFieldUqid},
          {kFieldOsid, ""},
          {kFieldTVersion},
          {kFieldType, kDeviceTypeB}}},
        {MT1002,
         kMT1002,
         Device,
         OwnMethod,
         None,
         {{kFieldType, kDeviceTypeB}, {kFieldVersion}, {kFieldSignature}}},
        {KVR2101, kKVR2101, Account, SuccessFailure, None, {{kFieldPhone}, {kFieldCode}, {kFieldPassword}}},
        {KVR2102, kKVR2102, Account, SuccessFailure, None, {{kFieldPhone}, {kFieldPassword}}},
        {KVR2103,
         kKVR2103,
         Account,
         SuccessFailure,
         None,
         {{kFieldPhone}, {kFieldNewPwd}, {kFieldType, kResetPasswordType}, {kFieldCode}}},
        {KVR2104, kKVR2104, Account, SuccessFailure, None, {{kFieldType}, {kFieldPhone}}},
        {KVR2105,
         kKVR2105,
         Account,
         SuccessFailure,
         None,
         {{kFieldPhone}, {kFieldOldPwd}, {kFieldNewPwd}, {kFieldCode}}},
        {KVR2107,
         kKVR2107,
         Account,
         SuccessFailure,
         TokenWhenLoggedIn,
         {{kFieldSex}, {kFieldNickName}, {kFieldProvinceName}, {kFieldCityName}, {kFieldCountyName}}},
        {KVR2108, kKVR2108, Account, Success, TokenOrEmpty, {}},
        {KVR2108Profile, kKVR2108, Account, SuccessFailure, TokenWhenLoggedIn, {}},
        {KVR2109,
         kKVR2109,
         Account,
         SuccessFailure,
         None,
         {{kFieldOldPhone}, {kFieldNewPhone}, {kFieldNewPwd}, {kFieldCode}}},
        {KVR3101,
         kKVR3101,
         Apps,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldObjId}, {kFieldContent, nullptr, true}, {kFieldScore}}},
        {KVR3102, kKVR3102, Apps, SuccessFailure, TokenOrEmpty, {{kFieldObjId}}},
        {KVR3103,
         kKVR3103,
         Apps,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldObjId}, {kFieldStartPos, kStartPosFirst}, {kFieldCount, kPageSize20}}},
        {KVR3105,
         kKVR3105,
         Apps,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldStartPos}, {kFieldCount, kPageSize20}, {kFieldType}}},
        {KVR3106, kKVR3106, Apps, SuccessFailure, TokenOrEmpty, {{kFieldObjId}}},
        {KVR3107,
         kKVR3107,
         Apps,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldAppName},
          {kFieldKeyId},
          {kFieldKey},
          {kFieldTradeName},
          {kFieldStartPos, kStartPosFirst},
          {kFieldCount}}},
        {KVR3108, kKVR3108, Apps, SuccessFailure, TokenOrEmpty, {{kFieldObjId}}},
        {KVR3109, kKVR3109, Apps, SuccessFailure, TokenOrEmpty, {}},
        {KVR3111, kKVR3111, Apps, Success, TokenOrEmpty, {}},
        {KVR3112, kKVR3112, Apps, SuccessFailure, TokenWhenLoggedIn, {{kFieldObjId}, {kFieldType}}},
        {KVR3113,
         kKVR3113,
         Apps,
         SuccessFailure,
         TokenWhenLoggedIn,
         {{kFieldObjId}, {kFieldType, kTypeDownload}}},
        {KVR4101, kKVR4101, General, SuccessFailure, TokenOrEmpty, {{kFieldObjId}, {kFieldType}}},
        {KVR4103, kKVR4103, General, Success, TokenWhenLoggedIn, {{kFieldObjId}, {kFieldContent}}},
        {KVR4105,
         kKVR4105,
         General,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldQueryType},
          {kFieldLastTime},
          {kFieldStartPos, kStartPosFirst},
          {kFieldCount, kPageSize20},
          {kFieldCatalogue},
          {kFieldTotalCount}}},
        {KVR4107,
         kKVR4107,
         General,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldObjId}, {kFieldStartPos}, {kFieldCount, kPageSize10}}},
        {KVR4108, kKVR4108, General, SuccessFailure, TokenWhenLoggedIn, {{kFieldObjId}, {kFieldType}}},
        {KVR4109, kKVR4109, General, SuccessFailure, TokenWhenLoggedIn, {{kFieldCatalogue}, {kFieldType}}},
        {KVR4110, kKVR4110, General, SuccessFailure, TokenOrEmpty, {}},
        {KVR4111, kKVR4111, General, Success, TokenOrEmpty, {{kFieldType}}},
        {KVR4112,
         kKVR4112,
         General,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldStartPos, kStartPosFirst}, {kFieldCount, kPageSize20}, {kFieldLastTime}}},
        {KVR4113, kKVR4113, General, Success, TokenOrEmpty, {{kFieldType, ""}, {kFieldObjId}}},
        {KVR4115,
         kKVR4115,
         General,
         SuccessFailure,
         TokenOrEmpty,
         {{kFieldStartPos, kStartPosFirst}, {kFieldCount, kPageSize10}}},
        {KVR4116, kKVR4116, General, Success, TokenOrEmpty, {}},
        {KVR4117, kKVR4117, General, Success, TokenOrEmpty, {{kFieldId}}},
        {KVR4118, kKVR4118, General, SuccessFailure, None, {{kFieldType, ""}, {kFieldId, ""}}},
        {KVR7101, kKVR7101, Account, Success, None, {}},
        {KVR7102, kKVR7102, Account, Success, None, {{kFieldType, kFeedbackType}, {kFieldContent}}},
    };
}

}  // namespace

const std::vector<ServerOperation>& ServerOperation::table() {
    // A function-local static is built on the first call only, and the language makes that first
    // construction run once even if threads race; later calls return the same vector.
    static const std::vector<ServerOperation> operations = makeTable();
    return operations;
}

const ServerOperation& ServerOperation::find(OperationId id) {
    const auto& operations = table();
    // The rows stand in the order of the enumeration.
    return operations.at(static_cast<std::size_t>(id));
}

const char* ServerOperation::configKey(ServiceKey service) {
    switch (service) {
        // The plain adapter key serves General, while Device uses the "common" key, not the
        // general one.
        case General:
            return kConfigAdapter;
        case Device:
            return kConfigCommonAdapter;
        case Account:
            return kConfigKvrCommonAdapter;
        case Apps:
            return kConfigKvrAppAdapter;
    }
    // Reached only by a value outside the four enumerators, which then falls back to the general
    // service's key.
    return kConfigAdapter;
}

std::optional<FormFields> ServerOperation::request(OperationId id, const FormFields& values,
                                                   const std::optional<std::string>& token) {
    const ServerOperation& operation = find(id);
    // One unlisted name refuses the whole request. The log line names the code and the field but
    // never the value.
    for (const auto& [name, value] : values) {
        const bool known =
            std::any_of(operation.fields.begin(), operation.fields.end(),
                        [&key = name](const OperationField& field) { return key == field.name; });
        if (!known) {
            platform::Log::error(std::string(operation.code) + " has no field " + name + "; nothing is sent");
            return std::nullopt;
        }
    }

    // "ADAPTER" goes in first and carries the row's code, so the server can tell the operations
    // apart even when two rows share a service path.
    FormFields fields{{kFieldAdapter, operation.code}};
    for (const OperationField& field : operation.fields) {
        auto given = values.find(field.name);
        // For KVR3103 with only kFieldObjId given, the fields are "ADAPTER", kFieldObjId,
        // kFieldStartPos as kStartPosFirst, kFieldCount as kPageSize20, then "TOKEN". A value the
        // sender gives replaces the default.
        if (given != values.end()) {
            // With omitWhenEmpty set, an empty value drops the field and no default is put in its
            // place. Without the flag, an empty value is sent as "".
            if (!(field.omitWhenEmpty && given->second.empty())) {
                fields[field.name] = given->second;
            }
        } else if (field.defaultValue != nullptr) {
            fields[field.name] = field.defaultValue;
        }
    }
    switch (operation.token) {
        case TokenOrEmpty:
            // TokenOrEmpty always sends the field, empty when logged out, so the server sees
            // "TOKEN" on every such request.
            fields[kFieldToken] = token.value_or("");
            break;
        case TokenWhenLoggedIn:
            // TokenWhenLoggedIn leaves "TOKEN" out entirely when there is no token, rather than
            // sending "".
            if (token) {
                fields[kFieldToken] = *token;
            }
            break;
        case None:
            break;
    }
    return fields;
}

}  // namespace marlevo
