/*
 * Checks CommandLine::parse on options written as "--name value" or "--name=value", on the
 * defaults of an empty argument list, and on refusals with their exact messages, then checks that
 * the usage text lists each option.
 */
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
    EXPECT_FALSE(all.commandLine->verbose);

    const ParsedCommandLine none = CommandLine::parse({});
    ASSERT_TRUE(none.commandLine);
    EXPECT_TRUE(none.commandLine->home.empty());
    // With no arguments, home is an empty string and server is left unset.
    EXPECT_FALSE(none.commandLine->server);
    EXPECT_TRUE(CommandLine::parse({"--help"}).commandLine->help);
    EXPECT_TRUE(CommandLine::parse({"--verbose", "--script", "s.txt"}).commandLine->verbose);
    EXPECT_FALSE(all.commandLine->snapTexts);
    EXPECT_TRUE(CommandLine::parse({"--script", "s.txt", "--snap-texts"}).commandLine->snapTexts);

    // Each refused case pairs an argument list with its exact error: an unknown name, a bare word,
    // "--server" with nothing after it and an empty value after "=" all leave commandLine unset.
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
    // Flags take no value, so the "=" form of a flag is refused rather than read as true.
    const ParsedCommandLine valued = CommandLine::parse({"--verbose=yes"});
    EXPECT_FALSE(valued.commandLine);
    EXPECT_EQ(valued.error, "--verbose takes no value");
    const ParsedCommandLine texts = CommandLine::parse({"--snap-texts=yes"});
    EXPECT_FALSE(texts.commandLine);
    EXPECT_EQ(texts.error, "--snap-texts takes no value");
}

TEST(CommandLineTest, TheUsageListsEveryOption) {
    const std::string usage = CommandLine::usage();
    for (const char* option : {"--home DIR", "--resources DIR", "--server URL", "--script FILE", "--verbose",
                               "--snap-texts", "--help"}) {
        // Each option is searched for with two spaces before it and one space after it, so it must
        // stand as its own entry in the usage and not only inside a longer word.
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option << "\n" << usage;
    }
}

}  // namespace
}  // namespace marlevo::console
