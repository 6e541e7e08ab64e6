/*
 * Keeps devices, device signatures, users and login sessions in the database, building and
 * updating the schema inside a single transaction at construction. Signatures and tokens are
 * random hex strings that are handed back to the caller once, while only their SHA-256 is stored,
 * so every lookup hashes what it is given. Session ages are whole seconds taken from the injected
 * clock: openSession sweeps stale rows, userForToken removes an expired one and rewrites last_used
 * at most hourly. Profiles and display names are read from the users row.
 */
#include "tools/demo-server/AccountStore.h"

#include "tools/demo-server/Database.h"
#include "tools/demo-server/Secrets.h"

namespace marlevo::demo {

namespace {

// Count of random bytes given to randomHex for each signature and each token.
constexpr std::size_t kSecretBytes = 24;

// phone is UNIQUE, so two accounts can never share a number, and a device row is unique by uqid.
constexpr char kAccountSchema[] = R"sql(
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
    user_id INTEGER NOT NULL REFERENCES users(id),
    last_used INTEGER NOT NULL DEFAULT 0
);
)sql";

// After the columns that older stores lack have been added.
constexpr char kIndexes[] = R"sql(
CREATE INDEX IF NOT EXISTS signatures_by_device ON signatures(device_id);
CREATE INDEX IF NOT EXISTS sessions_by_use ON sessions(last_used);
)sql";

// A login's last use is written again only when it is older than this, so that requests with a
// token do not each write.
constexpr std::int64_t kTouchSeconds = 3600;

}  // namespace

// The lifetime is kept as a plain count of seconds to compare with seconds().
AccountStore::AccountStore(Database& database, WallClock clock, std::chrono::seconds sessionLifetime)
    : database_(database), clock_(std::move(clock)), sessionLifetime_(sessionLifetime.count()) {
    // In one write transaction, so that a second server opening the same store at the same time
    // finds it either as it was or brought up to date, never half way.
    database_.transaction([this] {
        database_.executeScript(kAccountSchema);
        // A store written before logins expired: its logins count as used now.
        bool hasLastUse = false;
        for (const SqlRow& column : database_.query("PRAGMA table_info(sessions)")) {
            hasLastUse = hasLastUse || Database::text(column[1]) == "last_used";
        }
        if (!hasLastUse) {
            // The added column defaults to 0, which would make every old login older than the
            // lifetime, so the next line stamps them with the current time instead.
            database_.executeScript("ALTER TABLE sessions ADD COLUMN last_used INTEGER NOT NULL DEFAULT 0");
            database_.execute("UPDATE sessions SET last_used = ?", {seconds()});
        }
        database_.executeScript(kIndexes);
    });
}

