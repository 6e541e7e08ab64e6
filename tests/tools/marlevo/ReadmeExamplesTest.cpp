// The console examples of README.md, read from the README itself and run as written: each by the
// marlevo program with --script, in the source folder (where a person types scripts/run), against
// a fresh demo server started with the arguments the README gives it. The README's session
// transcript is checked against what the console prints for its commands.
//
// An example is a fenced block whose introduction (the text just before it) ends in "then):"; the
// last `scripts/run ...` named in that introduction gives the demo server's arguments, e.g.
// "An account (`scripts/run --sms-code 246810`, then):".

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/MarlevoProgram.h"
#include "tools/demo-server/DemoServer.h"
#include "tools/demo-server/ServerOptions.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

// Real seconds an example may take before it counts as stuck.
constexpr double kExampleLimit = 240;
// At least this many examples are in the README: fewer means the blocks lost their introduction.
constexpr std::size_t kLeastExamples = 7;

struct ReadmeExample {
    int line = 0;  // of the block's first command
    std::vector<std::string> serverArguments;
    std::string script;
};

std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    const std::size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<ReadmeExample> readmeExamples(const std::string& readme) {
    const std::vector<std::string> lines = linesOf(readme);
    std::vector<ReadmeExample> examples;
    std::string paragraph;  // the one being read
    std::string previous;   // the last one ended by a blank line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.empty()) {
            if (!paragraph.empty()) {
                previous = paragraph;
            }
            paragraph.clear();
            continue;
        }
        if (line.rfind("```", 0) != 0) {
            paragraph += " " + line;
            continue;
        }
        const std::string introduction = paragraph.empty() ? previous : paragraph;
        std::size_t end = i + 1;
        std::string script;
        for (; end < lines.size() && trimmed(lines[end]).rfind("```", 0) != 0; ++end) {
            script += lines[end] + "\n";
        }
        const std::string opening = trimmed(introduction);
        if (opening.size() >= 6 && opening.compare(opening.size() - 6, 6, "then):") == 0) {
            ReadmeExample example;
            example.line = static_cast<int>(i) + 2;
            example.script = script;
            const std::size_t run = opening.rfind("`scripts/run");
            const std::size_t close = run == std::string::npos ? run : opening.find('`', run + 1);
            if (close != std::string::npos) {
                const std::string command = opening.substr(run + 1, close - run - 1);
                std::vector<std::string> given = words(command);
                example.serverArguments.assign(given.begin() + 1, given.end());
            }
            examples.push_back(std::move(example));
        }
        paragraph.clear();
        previous.clear();
        i = end;
    }
    return examples;
}

using testsupport::readFile;
TEST(ReadmeExamplesTest, TheExamplesAreFoundWithTheirServerArguments) {
    const std::vector<ReadmeExample> examples = readmeExamples(
        "Text.\n"
        "\n"
        "```\n"
        "scripts/run\n"
        "```\n"
        "\n"
        "An account (`scripts/run --sms-code 246810`,\n"
        "then):\n"
        "\n"
        "```\n"
        "open LoginViewController\n"
        "tap 注册\n"
        "```\n"
        "A session (lines starting with `>` are the commands):\n"
        "```\n"
        "> tab 1\n"
        "```\n"
        "The Mine tab (`scripts/run`, then):\n"
        "```\n"
        "tab 3\n"
        "```\n");

    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].line, 11);
    EXPECT_EQ(examples[0].serverArguments, (std::vector<std::string>{"--sms-code", "246810"}));
    EXPECT_EQ(examples[0].script, "open LoginViewController\ntap 注册\n");
    EXPECT_EQ(examples[1].line, 20);
    EXPECT_TRUE(examples[1].serverArguments.empty());
    EXPECT_EQ(examples[1].script, "tab 3\n");
}

struct ExampleRun {
    int code = -1;
    std::string out;
    std::string err;
    std::string logEnd;  // the app log's last lines, when the run failed
};

// The last lines of a file (all of it when it has fewer); nothing when it cannot be read.
std::string lastLines(const fs::path& file, std::size_t count) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return "";
    }
    const std::vector<std::string> lines = linesOf(readFile(file));
    std::string end;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        end += lines[i] + "\n";
    }
    return end;
}

