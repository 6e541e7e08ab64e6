#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};

namespace {

// One logger whose only sink fans out to the sinks added later; the fan-out sink locks, so
// adding a logger or a capture while other threads log is safe.
struct AppLogger {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanOut = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>("app", fanOut);
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::sink> console;
    bool consoleQuiet = false;
    bool system = false;

    AppLogger() {
        logger->set_level(spdlog::level::debug);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
        // Every line reaches a log file when it is written, so a crash loses none of them.
        logger->flush_on(spdlog::level::debug);
    }

    static AppLogger& instance() {
        static AppLogger appLogger;
        return appLogger;
    }
};

spdlog::level::level_enum toSpdlog(Log::Level level) {
    switch (level) {
        case Log::Level::Debug:
            return spdlog::level::debug;
        case Log::Level::Info:
            return spdlog::level::info;
        case Log::Level::Warning:
            return spdlog::level::warn;
        case Log::Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

// The first bytes of the line up to the limit, cut between two UTF-8 characters, and how many
// were left out.
std::string boundedLine(std::string_view line) {
    std::size_t kept = Log::kMaxLineBytes;
    // A character has at most three bytes after its first.
    while (kept > Log::kMaxLineBytes - 3 && (static_cast<unsigned char>(line[kept]) & 0xC0) == 0x80) {
        --kept;  // line[kept] continues a character that began before it
    }
    std::string out(line.substr(0, kept));
    out.append(" … (").append(std::to_string(line.size() - kept)).append(" bytes left out)");
    return out;
}

}  // namespace

void Log::write(Level level, std::string_view line) {
    if (line.size() > kMaxLineBytes) {
        AppLogger::instance().logger->log(toSpdlog(level), "{}", boundedLine(line));
        return;
    }
    AppLogger::instance().logger->log(toSpdlog(level), "{}", line);
}

void Log::addConsoleLogger() {
    AppLogger& app = AppLogger::instance();
    std::lock_guard lock(app.mutex);
    if (!app.console) {
        app.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        app.console->set_level(app.consoleQuiet ? spdlog::level::off : spdlog::level::trace);
        app.fanOut->add_sink(app.console);
    }
}

void Log::setConsoleQuiet(bool quiet) {
    AppLogger& app = AppLogger::instance();
    std::lock_guard lock(app.mutex);
    app.consoleQuiet = quiet;
    if (app.console) {
        app.console->set_level(quiet ? spdlog::level::off : spdlog::level::trace);
    }
}

void Log::addSystemLogger(const std::string& identity) {
    AppLogger& app = AppLogger::instance();
    std::lock_guard lock(app.mutex);
    if (!app.system) {
        app.system = true;
        auto sink = std::make_shared<spdlog::sinks::syslog_sink_mt>(identity, LOG_PID, LOG_USER, false);
        sink->set_level(spdlog::level::info);
        app.fanOut->add_sink(sink);
    }
}

namespace {

constexpr mode_t kOwnerOnly = 0600;

// The file is made readable and writable by its owner only before it is first opened (and again
// after each rotation), and one found with wider permissions is narrowed.
spdlog::file_event_handlers ownerOnlyFile() {
    spdlog::file_event_handlers handlers;
    handlers.before_open = [](const spdlog::filename_t& name) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0) {
            ::close(fd);
        }
    };
    handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
        [[maybe_unused]] const int changed = ::fchmod(::fileno(file), kOwnerOnly);
    };
    return handlers;
}

}  // namespace

LogFile::LogFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t files) {
    std::shared_ptr<spdlog::sinks::sink> sink;
    try {
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            path.string(), maxBytes, files > 0 ? files - 1 : 0, false, ownerOnlyFile());
    } catch (const spdlog::spdlog_ex&) {
        return;
    }
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    AppLogger::instance().fanOut->add_sink(sink);
    sink_ = sink;
}

LogFile::~LogFile() {
    if (sink_) {
        AppLogger::instance().fanOut->remove_sink(std::static_pointer_cast<spdlog::sinks::sink>(sink_));
    }
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    AppLogger::instance().fanOut->add_sink(sink_);
}

LogCapture::~LogCapture() {
    AppLogger::instance().fanOut->remove_sink(sink_);
}

std::vector<std::string> LogCapture::lines() const {
    return sink_->snapshot();
}

bool LogCapture::contains(std::string_view text) const {
    auto all = lines();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::clear() {
    sink_->clear();
}

}  // namespace platform
