#include "platform/foundation/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <spdlog/spdlog.h>
#include <syslog.h>

#include <algorithm>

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
    bool console = false;
    bool system = false;

    AppLogger() {
        logger->set_level(spdlog::level::debug);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
        logger->flush_on(spdlog::level::warn);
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

}  // namespace

void Log::write(Level level, std::string_view line) {
    AppLogger::instance().logger->log(toSpdlog(level), "{}", line);
}

void Log::addConsoleLogger() {
    AppLogger& app = AppLogger::instance();
    std::lock_guard lock(app.mutex);
    if (!app.console) {
        app.console = true;
        app.fanOut->add_sink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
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
