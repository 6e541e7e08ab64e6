#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class KeychainStatus { Success, ItemNotFound, DuplicateItem, InteractionNotAllowed, Error };

// Generic-password items of one application, kept by the Secret Service in its default keyring.
// An item is found by (application, service, account) and holds any bytes, NUL bytes included.
//
// Every call talks to the Secret Service synchronously; call it on the main thread only. When the
// Secret Service cannot be reached, has no default keyring or that keyring is locked, every call
// answers Error and the keychain logs that secure storage is unavailable, with the reason: once,
// and again only when the reason changes or after the storage worked in between.
// Nothing is ever kept anywhere else, and item contents are never logged.
class Keychain {
public:
    // What every item is stored as: its class, and when it can be read.
    static constexpr char kItemClass[] = "generic-password";
    static constexpr char kAccessibleAfterFirstUnlock[] = "after-first-unlock";

    // Items belong to one application (its bundle id).
    explicit Keychain(std::string application);

    // The keychain of the current app environment's application, made on first use.
    static Keychain& standard();

    // DuplicateItem when an item with this service and account exists already.
    KeychainStatus add(const std::string& service, const std::string& account, std::string_view data);
    // ItemNotFound when there was no such item.
    KeychainStatus remove(const std::string& service, const std::string& account);
    // Success puts the item's bytes in data; on any other result data is left as it was.
    KeychainStatus copyMatching(const std::string& service, const std::string& account, std::string& data);
    // Success when an item of that class and accessibility is stored under the service and
    // account, ItemNotFound when there is none; the item's contents are not read.
    KeychainStatus find(std::string_view itemClass, const std::string& service, const std::string& account,
                        std::string_view accessibility);
    // Stores data whether or not the item exists. The Secret Service swaps the contents in one step,
    // so a failed replace leaves the old item in place.
    KeychainStatus replace(const std::string& service, const std::string& account, std::string_view data);

    // While on, copyMatching answers InteractionNotAllowed, as when the device is locked.
    void setReadsLocked(bool locked) { readsLocked_ = locked; }
    bool readsLocked() const { return readsLocked_; }

    const std::string& application() const { return application_; }

private:
    bool validKey(std::string_view operation, const std::string& service, const std::string& account) const;
    // True when the default keyring can be used now; logs when it becomes unusable.
    bool available();
    KeychainStatus store(std::string_view operation, const std::string& service, const std::string& account,
                         std::string_view data);
    void logFailure(std::string_view operation, const std::string& service, std::string_view reason) const;

    std::string application_;
    bool readsLocked_ = false;
    // The reason last logged for the keychain being unavailable; empty while it works.
    std::string unavailableReason_;
};

}  // namespace platform
