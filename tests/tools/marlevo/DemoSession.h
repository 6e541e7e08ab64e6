#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "src/Core/State/UrlConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/DemoServer.h"
#include "tools/marlevo/Client.h"

namespace marlevo::console {

// A console session of the client against the demo server: a fresh in-memory server on a free
// port and the client's test environment pointed at it. The environment is made after the server
// so that it ends first: the client's connections close before the server stops.
class DemoSession {
public:
    struct Outcome {
        int code = -1;
        std::string out;
        std::string err;
    };

    static demo::ServerOptions inMemory() {
        demo::ServerOptions options;
        options.port = 0;
        options.memory = true;
        options.dataDir = demo::ServerOptions::defaultDataDir();
        return options;
    }

    explicit DemoSession(const demo::ServerOptions& options = inMemory()) : server_(options) {
        EXPECT_TRUE(UrlConfig::setBaseUrlOverride(server_.server.baseUrl()));
    }

    demo::DemoServer& server() { return server_.server; }
    testsupport::TestEnvironment& environment() { return environment_; }

    // Runs the script (one command a line) in the client; the exit code and what it printed.
    Outcome run(const std::string& script, const std::string& name = "session.script") {
        std::istringstream in(script);
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        outcome.code = runScript(clientDelegate(), in, name, out, err, clientSettings());
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

private:
    struct StartedServer {
        explicit StartedServer(const demo::ServerOptions& options)
            : server(options, [](const std::string&, const std::string&) {}) {
            server.start();
        }
        demo::DemoServer server;
    };

    StartedServer server_;
    testsupport::TestEnvironment environment_;
};

}  // namespace marlevo::console
