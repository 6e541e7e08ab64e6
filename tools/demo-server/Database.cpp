#include "tools/demo-server/Database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace marlevo::demo {

struct Database::Impl {
    sqlite3* db = nullptr;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database"));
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
    const std::string name = file.empty() ? ":memory:" : file.string();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
        const std::string message = impl_->db != nullptr ? sqlite3_errmsg(impl_->db) : "out of memory";
        sqlite3_close(impl_->db);
        impl_->db = nullptr;
        throw std::runtime_error("cannot open the database " + name + ": " + message);
    }
    sqlite3_busy_timeout(impl_->db, 2000);
    executeScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
}

Database::~Database() {
    sqlite3_close(impl_->db);
}

void Database::executeScript(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQL error: " + message);
    }
}

int Database::execute(const std::string& sql, const std::vector<SqlValue>& parameters) {
    Statement statement(impl_->db, sql);
    statement.bind(parameters);
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        impl_->fail("SQL step failed");
    }
    return sqlite3_changes(impl_->db);
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& parameters) {
    Statement statement(impl_->db, sql);
    statement.bind(parameters);
    std::vector<SqlRow> rows;
    for (;;) {
        const int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) {
            break;
        }
        if (result != SQLITE_ROW) {
            impl_->fail("SQL step failed");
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
