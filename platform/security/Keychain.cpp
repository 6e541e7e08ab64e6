/*
 * Stores opaque byte items in the Secret Service's default keyring through libsecret's blocking
 * password calls. Each public operation first checks its key with validKey and the keyring with
 * available, then makes one lookup, clear or store against a single schema keyed by application,
 * service, account and accessibility. add and replace share store, which always writes the same
 * accessibility value; add looks up first so it can refuse an existing item. ScopedError,
 * ObjectPtr and ValuePtr release what glib and libsecret hand back when they leave scope.
 */
#include "platform/security/Keychain.h"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

constexpr const char* kContentType = "application/octet-stream";

const SecretSchema* itemSchema() {
    // A function-local static, so every call passes the same schema object; its attribute names
    // must match those given by every lookup, clear and store below.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        // The schema is the item class: every item is a generic password.
        s.name = "org.marlevo.Keychain.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[3] = {"accessible", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Owns the GError a glib call may set.
class ScopedError {
public:
    ScopedError() = default;
    ~ScopedError() { g_clear_error(&error_); }
    ScopedError(const ScopedError&) = delete;
    ScopedError& operator=(const ScopedError&) = delete;

    GError** out() {
        // Clears any error left from an earlier call before handing out the slot, because glib
        // expects the GError** to point at null; unavailableReason reuses one ScopedError for two
        // calls.
        g_clear_error(&error_);
        return &error_;
    }
    explicit operator bool() const { return error_ != nullptr; }
    // Falls back to a fixed text when no error was set or it has no message, so a log line never
    // gets a null.
    std::string message() const { return error_ && error_->message ? error_->message : "unknown error"; }

private:
    GError* error_ = nullptr;
};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Why the default keyring of the Secret Service cannot be used now; empty when it can. Asked before
// every operation, because a locked keyring answers lookups with "nothing" rather than an error.
std::string unavailableReason() {
    ScopedError error;
    // The service and collection are asked anew on each check, so a keyring locked or unlocked
    // between calls is noticed.
    ObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service) {
        return "cannot reach the Secret Service (" + error.message() + ")";
    }
    ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    // The error is tested before the null result: a null collection with no error means the
    // service answered but has no default alias.
    if (error) {
        return "the Secret Service does not answer (" + error.message() + ")";
    }
    if (!collection) {
        return "the Secret Service has no default keyring";
    }
    if (secret_collection_get_locked(collection.get())) {
        return "the default keyring is locked";
    }
    return {};
}

}  // namespace

Keychain::Keychain(std::string application) : application_(std::move(application)) {}

Keychain& Keychain::standard() {
    AppEnvironment& env = AppEnvironment::current();
    return env.singleton<Keychain>([&] { return std::make_shared<Keychain>(env.bundle().identifier); });
}

KeychainStatus Keychain::add(const std::string& service, const std::string& account, std::string_view data) {
    if (!validKey("add", service, account) || !available()) {
        return KeychainStatus::Error;
    }
    // A lookup rather than a search: libsecret's search leaks a little for every item it finds.
    ScopedError error;
    // Only three attributes are given, so an existing item is found whatever its accessible value;
    // without this check store would overwrite it.
    ValuePtr existing(secret_password_lookup_binary_sync(itemSchema(), nullptr, error.out(), "application",
                                                         application_.c_str(), "service", service.c_str(),
                                                         "account", account.c_str(), nullptr));
    if (error) {
        logFailure("add", service, error.message());
        return KeychainStatus::Error;
    }
    if (existing) {
        return KeychainStatus::DuplicateItem;
    }
    return store("add", service, account, data);
}

KeychainStatus Keychain::remove(const std::string& service, const std::string& account) {
    if (!validKey("remove", service, account) || !available()) {
        return KeychainStatus::Error;
    }
    ScopedError error;
    // removed is true only when at least one matching item was deleted; false with no error means
    // nothing matched.
    const gboolean removed =
        secret_password_clear_sync(itemSchema(), nullptr, error.out(), "application", application_.c_str(),
                                   "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error) {
        logFailure("remove", service, error.message());
        return KeychainStatus::Error;
    }
    return removed ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
}

