#include "tools/marlevo/CommandLine.h"

#include <gtest/gtest.h>

namespace marlevo::console {
namespace {

TEST(CommandLineTest, ReadsTheOptionsInBothFormsAndRefusesTheRest) {
    const ParsedCommandLine all = CommandLine::parse(
        {"--home", "/tmp/h", "--resources=/r", "--server", "http://127.0.0.1:9/", "--script=run.txt"});
    ASSERT_TRUE(all.commandLine) << all.error;
    EXPECT_EQ(all.commandLine->home, "/tmp/h");
    EXPECT_EQ(all.commandLine->resources, "/r");
    EXPECT_EQ(all.commandLine->server, "http://127.0.0.1:9/");
    EXPECT_EQ(all.commandLine->script, "run.txt");
    EXPECT_FALSE(all.commandLine->help);

    const ParsedCommandLine none = CommandLine::parse({});
    ASSERT_TRUE(none.commandLine);
    EXPECT_TRUE(none.commandLine->home.empty());
    EXPECT_FALSE(none.commandLine->server);
    EXPECT_TRUE(CommandLine::parse({"--help"}).commandLine->help);

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{"--hme", "x"}, "unknown argument \"--hme\""},
        {{"extra"}, "unknown argument \"extra\""},
        {{"--server"}, "--server needs a value"},
        {{"--script="}, "--script needs a value"},
    };
    for (const auto& [arguments, reason] : refused) {
        const ParsedCommandLine parsed = CommandLine::parse(arguments);
        EXPECT_FALSE(parsed.commandLine) << arguments.front();
        EXPECT_EQ(parsed.error, reason);
    }
}

}  // namespace
}  // namespace marlevo::console
