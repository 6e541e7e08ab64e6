#pragma once

#include <memory>
#include <string>

#include "tools/demo-server/OperationContext.h"
#include "tools/demo-server/ServerOptions.h"

namespace marlevo::demo {

// The demo server: the protocol on the four service paths, the article, share and download
// pages, the pictures and the app packages, over HttpServer. The constructor reads the data
// folder's demo.json and opens its demo.sqlite (or an in-memory database) and throws
// std::runtime_error naming what is wrong; start() binds and serves on threads of its own.
class DemoServer {
public:
    DemoServer(ServerOptions options, SmsSink sms);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds the address and starts serving; std::runtime_error when the address cannot be bound.
    void start();
    // Stops serving and waits for the serving thread; also done by the destructor.
    void stop();

    int port() const;
    // Where it listens: "http://HOST:PORT/" (links in replies use the public address when one is set).
    std::string baseUrl() const;

    static constexpr char kDatabaseFile[] = "demo.sqlite";
    static constexpr char kCatalogueFile[] = "demo.json";

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace marlevo::demo