KeychainStatus Keychain::copyMatching(const std::string& service, const std::string& account,
                                      std::string& data) {
    // Tested before validation and the service check, so a locked read makes no D-Bus call and
    // logs nothing.
    if (readsLocked_) {
        return KeychainStatus::InteractionNotAllowed;
    }
    if (!validKey("read", service, account) || !available()) {
        return KeychainStatus::Error;
    }
    ScopedError error;
    ValuePtr value(secret_password_lookup_binary_sync(itemSchema(), nullptr, error.out(), "application",
                                                      application_.c_str(), "service", service.c_str(),
                                                      "account", account.c_str(), nullptr));
    if (error) {
        logFailure("read", service, error.message());
        return KeychainStatus::Error;
    }
    if (!value) {
        // A keyring locked since the check above also answers with nothing.
        return available() ? KeychainStatus::ItemNotFound : KeychainStatus::Error;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Copies the bytes, NUL bytes included, while value still owns them; the buffer is released
    // when value leaves scope.
    data.assign(bytes, length);
    return KeychainStatus::Success;
}

KeychainStatus Keychain::find(std::string_view itemClass, const std::string& service,
                              const std::string& account, std::string_view accessibility) {
    if (!validKey("find", service, account) || !available()) {
        return KeychainStatus::Error;
    }
    // Checked after availability, so an unusable keyring answers Error even for a foreign class;
    // any other class answers ItemNotFound, since every item is stored as kItemClass.
    if (itemClass != kItemClass) {
        return KeychainStatus::ItemNotFound;
    }
    const std::string wantedAccessibility(accessibility);
    ScopedError error;
    // Unlike the lookups of add and copyMatching, this one includes the accessible attribute, so
    // an item stored with a different accessibility value is not counted.
    ValuePtr value(secret_password_lookup_binary_sync(
        itemSchema(), nullptr, error.out(), "application", application_.c_str(), "service", service.c_str(),
        "account", account.c_str(), "accessible", wantedAccessibility.c_str(), nullptr));
    if (error) {
        logFailure("find", service, error.message());
        return KeychainStatus::Error;
    }
    return value ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
}

KeychainStatus Keychain::replace(const std::string& service, const std::string& account,
                                 std::string_view data) {
    if (!validKey("replace", service, account) || !available()) {
        return KeychainStatus::Error;
    }
    return store("replace", service, account, data);
}

// D-Bus carries attributes as UTF-8 strings, and libsecret takes them NUL-terminated.
bool Keychain::validKey(std::string_view operation, const std::string& service,
                        const std::string& account) const {
    // The application name is checked along with the caller's parts, since all three become
    // attributes of every call.
    for (const std::string* part : {&application_, &service, &account}) {
        if (part->find('\0') != std::string::npos ||
            !g_utf8_validate(part->data(), static_cast<gssize>(part->size()), nullptr)) {
            Log::error("Keychain: could not " + std::string(operation) +
                       " an item: its application, service or account is not valid UTF-8 text");
            return false;
        }
    }
    return true;
}

bool Keychain::available() {
    std::string reason = unavailableReason();
    if (reason.empty()) {
        unavailableReason_.clear();
        return true;
    }
    // Logs only when the reason differs from the one last logged; success clears it, so locked,
    // locked, usable, locked logs twice.
    if (reason != unavailableReason_) {
        Log::error("Keychain: secure storage is unavailable: " + reason + "; nothing can be stored or read");
        unavailableReason_ = std::move(reason);
    }
    return false;
}

// Stores over any item with the same attributes: the Secret Service replaces it in one step.
KeychainStatus Keychain::store(std::string_view operation, const std::string& service,
                               const std::string& account, std::string_view data) {
    ValuePtr value(
        secret_value_new(data.empty() ? "" : data.data(), static_cast<gssize>(data.size()), kContentType));
    // The item's label is built from application and service only, never from the contents.
    const std::string label = application_ + ": " + service;
    ScopedError error;
    // Every stored item gets kAccessibleAfterFirstUnlock, whatever it held before, so find asked
    // for any other accessibility answers ItemNotFound.
    const gboolean stored = secret_password_store_binary_sync(
        itemSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, error.out(),
        "application", application_.c_str(), "service", service.c_str(), "account", account.c_str(),
        "accessible", Keychain::kAccessibleAfterFirstUnlock, nullptr);
    if (!stored) {
        // A false result may come without a GError, hence the fixed fallback reason.
        logFailure(operation, service, error ? error.message() : "the Secret Service refused the item");
        return KeychainStatus::Error;
    }
    return KeychainStatus::Success;
}

void Keychain::logFailure(std::string_view operation, const std::string& service,
                          std::string_view reason) const {
    // The line names the operation, service and application, but not the account or the data.
    Log::error("Keychain: could not " + std::string(operation) + " the item of service \"" + service +
               "\" of " + application_ + ": " + std::string(reason));
}

}  // namespace platform
