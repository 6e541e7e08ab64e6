#include "tools/demo-server/AccountStore.h"

#include "tools/demo-server/Database.h"
#include "tools/demo-server/Secrets.h"

namespace marlevo::demo {

namespace {

constexpr std::size_t kSecretBytes = 24;

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS devices (
    id INTEGER PRIMARY KEY,
    uqid TEXT NOT NULL UNIQUE,
    model TEXT NOT NULL,
    os TEXT NOT NULL,
    os_version TEXT NOT NULL,
    client_version TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS signatures (
    hash TEXT PRIMARY KEY,
    device_id INTEGER NOT NULL REFERENCES devices(id)
);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    phone TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    nick_name TEXT NOT NULL DEFAULT '',
    sex TEXT NOT NULL DEFAULT 'N',
    province TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    county TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS sessions (
    hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id)
);
)sql";

}  // namespace

AccountStore::AccountStore(Database& database) : database_(database) {
    database_.executeScript(kSchema);
}

std::string AccountStore::registerDevice(const DeviceInfo& device) {
    const std::string signature = Secrets::randomHex(kSecretBytes);
    database_.transaction([&] {
        database_.execute(
            "INSERT INTO devices (uqid, model, os, os_version, client_version) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(uqid) DO UPDATE SET model = excluded.model, os = excluded.os, "
            "os_version = excluded.os_version, client_version = excluded.client_version",
            {device.uqid, device.model, device.os, device.osVersion, device.clientVersion});
        const std::int64_t id = database_.queryNumber("SELECT id FROM devices WHERE uqid = ?", {device.uqid});
        database_.execute("INSERT INTO signatures (hash, device_id) VALUES (?, ?)",
                          {Secrets::sha256Hex(signature), id});
    });
    return signature;
}

std::optional<std::int64_t> AccountStore::deviceForSignature(const std::string& signature) {
    const auto rows =
        database_.query("SELECT device_id FROM signatures WHERE hash = ?", {Secrets::sha256Hex(signature)});
    if (rows.empty()) {
        return std::nullopt;
    }
    return Database::number(rows.front().front());
}

std::optional<std::int64_t> AccountStore::userByPhone(const std::string& phone) {
    const auto rows = database_.query("SELECT id FROM users WHERE phone = ?", {phone});
    if (rows.empty()) {
        return std::nullopt;
    }
    return Database::number(rows.front().front());
}

std::int64_t AccountStore::createUser(const std::string& phone, const std::string& password) {
    database_.execute("INSERT INTO users (phone, password_hash) VALUES (?, ?)",
                      {phone, Secrets::hashPassword(password)});
    return database_.queryNumber("SELECT id FROM users WHERE phone = ?", {phone});
}

bool AccountStore::checkPassword(std::int64_t user, const std::string& password) {
    const auto rows = database_.query("SELECT password_hash FROM users WHERE id = ?", {user});
    return !rows.empty() && Secrets::verifyPassword(password, Database::text(rows.front().front()));
}

void AccountStore::setPassword(std::int64_t user, const std::string& password) {
    database_.execute("UPDATE users SET password_hash = ? WHERE id = ?",
                      {Secrets::hashPassword(password), user});
}

void AccountStore::setPhone(std::int64_t user, const std::string& phone) {
    database_.execute("UPDATE users SET phone = ? WHERE id = ?", {phone, user});
}

std::string AccountStore::openSession(std::int64_t user) {
    const std::string token = Secrets::randomHex(kSecretBytes);
    database_.execute("INSERT INTO sessions (hash, user_id) VALUES (?, ?)",
                      {Secrets::sha256Hex(token), user});
    return token;
}

std::optional<std::int64_t> AccountStore::userForToken(const std::string& token) {
    const auto rows =
        database_.query("SELECT user_id FROM sessions WHERE hash = ?", {Secrets::sha256Hex(token)});
    if (rows.empty()) {
        return std::nullopt;
    }
    return Database::number(rows.front().front());
}

void AccountStore::closeSessions(std::int64_t user) {
    database_.execute("DELETE FROM sessions WHERE user_id = ?", {user});
}

UserProfile AccountStore::profile(std::int64_t user) {
    const auto rows = database_.query(
        "SELECT id, phone, nick_name, sex, province, city, county FROM users WHERE id = ?", {user});
    UserProfile profile;
    if (!rows.empty()) {
        const SqlRow& row = rows.front();
        profile = {Database::number(row[0]), Database::text(row[1]), Database::text(row[2]),
                   Database::text(row[3]),   Database::text(row[4]), Database::text(row[5]),
                   Database::text(row[6])};
    }
    return profile;
}

void AccountStore::saveProfile(const UserProfile& profile) {
    database_.execute(
        "UPDATE users SET nick_name = ?, sex = ?, province = ?, city = ?, county = ? WHERE id = ?",
        {profile.nickName, profile.sex, profile.province, profile.city, profile.county, profile.id});
}

std::string AccountStore::displayName(std::int64_t user) {
    const UserProfile found = profile(user);
    if (!found.nickName.empty()) {
        return found.nickName;
    }
    if (found.phone.size() == 11) {
        return found.phone.substr(0, 3) + "****" + found.phone.substr(7);
    }
    return found.phone;
}

}  // namespace marlevo::demo
