#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <thread>

using platform::Log;
using platform::LogCapture;

TEST(Log, CapturesLinesFromEveryThreadWhileAlive) {
    Log::info("before the capture");
    std::vector<std::string> lines;
    {
        LogCapture capture;
        Log::info("wifi网络");
        std::thread worker([] { Log::error("from a worker"); });
        worker.join();
        Log::debug("details");
        EXPECT_TRUE(capture.contains("wifi网络"));
        EXPECT_TRUE(capture.contains("from a worker"));
        lines = capture.lines();
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"wifi网络", "from a worker", "details"}));
    Log::info("after the capture");  // no capture alive: nothing to crash into
}

TEST(Log, AddingLoggersTwiceAddsThemOnce) {
    Log::addConsoleLogger();
    Log::addConsoleLogger();
    Log::addSystemLogger("log-test");  // no system log daemon here: lines are dropped, never an error
    Log::addSystemLogger("log-test");
    LogCapture capture;
    Log::warning("once");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"once"});
}