ExampleRun runExample(const ReadmeExample& example, const fs::path& folder,
                      const fs::path& workingFolder = programtest::sourceFolder()) {
    std::vector<std::string> arguments = {"--port", "0", "--memory"};
    arguments.insert(arguments.end(), example.serverArguments.begin(), example.serverArguments.end());
    std::string error;
    const std::optional<demo::ServerOptions> options = demo::ServerOptions::parse(arguments, error);
    if (!options) {
        return {-1, "", "the demo server's arguments: " + error, ""};
    }
    demo::DemoServer server(*options, [](const std::string&, const std::string&) {});
    server.start();
    const fs::path script = folder / "example.script";
    std::ofstream(script) << example.script;
    const programtest::ProgramResult result = programtest::runMarlevo(
        {"--home", (folder / "app").string(), "--server", server.baseUrl(), "--script", script.string()},
        workingFolder, "", kExampleLimit,
        // No keyring: the examples run side by side and share nothing.
        {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string()}});
    // A failure on a slow machine is often told by the log alone (a request that timed out).
    const std::string logEnd =
        result.code == 0 ? "" : lastLines(folder / "app" / "Library" / "Logs" / "marlevo.log", 25);
    return {result.code, result.out, result.err, logEnd};
}

// The README's session transcripts: blocks that begin with a screen ("== ..."), the commands on
// lines starting with "> ".
std::vector<std::string> transcripts(const std::string& readme) {
    std::vector<std::string> found;
    std::string block;
    bool inBlock = false;
    for (const std::string& line : linesOf(readme)) {
        if (trimmed(line).rfind("```", 0) == 0) {
            if (inBlock && block.rfind("== ", 0) == 0) {
                found.push_back(block);
            }
            inBlock = !inBlock;
            block.clear();
        } else if (inBlock) {
            block += line + "\n";
        }
    }
    return found;
}

TEST(ReadmeExamplesTest, TheSessionTranscriptShowsWhatTheConsolePrints) {
    const std::vector<std::string> found = transcripts(readFile(programtest::sourceFolder() / "README.md"));
    ASSERT_EQ(found.size(), 1u);
    ReadmeExample session;
    for (const std::string& line : linesOf(found[0])) {
        if (line.rfind("> ", 0) == 0) {
            session.script += line.substr(2) + "\n";
        }
    }
    // In a folder of its own: the transcript's snap writes where it runs.
    const fs::path folder = testsupport::makeTemporaryFolder();
    const ExampleRun run = runExample(session, folder, folder);
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    // Every line of the transcript (rows may be left out of it) in the order printed.
    const std::vector<std::string> printed = linesOf(run.out);
    std::size_t at = 0;
    for (const std::string& line : linesOf(found[0])) {
        const auto next = std::find(printed.begin() + static_cast<std::ptrdiff_t>(at), printed.end(), line);
        ASSERT_NE(next, printed.end()) << "\"" << line << "\" not printed in its place:\n" << run.out;
        at = static_cast<std::size_t>(next - printed.begin()) + 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(ReadmeExamplesTest, EveryExampleRunsAsWritten) {
    const std::string readme = readFile(programtest::sourceFolder() / "README.md");
    const std::vector<ReadmeExample> examples = readmeExamples(readme);
    ASSERT_GE(examples.size(), kLeastExamples);

    const fs::path folder = testsupport::makeTemporaryFolder();
    std::vector<std::future<ExampleRun>> runs;
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const fs::path own = folder / std::to_string(i);
        fs::create_directories(own);
        runs.push_back(std::async(std::launch::async,
                                  [&example = examples[i], own] { return runExample(example, own); }));
    }
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const ExampleRun run = runs[i].get();
        EXPECT_EQ(run.code, 0) << "README.md line " << examples[i].line << ":\n"
                               << run.err << "\n--- the app log's end:\n"
                               << run.logEnd << "--- printed:\n"
                               << run.out;
        std::cout << "README.md line " << examples[i].line << ": exit code " << run.code << "\n";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace marlevo::console
