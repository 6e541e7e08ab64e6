#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/TestEnvironment.h"
#include "tools/marlevo/Session.h"

namespace consoletest {

// One console script run over a test app of Delegate, with what it printed and ways to read it.
template <class Delegate>
struct TestAppSession {
    explicit TestAppSession(std::string scriptName) : scriptName_(std::move(scriptName)) {}

    int run(const std::string& script) {
        std::istringstream in(script);
        marlevo::console::ConsoleSettings settings;
        settings.expectTimeout = 0.05;
        return marlevo::console::runScript([] { return std::make_shared<Delegate>(); }, in, scriptName_, out,
                                           err, settings);
    }

    // How often the text is in the output.
    std::size_t count(const std::string& text) const {
        const std::string all = out.str();
        std::size_t found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        return found;
    }

    // What the console printed for the command (from its echo to the next echo).
    std::string printedFor(const std::string& command) const {
        const std::string all = out.str();
        const auto start = all.find("> " + command + "\n");
        if (start == std::string::npos) {
            return "(not run)";
        }
        const auto begin = start + command.size() + 3;
        const auto end = all.find("\n> ", begin);
        return all.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
    }

    testsupport::TestEnvironment environment;
    std::ostringstream out;
    std::ostringstream err;

private:
    std::string scriptName_;
};

}  // namespace consoletest
