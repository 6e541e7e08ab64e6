#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace marlevo::demo {

// One SQL value: NULL, a whole number or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

// One SQLite database, either a file (created when missing) or a fresh in-memory database.
// Statements take their values as bound parameters, never pasted into the SQL. Errors throw
// std::runtime_error. Thread-safe: each thread runs its statements on a connection of its own
// (a transaction stays on the thread that began it).
class Database {
public:
    // An empty path opens an in-memory database.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements without parameters (the schema).
    void executeScript(const std::string& sql);
    // Runs one statement; the number of rows it changed.
    int execute(const std::string& sql, const std::vector<SqlValue>& parameters = {});
    // Runs one query; its rows.
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& parameters = {});

    // The first column of the first row as a number; the fallback when there is no row or NULL.
    std::int64_t queryNumber(const std::string& sql, const std::vector<SqlValue>& parameters,
                             std::int64_t fallback = 0);

    // Runs the work inside one transaction: all of it or nothing.
    template <typename Work>
    void transaction(Work&& work) {
        executeScript("BEGIN IMMEDIATE");
        try {
            work();
        } catch (...) {
            executeScript("ROLLBACK");
            throw;
        }
        executeScript("COMMIT");
    }

    static std::string text(const SqlValue& value);
    static std::int64_t number(const SqlValue& value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace marlevo::demo
