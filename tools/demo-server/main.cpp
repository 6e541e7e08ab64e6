// marlevo-demo-server: the demo server a person runs the client against.

#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "tools/demo-server/DemoServer.h"
#include "tools/demo-server/ServerText.h"

using marlevo::demo::DemoServer;
using marlevo::demo::ServerOptions;
namespace text = marlevo::demo::text;

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << error << "\n" << ServerOptions::kUsage << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::kUsage << std::endl;
        return 0;
    }

    // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-reply must not end the server.
    signal(SIGPIPE, SIG_IGN);
    // As many connections as the system lets this user have (the server caps them below that).
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::mutex outputMutex;
    // The SMS gateway of the demo: the code goes to the console of whoever runs the server.
    auto sms = [&outputMutex](const std::string& phone, const std::string& code) {
        std::lock_guard lock(outputMutex);
        std::cout << text::kSmsLineStart << phone << ": " << code << std::endl;
    };

    try {
        DemoServer server(*options, sms);
        server.start();
        {
            std::lock_guard lock(outputMutex);
            std::cout << text::kListeningLine << options->host << ":" << server.port() << "/" << std::endl;
        }
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const std::exception& failure) {
        std::cerr << "marlevo-demo-server: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
