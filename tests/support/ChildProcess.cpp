/*
 * Runs this test program again in a child restricted by a gtest filter to one named test, and
 * returns how the child ended. The name is checked against the registered tests, and the program's
 * own path is read from /proc/self/exe. That path is started directly or through a launcher found
 * on PATH, with an environment where the child marker is forced to "1". The child's output and
 * errors go to one in-memory file, which is copied to this program's output after the child has
 * been waited for.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/ProcessKeeper.h"

extern char** environ;

namespace testsupport {

namespace {

bool testExists(const std::string& testName) {
    const testing::UnitTest& unitTest = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unitTest.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unitTest.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            // Names are matched as "Suite.Name" built from gtest's own suite and test names, the
            // form runThisTestInChild builds too.
            if (std::string(suite.name()) + "." + suite.GetTestInfo(j)->name() == testName) {
                return true;
            }
        }
    }
    return false;
}

// The inherited environment with the given variables replaced or added.
std::vector<std::string> childEnvironment(std::map<std::string, std::string> overrides) {
    // The overrides are a copy, so the marker added here never reaches the caller's map. The
    // marker replaces any value the caller gave. Inherited entries named in the overrides are
    // dropped, so each name appears once.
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

// A program named without a "/" is looked for on PATH, as a shell does; "" when there is none.
std::string onPath(const std::string& name) {
    // A name containing "/" is checked as given and never searched for.
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* variable = std::getenv("PATH");
    std::string_view folders(variable != nullptr ? variable : "/usr/bin:/bin");
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string folder(folders.substr(0, colon));
        // An empty PATH element means the current directory: with "/usr/bin::/bin" the second try
        // is "./name".
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        folders.remove_prefix(colon + 1);
    }
}

int waitFor(pid_t pid, int& status) {
    // waitpid is retried when a signal interrupts it. Any other error is reported and gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "runTestInChild: waiting for the child failed: " << std::strerror(errno) << "\n";
            return -1;
        }
    }
    return 0;
}

// What the child wrote, onto this program's output.
void copyToOutput(int output) {
    char buffer[8192];
    off_t offset = 0;
    // pread reads from an explicit offset starting at 0. The descriptor's own position, which the
    // child's writes may have moved to the end, plays no part.
    for (ssize_t got; (got = pread(output, buffer, sizeof buffer, offset)) > 0; offset += got) {
        std::cout.write(buffer, got);
    }
    std::cout.flush();
}

// The pointers point into the given strings, so that vector must stay unchanged while they are
// used. The trailing null ends the list, as exec-style calls require.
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
    // With a launcher, its first word is what is started, and the program's path follows it as an
    // argument.
    const std::string path = options.launcher.empty() ? program.string() : onPath(options.launcher.front());
    if (path.empty()) {
        std::cerr << "runTestInChild: cannot start " << arguments.front() << ": not found\n";
        return -1;
    }
    std::vector<std::string> environment = childEnvironment(options.environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    // The child writes here, never to this program's own output, which a helper it starts and
    // leaves behind would otherwise hold open.
    const int output = memfd_create("child-output", MFD_CLOEXEC);
    if (output < 0) {
        std::cerr << "runTestInChild: no file for the child's output: " << std::strerror(errno) << "\n";
        return -1;
    }
    // Everything this program has buffered is flushed first, so it appears before the child's
    // output is copied after it.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    // KeptProgram holds raw pointers into path, argv and envp, all of which live until this
    // function returns.
    KeptProgram kept;
    kept.path = path.c_str();
    kept.argv = argv.data();
    kept.envp = envp.data();
    kept.output = output;
    // Output and errors share one file, so they are shown interleaved as written.
    kept.error = output;
    const pid_t keeper = startKept(kept);
    int status = 0;
    // The wait happens only when a process was started; otherwise waited is -1 and the start
    // failure is reported. What the file holds is still copied out in both cases.
    const int waited = keeper < 0 ? -1 : waitFor(keeper, status);
    if (keeper < 0) {
        std::cerr << "runTestInChild: cannot start " << arguments.front() << ": " << std::strerror(errno)
                  << "\n";
    }
    copyToOutput(output);
    close(output);
    if (waited < 0) {
        return -1;
    }
    // The result is the exit code of the process that was started; any other way of ending gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
