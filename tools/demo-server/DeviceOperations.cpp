/*
 * Registers devices and answers the update check. addTo puts both handlers in the operation table.
 * Each handler reads the request's fields, refuses bad ones with RequestRefused and returns the
 * JSON reply. Registration stores the device through the account store and replies with the
 * signature it gives back. The update check compares the client's version with the catalogue's
 * update entry.
 */
#include "tools/demo-server/DeviceOperations.h"

#include <nlohmann/json.hpp>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/VersionText.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {

// Accepts two runs of one to five decimal digits joined by a single comma: "1170,2532" passes,
// while "1170x2532", ",2532", "123456,1" and "1,2,3" fail.
bool isScreen(const std::string& text) {
    const std::size_t comma = text.find(',');
    auto digits = [](const std::string& part) {
        return !part.empty() && part.size() <= 5 && part.find_first_not_of("0123456789") == std::string::npos;
    };
    return comma != std::string::npos && digits(text.substr(0, comma)) && digits(text.substr(comma + 1));
}

}  // namespace

void DeviceOperations::addTo(std::vector<OperationEntry>& table) {
    table.push_back({kMT1001, Service::Device, false, Login::Ignored,
                     [this](const OperationContext& context) { return registerDevice(context); }});
    table.push_back({kMT1002, Service::Device, true, Login::Ignored,
                     [this](const OperationContext& context) { return checkUpdate(context); }});
}

json DeviceOperations::registerDevice(const OperationContext& context) {
    const RequestFields& fields = context.fields;
    DeviceInfo device;
    device.uqid = fields.text(kFieldUqid, 64);
    if (device.uqid.empty()) {
        throw RequestRefused(text::kStateBadRequest, std::string(text::kMsgMissingField) + kFieldUqid);
    }
    device.model = fields.text(kFieldModel, 64);
    device.os = fields.text(kFieldOs, 32);
    device.osVersion = fields.text(kFieldOsVersion, 32);
    device.clientVersion = fields.text(kFieldTVersion, 32);
    // Brand, type, midu and osid are not stored; they are read only so that RequestFields applies
    // its checks to them.
    fields.text(kFieldBrand, 32);
    fields.oneOf(kFieldType, {kDeviceTypeB});
    fields.textOr(kFieldMidu, 64, "");
    fields.textOr(kFieldOsid, 64, "");
    // Both screen and resolution must pass isScreen, and the first one to fail is named in the
    // refusal.
    for (const char* name : {kFieldScreen, kFieldResolution}) {
        if (!isScreen(fields.text(name, 16))) {
            throw RequestRefused(text::kStateBadRequest, std::string(text::kMsgBadField) + name);
        }
    }
    return {{kFieldSignature, state_.accounts.registerDevice(device)}};
}

json DeviceOperations::checkUpdate(const OperationContext& context) {
    context.fields.oneOf(kFieldType, {kDeviceTypeB});
    const std::string version = context.fields.text(kFieldVersion, 16);
    if (!VersionText::isVersion(version)) {
        throw RequestRefused(text::kStateBadRequest, std::string(text::kMsgBadField) + kFieldVersion);
    }
    const UpdateInfo& update = state_.catalogue.update();
    const char* flag = kUpdateFlagUpToDate;
    // Minimum is checked before current, so a version below both is forced. With minimum 2.0 and
    // current 2.3, "1.9" is forced, "2.1" optional and "2.3" up to date.
    if (VersionText::compare(version, update.minimumVersion) < 0) {
        flag = kUpdateFlagForced;
    } else if (VersionText::compare(version, update.currentVersion) < 0) {
        flag = kUpdateFlagOptional;
    }
    return {{kReplyUpdateFlag, flag},
            {kReplyDownUrl, context.baseUrl + text::kDownloadPage},
            {kReplyUpdateLog, update.log},
            {kReplyCurVer, update.currentVersion},
            {kReplyReleaseDate, update.releaseDate}};
}

}  // namespace marlevo::demo
