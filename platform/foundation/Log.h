#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The app's log. Lines go to the loggers the app adds (console, system log) and to any
// LogCapture alive at the time. Never give it a secret.
class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    static void write(Level level, std::string_view line);
    static void debug(std::string_view line) { write(Level::Debug, line); }
    static void info(std::string_view line) { write(Level::Info, line); }
    static void warning(std::string_view line) { write(Level::Warning, line); }
    static void error(std::string_view line) { write(Level::Error, line); }

    // Each adds its logger once; a second call does nothing. The system log names the app by the
    // identity given (its executable's name).
    static void addConsoleLogger();
    static void addSystemLogger(const std::string& identity);
};

// Collects the log lines written while it lives (from any thread), for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    void clear();

    struct Sink;

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace platform
