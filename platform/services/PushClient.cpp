/*
 * Keeps the push client's state in the current environment's singleton, records every public call
 * by name before acting on it, and hands success and error callbacks to the main run loop instead
 * of calling them in place. start stores the access id and key and clears askedThisStart_, and
 * askForRegistration fires the re-registration callback once per start, only after both a usable
 * start and setReregisterCallback have happened, in either order. Launch handling and device
 * registration choose their callback from the started state and the test failure flags at the
 * moment of the call.
 */
#include "platform/services/PushClient.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

// A token of this many characters or fewer is logged as "..." alone, so a short token never
// appears whole.
constexpr std::size_t kTokenPrefixForLog = 8;

// Empty text fails, which is how registerDevice rejects an empty token.
bool isHexText(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

PushClient& PushClient::shared() {
    return AppEnvironment::current().singleton<PushClient>();
}

// An empty callback is dropped here, so the loop only ever receives callables.
void PushClient::post(Callback callback) {
    if (callback) {
        AppEnvironment::current().mainLoop().post(std::move(callback));
    }
}

void PushClient::start(std::uint32_t accessId, const std::string& appKey) {
    record(kStart);
    accessId_ = accessId;
    appKey_ = appKey;
    // Clearing the flag lets each new start ask again, even when an earlier start already asked.
    askedThisStart_ = false;
    if (!isStarted()) {
        Log::warning("Push: no access id or app key set; the push service stays off");
        return;
    }
    askForRegistration();
}

void PushClient::setReregisterCallback(Callback callback) {
    record(kSetReregisterCallback);
    reregister_ = std::move(callback);
    // Asking here as well as in start covers both orders: whichever of the two calls comes second
    // posts the request. A callback set after the ask waits for the next start.
    askForRegistration();
}

void PushClient::askForRegistration() {
    if (!isStarted() || !reregister_ || askedThisStart_) {
        return;
    }
    // Set before posting, so a second setReregisterCallback in the same turn does not post a
    // second request.
    askedThisStart_ = true;
    triggerReregistration();
}

void PushClient::triggerReregistration() {
    post(bindWeak(this, [](PushClient& self) {
        // The callback is looked up when the loop runs, not when posted, so the one set at that
        // turn is called and a cleared one is skipped.
        if (self.reregister_) {
            Callback callback = self.reregister_;  // the callback may replace itself
            callback();
        }
    }));
}

bool PushClient::isUnregistered() {
    record(kIsUnregistered);
    return unregistered_;
}

void PushClient::handleLaunching(const Value& launchOptions, Callback onSuccess, Callback onError) {
    record(kHandleLaunching);
    launchOptions_.push_back(launchOptions);
    // The choice is made now: an off client or the failure flag picks onError, e.g. start(0, key)
    // then handleLaunching posts onError; the callback not chosen is destroyed unused.
    post(isStarted() && !launchHandlingFails_ ? std::move(onSuccess) : std::move(onError));
}

std::string PushClient::deviceTokenToString(const std::vector<std::uint8_t>& deviceToken) {
    record(kDeviceTokenToString);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two characters, high half first: bytes 0x0A, 0xFF give "0aff".
    text.reserve(deviceToken.size() * 2);
    for (std::uint8_t byte : deviceToken) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

void PushClient::registerDevice(const std::string& deviceToken, Callback onSuccess, Callback onError) {
    record(kRegisterDevice);
    // A failed registration is still in calls(), but its token is not added to registeredTokens().
    if (!isStarted() || registrationFails_ || !isHexText(deviceToken)) {
        Log::debug("Push: device registration failed");
        post(std::move(onError));
        return;
    }
    registeredTokens_.push_back(deviceToken);
    Log::debug("Push: registered device " + tokenForLog(deviceToken));
    post(std::move(onSuccess));
}

void PushClient::handleReceiveNotification(const Value& payload) {
    record(kHandleReceiveNotification);
    payloads_.push_back(payload);
}

std::string PushClient::tokenForLog(std::string_view deviceToken) {
    if (deviceToken.size() <= kTokenPrefixForLog) {
        return "...";
    }
    // Example: "0123456789ab" gives "01234567...".
    return std::string(deviceToken.substr(0, kTokenPrefixForLog)) + "...";
}

}  // namespace platform
