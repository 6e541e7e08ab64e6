// The marlevo program: the client with its screens shown as text on the terminal.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/PhotoLibrary.h"
#include "src/Core/State/UrlConfig.h"
#include "tools/marlevo/Client.h"
#include "tools/marlevo/CommandLine.h"
#include "tools/marlevo/Console.h"
#include "tools/marlevo/HomePath.h"
#include "tools/marlevo/InteractivePrompt.h"
#include "tools/marlevo/Session.h"

namespace fs = std::filesystem;
using namespace marlevo::console;

namespace {

constexpr const char* kServerVariable = "MARLEVO_SERVER";
constexpr const char* kResourcesVariable = "MARLEVO_RESOURCES";
constexpr const char* kHomeVariable = "MARLEVO_HOME";
constexpr const char* kConfigFile = "URL_Config.plist";
// The log file: 1 MiB a file, the one written and two older ones, so at most 3 MiB.
constexpr std::size_t kLogFileBytes = 1024 * 1024;
constexpr std::size_t kLogFiles = 3;

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The Resources folder shipped beside the program (a build tree or an installation), or empty
// for the one the program was built from.
fs::path shippedResources() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const fs::path folder = program.parent_path();
    for (const fs::path& candidate :
         {folder / "Resources", folder / ".." / "share" / "marlevo" / "Resources"}) {
        if (fs::exists(candidate / kConfigFile, error)) {
            return candidate.lexically_normal();
        }
    }
    return {};
}

// The user's character type, in UTF-8: the line editor reads keys as characters of it, and
// what a terminal sends for Chinese is UTF-8. A locale of another encoding (C, POSIX) gives way
// to C.UTF-8. Only the character type: numbers and dates the app writes keep the C conventions.
void useUtf8Characters() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

fs::path expandedPath(const fs::path& path) {
    return path.empty() ? path : fs::path(HomePath::expanded(path.string()));
}

int fail(const std::string& why) {
    std::cerr << "marlevo: " << why << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    useUtf8Characters();
    const ParsedCommandLine parsed = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.commandLine) {
        std::cerr << "marlevo: " << parsed.error << "\n\n" << CommandLine::usage();
        return 2;
    }
    CommandLine line = *parsed.commandLine;
    // "--home=~/x" reaches the program with its "~" (a shell expands only a word that begins with it).
    line.home = expandedPath(line.home);
    line.resources = expandedPath(line.resources);
    line.script = expandedPath(line.script);
    if (line.help) {
        std::cout << CommandLine::usage();
        return 0;
    }

    platform::AppEnvironment::Options options;
    // Unset, the home is the user's data folder for the app (see AppEnvironment).
    options.home = line.home.empty() ? fs::path(environmentVariable(kHomeVariable)) : line.home;
    options.resources =
        line.resources.empty() ? fs::path(environmentVariable(kResourcesVariable)) : line.resources;
    if (options.resources.empty()) {
        options.resources = shippedResources();
    }
    std::error_code error;
    if (!line.resources.empty() && !fs::is_directory(line.resources, error)) {
        return fail("--resources: " + line.resources.string() + " is not a folder");
    }
    // One client per app home: two would write its lists, settings and downloads over each other.
    // The home is held before anything in it is read or written, for as long as this process lives.
    options.home = platform::AppEnvironment::homeFor(options);
    const platform::FolderLock homeLock(options.home);
    if (homeLock.state() == platform::FolderLock::State::InUse) {
        return fail("the app home " + options.home.string() +
                    " is in use by another marlevo; one home serves one client at a time");
    }
    if (homeLock.state() == platform::FolderLock::State::Failed) {
        std::cerr << "marlevo: cannot hold the app home " << options.home.string() << " ("
                  << homeLock.failure() << "); a second client on it would not be refused\n";
    }
    // The terminal is the program's user interface: log lines go to a file in the app home, and to
    // standard error too only when asked for. The file outlives the environment, whose teardown logs.
    std::optional<platform::LogFile> logFile;
    platform::AppEnvironment environment(options);
    const fs::path logPath = environment.library() / "Logs" / (environment.bundle().executableName + ".log");
    logFile.emplace(logPath, kLogFileBytes, kLogFiles);
    if (logFile->isOpen()) {
        platform::Log::setConsoleQuiet(!line.verbose);
        std::cerr << "log: " << logPath.string() << "\n";
    } else {
        std::cerr << "marlevo: cannot write the log to " << logPath.string()
                  << "; it goes to standard error\n";
    }

    // The photo picker offers the sample photo beside the album's own.
    platform::PhotoLibrary::shared().offerPhotos({fs::path(MARLEVO_SAMPLE_PHOTO)});

    std::optional<std::string> server = line.server;
    if (!server && !environmentVariable(kServerVariable).empty()) {
        server = environmentVariable(kServerVariable);
    }
    if (server && !marlevo::UrlConfig::setBaseUrlOverride(*server)) {
        return fail("the server \"" + *server + "\" is not an http or https URL");
    }

    ConsoleSettings settings = clientSettings();
    settings.snapTexts = line.snapTexts;
    const DelegateFactory makeDelegate = clientDelegate();

    const bool noTerminal = ::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0;
    if (!line.script.empty() || noTerminal) {
        settings.useScriptLimits();
    }
    if (!line.script.empty()) {
        std::ifstream script(line.script);
        if (!script) {
            return fail("cannot read the script " + line.script.string());
        }
        return runScript(makeDelegate, script, line.script.string(), std::cout, std::cerr,
                         std::move(settings));
    }
    if (noTerminal) {
        return runScript(makeDelegate, std::cin, "<stdin>", std::cout, std::cerr, std::move(settings));
    }
    Session session(makeDelegate);
    if (!session.launched()) {
        return fail("the application did not finish launching");
    }
    Console console(std::move(settings), std::cout);
    InteractivePrompt prompt(console);
    return prompt.run();
}
