#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/demo-server/WallClock.h"

namespace marlevo::demo {

class Database;

struct DeviceInfo {
    std::string uqid;
    std::string model;
    std::string os;
    std::string osVersion;
    std::string clientVersion;
};

struct UserProfile {
    std::int64_t id = 0;
    std::string phone;
    std::string nickName;
    std::string sex;  // "M", "F" or "N"
    std::string province;
    std::string city;
    std::string county;
};

// Devices, accounts and logins, kept in the database. Signatures and tokens are random and stored
// only as their SHA-256; passwords only as salted PBKDF2 hashes (Secrets). A device holds one
// signature at a time; a login ends when it has not been used for the session lifetime.
class AccountStore {
public:
    static constexpr std::chrono::seconds kSessionLifetime = std::chrono::hours(24 * 30);

    AccountStore(Database& database, WallClock clock = systemWallClock(),
                 std::chrono::seconds sessionLifetime = kSessionLifetime);

    // Records the device (once per "UQID") and gives it a new signature in place of its old one.
    std::string registerDevice(const DeviceInfo& device);
    // The device a signature was given to.
    std::optional<std::int64_t> deviceForSignature(const std::string& signature);

    std::optional<std::int64_t> userByPhone(const std::string& phone);
    std::int64_t createUser(const std::string& phone, const std::string& password);
    bool checkPassword(std::int64_t user, const std::string& password);
    void setPassword(std::int64_t user, const std::string& password);
    void setPhone(std::int64_t user, const std::string& phone);

    // A new login token for the user; logins unused for the lifetime are swept.
    std::string openSession(std::int64_t user);
    // The user of a login still in use; an expired one is removed.
    std::optional<std::int64_t> userForToken(const std::string& token);
    // Ends every login of the user.
    void closeSessions(std::int64_t user);

    UserProfile profile(std::int64_t user);
    void saveProfile(const UserProfile& profile);
    // The name shown with the user's comments: the nick name, else the number with its middle hidden.
    std::string displayName(std::int64_t user);

    // What the store holds, for checks of its growth.
    std::int64_t sessionCount();
    std::int64_t signatureCount();

private:
    std::int64_t seconds() const;

    Database& database_;
    WallClock clock_;
    std::int64_t sessionLifetime_;
};

}  // namespace marlevo::demo
