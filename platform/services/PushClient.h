#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

// The push-notification client, as the app uses it at launch and when a push arrives: start with
// the access id and app key, a re-registration callback through which the service asks the app
// to register for remote notifications, the "device unregistered" query, the hand-over of the
// launch options and of every received payload, and the registration of the device token.
//
// This stand-in talks to no service. It writes every call down in order and calls back the way
// the service would: once started, and once the re-registration callback is set, it calls that
// callback on the next loop turn (the service asks for a registration at every launch); a test
// may call it again with triggerReregistration. Success and error callbacks are posted on the
// main run loop, never called from inside the call that takes them.
//
// Main thread only. The app key and the device token are never logged; tokenForLog gives the
// short prefix that may be.
class PushClient : public std::enable_shared_from_this<PushClient> {
public:
    using Callback = std::function<void()>;

    // Names of the calls, as written down by calls().
    static constexpr std::string_view kStart = "start";
    static constexpr std::string_view kSetReregisterCallback = "setReregisterCallback";
    static constexpr std::string_view kIsUnregistered = "isUnregistered";
    static constexpr std::string_view kHandleLaunching = "handleLaunching";
    static constexpr std::string_view kDeviceTokenToString = "deviceTokenToString";
    static constexpr std::string_view kRegisterDevice = "registerDevice";
    static constexpr std::string_view kHandleReceiveNotification = "handleReceiveNotification";

    // The current environment's client.
    static PushClient& shared();

    // A zero access id or an empty key leaves the client off (one log line): it then never asks
    // for a registration, and launch handling and device registration fail.
    void start(std::uint32_t accessId, const std::string& appKey);
    bool isStarted() const { return accessId_ != 0 && !appKey_.empty(); }
    void setReregisterCallback(Callback callback);
    // Whether the user has unregistered this device from the service; false unless a test says so.
    bool isUnregistered();
    // Hands over the launch options (a dictionary, possibly empty); calls one of the two later.
    void handleLaunching(const Value& launchOptions, Callback onSuccess, Callback onError);
    // The token's bytes as lower-case hexadecimal text.
    std::string deviceTokenToString(const std::vector<std::uint8_t>& deviceToken);
    // Registers the device's token text; calls one of the two later. An empty token, or one that
    // is not hexadecimal text, fails.
    void registerDevice(const std::string& deviceToken, Callback onSuccess, Callback onError);
    // Hands over a payload that arrived.
    void handleReceiveNotification(const Value& payload);

    // The start of a token, safe to log at debug level: its first 8 characters and "...".
    static std::string tokenForLog(std::string_view deviceToken);

    // For tests.
    void setUnregistered(bool unregistered) { unregistered_ = unregistered; }
    // Makes later launch handling or device registration call their error callback.
    void setLaunchHandlingFails(bool fails) { launchHandlingFails_ = fails; }
    void setRegistrationFails(bool fails) { registrationFails_ = fails; }
    // Calls the re-registration callback on the next loop turn, as the service does.
    void triggerReregistration();
    std::uint32_t accessId() const { return accessId_; }
    const std::string& appKey() const { return appKey_; }
    // The calls made, by the names above, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<Value>& handledLaunchOptions() const { return launchOptions_; }
    // The tokens registered successfully, in order.
    const std::vector<std::string>& registeredTokens() const { return registeredTokens_; }
    const std::vector<Value>& receivedPayloads() const { return payloads_; }

private:
    void record(std::string_view call) { calls_.emplace_back(call); }
    static void post(Callback callback);
    void askForRegistration();

    std::uint32_t accessId_ = 0;
    std::string appKey_;
    Callback reregister_;
    bool askedThisStart_ = false;
    bool unregistered_ = false;
    bool launchHandlingFails_ = false;
    bool registrationFails_ = false;
    std::vector<std::string> calls_;
    std::vector<Value> launchOptions_;
    std::vector<std::string> registeredTokens_;
    std::vector<Value> payloads_;
};

}  // namespace platform