std::int64_t AccountStore::seconds() const {
    // Whole seconds since the clock's epoch; fractions are dropped.
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

std::string AccountStore::registerDevice(const DeviceInfo& device) {
    std::string signature = Secrets::randomHex(kSecretBytes);
    database_.transaction([&] {
        // An upsert on uqid, so a known device keeps its id and only its model and version fields
        // are updated.
        database_.execute(
            "INSERT INTO devices (uqid, model, os, os_version, client_version) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(uqid) DO UPDATE SET model = excluded.model, os = excluded.os, "
            "os_version = excluded.os_version, client_version = excluded.client_version",
            {device.uqid, device.model, device.os, device.osVersion, device.clientVersion});
        // The id is read back by uqid because the upsert does not say whether it inserted or
        // updated.
        const std::int64_t id = database_.queryNumber("SELECT id FROM devices WHERE uqid = ?", {device.uqid});
        // The new signature replaces the device's old one.
        database_.execute("DELETE FROM signatures WHERE device_id = ?", {id});
        // Only the hash is stored, so the returned signature cannot be read back later; the
        // transaction keeps the delete and insert together.
        database_.execute("INSERT INTO signatures (hash, device_id) VALUES (?, ?)",
                          {Secrets::sha256Hex(signature), id});
    });
    return signature;
}

std::optional<std::int64_t> AccountStore::deviceForSignature(const std::string& signature) {
    // The given signature is hashed first, because rows hold hashes, never the signature itself.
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
    // A number that already exists conflicts with the UNIQUE phone column; the id is then read
    // back by phone.
    database_.execute("INSERT INTO users (phone, password_hash) VALUES (?, ?)",
                      {phone, Secrets::hashPassword(password)});
    return database_.queryNumber("SELECT id FROM users WHERE phone = ?", {phone});
}

bool AccountStore::checkPassword(std::int64_t user, const std::string& password) {
    const auto rows = database_.query("SELECT password_hash FROM users WHERE id = ?", {user});
    // An unknown user id gives false without any hashing.
    return !rows.empty() && Secrets::verifyPassword(password, Database::text(rows.front().front()));
}

void AccountStore::setPassword(std::int64_t user, const std::string& password) {
    database_.execute("UPDATE users SET password_hash = ? WHERE id = ?",
                      {Secrets::hashPassword(password), user});
}

void AccountStore::setPhone(std::int64_t user, const std::string& phone) {
    // The new number must be free, since phone is UNIQUE.
    database_.execute("UPDATE users SET phone = ? WHERE id = ?", {phone, user});
}

std::string AccountStore::openSession(std::int64_t user) {
    std::string token = Secrets::randomHex(kSecretBytes);
    const std::int64_t now = seconds();
    // Logins unused for the lifetime are swept as new ones open.
    database_.execute("DELETE FROM sessions WHERE last_used < ?", {now - sessionLifetime_});
    database_.execute("INSERT INTO sessions (hash, user_id, last_used) VALUES (?, ?, ?)",
                      {Secrets::sha256Hex(token), user, now});
    return token;
}

std::optional<std::int64_t> AccountStore::userForToken(const std::string& token) {
    const std::string hash = Secrets::sha256Hex(token);
    // The token is hashed and looked up; an unknown token yields nullopt without writing.
    const auto rows = database_.query("SELECT user_id, last_used FROM sessions WHERE hash = ?", {hash});
    if (rows.empty()) {
        return std::nullopt;
    }
    const std::int64_t now = seconds();
    const std::int64_t lastUsed = Database::number(rows.front()[1]);
    // Strictly older than the lifetime: a login used exactly one lifetime ago is still accepted.
    if (lastUsed < now - sessionLifetime_) {
        database_.execute("DELETE FROM sessions WHERE hash = ?", {hash});
        return std::nullopt;
    }
    // Example: last used at 1000, a request at 4500 writes nothing, while one at 4600 stores 4600.
    if (now - lastUsed >= kTouchSeconds) {
        database_.execute("UPDATE sessions SET last_used = ? WHERE hash = ?", {now, hash});
    }
    return Database::number(rows.front().front());
}

std::int64_t AccountStore::sessionCount() {
    return database_.queryNumber("SELECT COUNT(*) FROM sessions", {});
}

std::int64_t AccountStore::signatureCount() {
    return database_.queryNumber("SELECT COUNT(*) FROM signatures", {});
}

void AccountStore::closeSessions(std::int64_t user) {
    database_.execute("DELETE FROM sessions WHERE user_id = ?", {user});
}

UserProfile AccountStore::profile(std::int64_t user) {
    const auto rows = database_.query(
        "SELECT id, phone, nick_name, sex, province, city, county FROM users WHERE id = ?", {user});
    UserProfile profile;
    // An unknown user gives a default profile: id 0 and empty strings.
    if (!rows.empty()) {
        const SqlRow& row = rows.front();
        profile = {Database::number(row[0]), Database::text(row[1]), Database::text(row[2]),
                   Database::text(row[3]),   Database::text(row[4]), Database::text(row[5]),
                   Database::text(row[6])};
    }
    return profile;
}

void AccountStore::saveProfile(const UserProfile& profile) {
    // id only selects the row; phone is never written here.
    database_.execute(
        "UPDATE users SET nick_name = ?, sex = ?, province = ?, city = ?, county = ? WHERE id = ?",
        {profile.nickName, profile.sex, profile.province, profile.city, profile.county, profile.id});
}

std::string AccountStore::displayName(std::int64_t user) {
    const UserProfile found = profile(user);
    if (!found.nickName.empty()) {
        return found.nickName;
    }
    // Example: "12345678901" becomes "123****8901"; any other length, including the empty phone of
    // an unknown user, is returned unchanged.
    if (found.phone.size() == 11) {
        return found.phone.substr(0, 3) + "****" + found.phone.substr(7);
    }
    return found.phone;
}

}  // namespace marlevo::demo
