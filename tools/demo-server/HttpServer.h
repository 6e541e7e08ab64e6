#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tools/demo-server/HttpLimits.h"
#include "tools/demo-server/HttpRequest.h"
#include "tools/demo-server/HttpResponse.h"

namespace marlevo::demo {

// A small HTTP/1.1 server for the demo. One event thread accepts connections and reads requests
// (within HttpLimits: sizes, deadlines, connections per address); only whole requests go to the
// worker threads, so slow or idle clients never hold a worker. Replies are written in one piece on
// sockets with TCP_NODELAY, but a streamed body (HttpResponse::Stream), which the event thread
// makes a piece at a time as the client reads it; kept-alive connections are read again after each
// reply.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    explicit HttpServer(HttpLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes on the decoded path: "/download" takes that path only, "/images/*" any one non-empty
    // segment under "/images/" (put in HttpRequest::matches). get() also answers HEAD. Set them
    // before start().
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // Called for a handler's reply with a status of 400 or more and no body, and for paths no route
    // takes (status 404).
    void setErrorHandler(Handler handler);

    // Binds and listens (backlog: the system's limit); the port bound. std::runtime_error when the
    // address cannot be bound.
    int listen(const std::string& host, int port);
    // Starts the event thread and the workers.
    void start();
    // Stops accepting, closes every connection and waits for the threads; replies still being made
    // are dropped. Also done by the destructor.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace marlevo::demo
