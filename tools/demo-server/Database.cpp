#include "tools/demo-server/Database.h"

#include <sqlite3.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace marlevo::demo {

namespace {

// How long a statement waits for another connection's write to end.
constexpr int kBusyTimeoutMs = 5000;
// How often the set-up of a connection is tried again while the file is busy.
constexpr std::chrono::milliseconds kBusyRetry{10};

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

// Each thread has its own connection to the one database, opened on its first statement: a file
// in WAL mode, so reads go on while another thread writes, or a named in-memory database that the
// connections of this process share (without WAL: there a read waits while a write transaction is
// open, which is short, as no slow work runs inside one). No lock of ours is held while a
// statement runs.
struct Database::Impl {
    std::string name;
    bool memory = false;
    std::mutex mutex;  // guards the map only
    std::map<std::thread::id, sqlite3*> connections;

    ~Impl() {
        for (auto& [thread, db] : connections) {
            sqlite3_close(db);
        }
    }

    sqlite3* open() const {
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("cannot open the database " + name + ": " + message);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        const std::string pragmas = memory ? "PRAGMA foreign_keys = ON;"
                                           : "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                                             "PRAGMA synchronous = NORMAL;";
        // Turning a new file to WAL needs it alone for a moment, and SQLite answers "busy" there at
        // once rather than wait: a second server opening the same new store just then tries again
        // for as long as a statement would wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            char* error = nullptr;
            const int result = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, &error);
            if (result == SQLITE_OK) {
                return db;
            }
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            if (result != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) {
                sqlite3_close(db);
                throw std::runtime_error("cannot set up the database " + name + ": " + message);
            }
            std::this_thread::sleep_for(kBusyRetry);
        }
    }

    sqlite3* connection() {
        const auto thread = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            const auto found = connections.find(thread);
            if (found != connections.end()) {
                return found->second;
            }
        }
        sqlite3* db = open();
        std::lock_guard lock(mutex);
        connections.emplace(thread, db);
        return db;
    }
};

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const std::vector<SqlValue>& parameters) {
        int index = 1;
        for (const SqlValue& value : parameters) {
            int result = SQLITE_OK;
            if (std::holds_alternative<std::int64_t>(value)) {
                result = sqlite3_bind_int64(statement_, index, std::get<std::int64_t>(value));
            } else if (std::holds_alternative<std::string>(value)) {
                const std::string& text = std::get<std::string>(value);
                result = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT);
            } else {
                result = sqlite3_bind_null(statement_, index);
            }
            if (result != SQLITE_OK) {
                throw std::runtime_error("SQL bind failed");
            }
            ++index;
        }
    }

    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

Database::Database(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
    static std::atomic<int> memoryDatabases{0};
    impl_->memory = file.empty();
    if (impl_->memory) {
        // A name of its own, so that two servers in one process never share one.
        impl_->name = "file:/marlevo-demo-" + std::to_string(getpid()) + "-" +
                      std::to_string(++memoryDatabases) + "?vfs=memdb";
    } else {
        // A URI keeps a file name with '?' or '#' literal.
        impl_->name = "file:";
        for (char c : std::filesystem::absolute(file).string()) {
            if (c == '?' || c == '#' || c == '%') {
                static constexpr char hex[] = "0123456789ABCDEF";
                impl_->name += '%';
                impl_->name += hex[static_cast<unsigned char>(c) >> 4];
                impl_->name += hex[static_cast<unsigned char>(c) & 0x0F];
            } else {
                impl_->name += c;
            }
        }
    }
    // The constructing thread's connection also keeps an in-memory database alive.
    impl_->connection();
}

Database::~Database() = default;

void Database::executeScript(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(impl_->connection(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQL error: " + message);
    }
}

int Database::execute(const std::string& sql, const std::vector<SqlValue>& parameters) {
    sqlite3* db = impl_->connection();
    Statement statement(db, sql);
    statement.bind(parameters);
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        fail(db, "SQL step failed");
    }
    return sqlite3_changes(db);
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& parameters) {
    sqlite3* db = impl_->connection();
    Statement statement(db, sql);
    statement.bind(parameters);
    std::vector<SqlRow> rows;
    for (;;) {
        const int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) {
            break;
        }
        if (result != SQLITE_ROW) {
            fail(db, "SQL step failed");
        }
        SqlRow row;
        const int columns = sqlite3_column_count(statement.get());
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement.get(), column)) {
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                case SQLITE_INTEGER:
                    row.emplace_back(
                        static_cast<std::int64_t>(sqlite3_column_int64(statement.get(), column)));
                    break;
                default: {
                    const auto* bytes = sqlite3_column_text(statement.get(), column);
                    const int size = sqlite3_column_bytes(statement.get(), column);
                    row.emplace_back(bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes),
                                                                    static_cast<std::size_t>(size))
                                                      : std::string());
                    break;
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t Database::queryNumber(const std::string& sql, const std::vector<SqlValue>& parameters,
                                   std::int64_t fallback) {
    const auto rows = query(sql, parameters);
    if (rows.empty() || rows.front().empty() ||
        std::holds_alternative<std::nullptr_t>(rows.front().front())) {
        return fallback;
    }
    return number(rows.front().front());
}

std::string Database::text(const SqlValue& value) {
    if (std::holds_alternative<std::string>(value)) {
        return std::get<std::string>(value);
    }
    if (std::holds_alternative<std::int64_t>(value)) {
        return std::to_string(std::get<std::int64_t>(value));
    }
    return {};
}

std::int64_t Database::number(const SqlValue& value) {
    if (std::holds_alternative<std::int64_t>(value)) {
        return std::get<std::int64_t>(value);
    }
    if (std::holds_alternative<std::string>(value)) {
        try {
            return std::stoll(std::get<std::string>(value));
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

}  // namespace marlevo::demo
