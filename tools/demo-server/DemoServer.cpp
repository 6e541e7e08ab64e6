#include "tools/demo-server/DemoServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/Database.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/GeneratedPackages.h"
#include "tools/demo-server/ImageLibrary.h"
#include "tools/demo-server/PageRenderer.h"
#include "tools/demo-server/ProtocolHandler.h"
#include "tools/demo-server/RequestFields.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/SmsCodes.h"

namespace marlevo::demo {

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;
constexpr std::size_t kPackageSize = 256 * 1024;
constexpr char kIdParameter[] = "id";
constexpr char kShareParameter[] = "share";
constexpr char kShareYes[] = "Y";

std::filesystem::path databaseFile(const ServerOptions& options) {
    return options.memory ? std::filesystem::path() : options.dataDir / DemoServer::kDatabaseFile;
}

// A Host header fit to build links from: a name or address and an optional port.
bool isPlainHost(const std::string& host) {
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// The bytes of an app's package: a fixed header and a pattern, the same on every request.
std::string packageBytes(const App& app) {
    std::string bytes = "MARLEVO DEMO PACKAGE " + app.id + " " + app.version + "\n";
    bytes.reserve(kPackageSize);
    while (bytes.size() < kPackageSize) {
        bytes.push_back(static_cast<char>('a' + bytes.size() % 26));
    }
    return bytes;
}

}  // namespace

struct DemoServer::Impl {
    ServerOptions options;
    DemoCatalogue catalogue;
    Database database;
    AccountStore accounts;
    ActivityStore activity;
    SmsCodes codes;
    ServerState state;
    ProtocolHandler protocol;
    ImageLibrary images;
    GeneratedPackages downloads;
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> ended{false};
    int port = 0;
    // One request at a time uses the database connection.
    std::mutex storeMutex;

    Impl(ServerOptions givenOptions, SmsSink sms)
        : options(std::move(givenOptions)),
          catalogue(DemoCatalogue::load(options.dataDir / kCatalogueFile)),
          database(databaseFile(options)),
          accounts(database),
          activity(database),
          state{catalogue, accounts, activity, codes, std::move(sms)},
          protocol(state),
          images(catalogue.imageNames()),
          downloads(options.throttle) {}

    std::string configuredBase() const {
        const std::string host =
            options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        return "http://" + host + ":" + std::to_string(port) + "/";
    }

    // Links in replies and pages point where the client reached the server.
    std::string baseFor(const httplib::Request& request) const {
        const std::string host = request.get_header_value("Host");
        return isPlainHost(host) ? "http://" + host + "/" : configuredBase();
    }

    void routes() {
        server.set_payload_max_length(kMaxBody);
        for (Service service : {Service::General, Service::Device, Service::Account, Service::Apps}) {
            server.Post(ProtocolHandler::pathOf(service),
                        [this, service](const httplib::Request& request, httplib::Response& response) {
                            std::string reply;
                            {
                                std::lock_guard lock(storeMutex);
                                reply = protocol.handle(service, request.get_header_value("Content-Type"),
                                                        request.body, baseFor(request));
                            }
                            response.set_content(reply, text::kReplyContentType);
                        });
        }
        server.Get(std::string("/") + text::kArticlePage,
                   [this](const httplib::Request& request, httplib::Response& response) {
                       articlePage(request, response);
                   });
        server.Get(std::string("/") + text::kAppSharePage, [this](const httplib::Request& request,
                                                                  httplib::Response& response) {
            const App* app = catalogue.app(request.get_param_value(kIdParameter));
            if (app == nullptr) {
                response.status = 404;
                return;
            }
            response.set_content(PageRenderer::app(*app, baseFor(request)), text::kPageContentType);
        });
        server.Get(std::string("/") + text::kDownloadPage,
                   [this](const httplib::Request& request, httplib::Response& response) {
                       response.set_content(PageRenderer::download(catalogue.update(), baseFor(request)),
                                            text::kPageContentType);
                   });
        server.Get(std::string("/") + text::kImagesFolder + "([^/]+)",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       const auto png = images.png(request.matches[1].str());
                       if (!png) {
                           response.status = 404;
                           return;
                       }
                       response.set_content(*png, text::kPngContentType);
                   });
        server.Get(std::string("/") + text::kPackagesFolder + "([^/]+)",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       const std::string name = request.matches[1].str();
                       const auto& apps = catalogue.apps();
                       const auto app = std::find_if(apps.begin(), apps.end(), [&](const App& known) {
                           return known.fileName == name;
                       });
                       if (app == apps.end()) {
                           response.status = 404;
                           return;
                       }
                       response.set_content(packageBytes(*app), text::kPackageContentType);
                   });
        server.Get(std::string("/") + GeneratedPackages::kFolder + "([^/]+)",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       downloads.serve(request, response);
                   });
        server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                response.set_content(PageRenderer::notFound(), text::kPageContentType);
            }
        });
    }

    void articlePage(const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.get_param_value(kIdParameter);
        const Article* article = RequestFields::isPlainId(id) ? catalogue.article(id) : nullptr;
        if (article == nullptr) {
            response.status = 404;
            return;
        }
        const bool shared = request.get_param_value(kShareParameter) == kShareYes;
        std::string page;
        {
            std::lock_guard lock(storeMutex);
            if (!shared) {
                activity.countRead(article->id);
            }
            std::vector<StoredComment> comments = activity.articleComments(article->id);
            for (const SampleComment& sample : article->comments) {
                comments.push_back({sample.userName, sample.content, sample.createTime, 0});
            }
            const PageRenderer::ArticleFigures figures{
                article->readCount + activity.addedReads(article->id),
                article->supportCount + activity.addedSupport(article->id),
                article->trampleCount + activity.addedTrample(article->id)};
            page = PageRenderer::article(*article, figures, comments, shared, baseFor(request));
        }
        response.set_content(page, text::kPageContentType);
    }
};

DemoServer::DemoServer(ServerOptions options, SmsSink sms)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(sms))) {
    impl_->routes();
}

DemoServer::~DemoServer() {
    stop();
}

void DemoServer::start() {
    Impl& impl = *impl_;
    if (impl.thread.joinable()) {
        return;
    }
    if (impl.options.port == 0) {
        impl.port = impl.server.bind_to_any_port(impl.options.host);
    } else if (impl.server.bind_to_port(impl.options.host, impl.options.port)) {
        impl.port = impl.options.port;
    } else {
        impl.port = -1;
    }
    if (impl.port <= 0) {
        throw std::runtime_error("cannot listen on " + impl.options.host + ":" +
                                 std::to_string(impl.options.port));
    }
    impl.thread = std::thread([&impl] {
        impl.server.listen_after_bind();
        impl.ended = true;
    });
    // stop() does nothing before the loop runs, so start() returns only once it does.
    while (!impl.server.is_running() && !impl.ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DemoServer::stop() {
    if (impl_->thread.joinable()) {
        impl_->downloads.stop();
        impl_->server.stop();
        impl_->thread.join();
    }
}

int DemoServer::port() const {
    return impl_->port;
}

std::string DemoServer::baseUrl() const {
    return impl_->configuredBase();
}

}  // namespace marlevo::demo
