// scripts/run as a person runs it: its help, the line it shows while it builds, and "~" in the
// client's file arguments inside the private session it makes when there is no session bus.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/MarlevoProgram.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;
using programtest::EnvironmentChanges;
using programtest::ProgramResult;
using programtest::TerminalMarlevo;

// Bounds for a stuck script, not timings under test.
constexpr double kRunScriptLimit = 120;
constexpr double kBuildLineLimit = 60;

fs::path runScriptPath() {
    return programtest::sourceFolder() / "scripts" / "run";
}

void writeScratchFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string scratchFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RunScriptTest, SnapAndScriptWithATildeUseTheCallersHomeInThePrivateSession) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path home = scratch / "home";
    fs::create_directories(home);
    writeScratchFile(home / "session.txt", "snap ~/x.png\n");
    // No session bus of the caller's: the client runs in a private session with a HOME of its own.
    const EnvironmentChanges changes = {
        {"HOME", home.string()},          {"DBUS_SESSION_BUS_ADDRESS", ""},
        {"MARLEVO_USER_HOME", ""},        {"MARLEVO_HOME", (scratch / "app").string()},
        {"DEMO_SERVER_ARGS", "--memory"}, {"BUILD_DIR", programtest::buildFolder().string()}};
    // The script named from the home folder, and by its full path.
    for (const std::string& script : {std::string("~/session.txt"), (home / "session.txt").string()}) {
        SCOPED_TRACE(script);
        fs::remove(home / "x.png");
        const ProgramResult result = programtest::runProgram(
            runScriptPath(), {"--no-build", "--script", script}, scratch, "", kRunScriptLimit, changes);
        EXPECT_EQ(result.code, 0) << result.out << result.err;
        EXPECT_NE(result.out.find(home.string() + "/x.png"), std::string::npos) << result.out;
        EXPECT_EQ(scratchFileText(home / "x.png").substr(0, 8), "\x89PNG\r\n\x1a\n")
            << result.out << result.err;
    }
    fs::remove_all(scratch);
}

TEST(RunScriptTest, TheHelpNamesTheScriptsOwnOptionsAndTheClients) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const ProgramResult result =
        programtest::runProgram(runScriptPath(), {"--help"}, scratch, "", kRunScriptLimit,
                                {{"BUILD_DIR", programtest::buildFolder().string()}});
    EXPECT_EQ(result.code, 0) << result.err;
    for (const char* shown : {"--throttle BYTES_PER_SECOND", "--publish-every SECONDS", "--sms-code CODE",
                              "DEMO_SERVER_ARGS", "--no-build", "--script FILE", "--home DIR", "--verbose"}) {
        EXPECT_NE(result.out.find(shown), std::string::npos) << shown << "\n" << result.out;
    }
    // The help starts nothing.
    EXPECT_EQ(result.err.find("demo server"), std::string::npos) << result.err;
    fs::remove_all(scratch);
}

// A build folder whose Ninja build has four steps, the second of which waits for a file "go" in the
// folder, and whose programs are stand-ins: a demo server that says where it listens, a client that
// says how it was called.
fs::path stagedRunBuild(const fs::path& scratch) {
    fs::path build = scratch / "build";
    fs::create_directories(build);
    writeScratchFile(build / "CMakeCache.txt", "");
    writeScratchFile(scratch / "stub-server",
                     "#!/bin/sh\necho 'listening on http://127.0.0.1:1/'\nexec sleep 600\n");
    writeScratchFile(scratch / "stub-client", "#!/bin/sh\necho \"stub client: $*\"\n");
    writeScratchFile(
        build / "build.ninja",
        "rule run\n"
        "  command = $cmd\n"
        "build one: run\n"
        "  cmd = touch one\n"
        "build two: run | one\n"
        "  cmd = while [ ! -e go ]; do sleep 0.05; done; touch two\n"
        "build tools/marlevo/marlevo: run | two\n"
        "  cmd = mkdir -p tools/marlevo && cp ../stub-client tools/marlevo/marlevo && chmod +x "
        "tools/marlevo/marlevo\n"
        "build tools/demo-server/marlevo-demo-server: run | two\n"
        "  cmd = mkdir -p tools/demo-server && cp ../stub-server tools/demo-server/marlevo-demo-server && "
        "chmod +x tools/demo-server/marlevo-demo-server\n"
        "build marlevo: phony tools/marlevo/marlevo\n"
        "build marlevo-demo-server: phony tools/demo-server/marlevo-demo-server\n");
    return build;
}

// Lets the staged build's waiting step finish however the test ends, so no build is left waiting.
class StagedBuildRelease {
public:
    explicit StagedBuildRelease(fs::path build) : build_(std::move(build)) {}
    ~StagedBuildRelease() { release(); }
    void release() const { writeScratchFile(build_ / "go", ""); }

private:
    fs::path build_;
};

EnvironmentChanges stagedRunEnvironment(const fs::path& build) {
    // A session bus is named, so the stand-in client runs without a private session.
    return {{"BUILD_DIR", build.string()}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
}

TEST(RunScriptTest, AtATerminalTheBuildingLineShowsTheStepsDoneAndThatAFirstBuildTakesMinutes) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path build = stagedRunBuild(scratch);
    const StagedBuildRelease release(build);
    TerminalMarlevo run(runScriptPath(), {}, stagedRunEnvironment(build), scratch);
    ASSERT_TRUE(run.started());
    // One step of four done; the second waits until the line has been seen.
    ASSERT_TRUE(
        run.waitFor("scripts/run: building… 1/4 steps (a first build takes minutes)", kBuildLineLimit))
        << run.output();
    release.release();
    ASSERT_TRUE(run.waitFor("stub client: --server http://127.0.0.1:1/", kBuildLineLimit)) << run.output();
    EXPECT_EQ(run.waitForExit(kRunScriptLimit), 0);
    // The line is taken away before the client starts.
    const std::string& output = run.output();
    const std::size_t client = output.find("stub client:");
    const std::size_t lastLine = output.rfind("scripts/run: building…", client);
    EXPECT_NE(output.find("\r\x1b[K", lastLine), std::string::npos);
    EXPECT_LT(output.find("\r\x1b[K", lastLine), client);
    fs::remove_all(scratch);
}

TEST(RunScriptTest, WithoutATerminalTheBuildShowsOnePlainLine) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path build = stagedRunBuild(scratch);
    writeScratchFile(build / "go", "");
    const ProgramResult result = programtest::runProgram(runScriptPath(), {}, scratch, "", kRunScriptLimit,
                                                         stagedRunEnvironment(build));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "stub client: --server http://127.0.0.1:1/\n");
    EXPECT_EQ(result.err.rfind("scripts/run: building…\nscripts/run: demo server at http://127.0.0.1:1/", 0),
              0U)
        << result.err;
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace marlevo::console
