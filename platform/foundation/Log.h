#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The app's log. Lines go to the loggers the app adds (console, system log) and to any
// LogCapture alive at the time. Never give it a secret. A line longer than kMaxLineBytes keeps
// its first bytes (whole UTF-8 characters) and says how many were left out, so that text from
// outside (an address a server sent, say) never makes a line larger than a log file.
class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    static constexpr std::size_t kMaxLineBytes = 4096;

    static void write(Level level, std::string_view line);
    static void debug(std::string_view line) { write(Level::Debug, line); }
    static void info(std::string_view line) { write(Level::Info, line); }
    static void warning(std::string_view line) { write(Level::Warning, line); }
    static void error(std::string_view line) { write(Level::Error, line); }

    // Each adds its logger once; a second call does nothing. The system log names the app by the
    // identity given (its executable's name).
    static void addConsoleLogger();
    static void addSystemLogger(const std::string& identity);

    // While quiet, the console logger writes nothing: for a program whose terminal is its user
    // interface, which keeps its log in a LogFile. Loud (the default), it writes to standard error.
    static void setConsoleQuiet(bool quiet);
};

// Writes the log lines to a file while it lives, each line as it comes. The file is readable by
// its owner only; when a line would take it past maxBytes it is renamed NAME.1.EXT (the older ones
// moving up to NAME.2.EXT and so on) and a new one started, and only `files` files are kept in all,
// so the log never takes much more than maxBytes × files.
class LogFile {
public:
    LogFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t files);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False when the file could not be opened or made; the lines then go to the other loggers only.
    bool isOpen() const { return sink_ != nullptr; }

private:
    std::shared_ptr<void> sink_;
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
