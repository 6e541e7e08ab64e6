#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

extern char** environ;

namespace testsupport {

namespace {

bool testExists(const std::string& testName) {
    const testing::UnitTest& unitTest = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unitTest.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unitTest.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            if (std::string(suite.name()) + "." + suite.GetTestInfo(j)->name() == testName) {
                return true;
            }
        }
    }
    return false;
}

// The inherited environment with the given variables replaced or added.
std::vector<std::string> childEnvironment(std::map<std::string, std::string> overrides) {
    overrides.insert_or_assign(kChildProcessVariable, std::string("1"));
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string name(text.substr(0, text.find('=')));
        if (overrides.count(name) == 0) {
            result.emplace_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        result.push_back(name + "=" + value);
    }
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

int runTestInChild(const std::string& testName, const ChildOptions& options) {
    if (!testExists(testName)) {
        std::cerr << "runTestInChild: no test named " << testName << "\n";
        return -1;
    }
    // Resolved here: a launcher's own /proc/self/exe would be the launcher.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "runTestInChild: cannot find this program: " << error.message() << "\n";
        return -1;
    }

    std::vector<std::string> arguments = options.launcher;
    arguments.push_back(program.string());
    arguments.push_back("--gtest_filter=" + testName);
    std::vector<std::string> environment = childEnvironment(options.environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    pid_t pid = 0;
    const int spawnError = options.launcher.empty()
                               ? posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data())
                               : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (spawnError != 0) {
        std::cerr << "runTestInChild: cannot start " << argv[0] << ": " << std::strerror(spawnError) << "\n";
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "runTestInChild: waiting for the child failed: " << std::strerror(errno) << "\n";
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int runThisTestInChild(const ChildOptions& options) {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    return runTestInChild(std::string(test.test_suite_name()) + "." + test.name(), options);
}

bool isChildProcess() {
    const char* value = std::getenv(kChildProcessVariable);
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace testsupport
