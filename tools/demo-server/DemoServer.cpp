/*
 * Wires the demo server together: it loads the catalogue, opens the store, builds the account,
 * activity, code and hashing services around it, and registers the HTTP routes for the protocol,
 * pages, images and packages. DemoServer owns an Impl whose members are built in declaration
 * order, each from those before it, and which seeds the sample accounts while it is built. The
 * constructor registers the routes, start binds the port and starts both servers, and stop halts
 * the main server before the package server.
 */
#include "tools/demo-server/DemoServer.h"
#include "tools/demo-server/NewsPublisher.h"

#include <algorithm>
#include <stdexcept>

#include "tools/demo-server/AccountLimits.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/Database.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/GeneratedPackages.h"
#include "tools/demo-server/HashingPool.h"
#include "tools/demo-server/HttpServer.h"
#include "tools/demo-server/ImageLibrary.h"
#include "tools/demo-server/PageRenderer.h"
#include "tools/demo-server/ProtocolHandler.h"
#include "tools/demo-server/RequestFields.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/SmsCodes.h"

namespace marlevo::demo {

namespace {

// Every served package is padded to exactly this many bytes, 256 KiB, unless its header alone is
// longer.
constexpr std::size_t kPackageSize = 256 * 1024;
constexpr char kIdParameter[] = "id";
constexpr char kShareParameter[] = "share";
constexpr char kShareYes[] = "Y";

// The database file (created with its folder when missing); empty for an in-memory database.
std::filesystem::path databaseFile(const ServerOptions& options) {
    // The empty path is what makes Database open an in-memory store.
    if (options.memory) {
        return {};
    }
    // storeDir, when given, keeps the writable store apart from dataDir's sample content; creation
    // errors come through error_code so the message can name the folder.
    const std::filesystem::path folder = options.storeDir.empty() ? options.dataDir : options.storeDir;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("cannot create the folder " + folder.string() + ": " + error.message());
    }
    return folder / DemoServer::kDatabaseFile;
}

// The main server's limits, with a worker more for each password check that may wait on the
// hashing: however many of them a flood holds, the other requests keep their workers.
HttpLimits withHashingWorkers(const ServerOptions& options) {
    HttpLimits limits = options.http;
    // Adds one worker per hashing thread, counting at least one, plus one per queue slot: with
    // hashingThreads 0 and hashingQueue 8, waitingWorkers grows by 9.
    limits.waitingWorkers +=
        std::max(1u, options.hashingThreads) + static_cast<unsigned>(options.hashingQueue);
    return limits;
}

// The bytes of an app's package: a fixed header and a pattern, the same on every request.
std::string packageBytes(const App& app) {
    // The pattern depends only on each byte's position, position 26 holding 'a' and 27 'b', so two
    // downloads of one app are byte-identical.
    std::string bytes = "MARLEVO DEMO PACKAGE " + app.id + " " + app.version + "\n";
    bytes.reserve(kPackageSize);
    while (bytes.size() < kPackageSize) {
        bytes.push_back(static_cast<char>('a' + bytes.size() % 26));
    }
    return bytes;
}

}  // namespace

// Members are initialised in declaration order and later ones take earlier ones by reference:
// options before all that read it, catalogue before news, state and images, database before
// accounts and activity. Reordering the declarations would hand constructors members not yet
// built.
struct DemoServer::Impl {
    ServerOptions options;
    DemoCatalogue catalogue;
    NewsPublisher news;
    Database database;
    AccountStore accounts;
    ActivityStore activity;
    SmsCodes codes;
    AccountLimits limits;
    HashingPool hashing;
    ServerState state;
    ProtocolHandler protocol;
    ImageLibrary images;
    // The large download packages stream from a server of their own; the routes here point there.
    GeneratedPackages downloads;
    int port = 0;
    // Last, so that it stops (and its threads end) before what the requests use goes.
    HttpServer server;

    // After options is moved in, the initialisers read the member options, never givenOptions,
    // which is left moved-from.
    Impl(ServerOptions givenOptions, SmsSink sms)
        : options(std::move(givenOptions)),
          catalogue(DemoCatalogue::load(options.dataDir / kCatalogueFile)),
          news(catalogue, options.publishEvery),
          database(databaseFile(options)),
          accounts(database, options.clock, options.sessionLifetime),
          activity(database),
          codes(options.smsCode),
          limits(options.accountLimits, options.clock),
          hashing(options.hashingThreads, options.hashingQueue),
          state{catalogue, accounts, activity, codes, std::move(sms), limits, hashing, news},
          protocol(state),
          images(catalogue.imageNames()),
          downloads(options.throttle, options.http),
          server(withHashingWorkers(options)) {
        addSampleAccounts();
    }

    // The sample accounts a store lacks, with their favourites. In one write transaction: a second
    // server seeding the same fresh store at the same time waits for it and then finds them there.
    void addSampleAccounts() {
        database.transaction([this] {
            for (const SampleAccount& sample : catalogue.sampleAccounts()) {
                // An account already in the store is left alone, so restarting on a kept store
                // neither duplicates accounts nor restores favourites a user removed.
                if (accounts.userByPhone(sample.phone)) {
                    continue;
                }
                const std::int64_t user = accounts.createUser(sample.phone, sample.password);
                for (const std::string& id : sample.favouriteArticles) {
                    activity.setFavouriteArticle(user, id, true);
                }
                for (const std::string& id : sample.favouriteApps) {
                    activity.setFavouriteApp(user, id, true);
                }
            }
        });
    }

    std::string listeningBase() const {
        const std::string host =
            options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        return "http://" + host + ":" + std::to_string(port) + "/";
    }

    // Links in replies and pages start with the configured public address (by default where the
    // server listens), whatever Host a request names.
    std::string baseFor(const HttpRequest&) const {
        return options.publicUrl.empty() ? listeningBase() : options.publicUrl;
    }

    void routes() {
        // Each of the four services gets one POST path; the handler passes on the content type and
        // body with the base address and the client's address, and replies with the text the
        // protocol handler returns.
        for (Service service : {Service::General, Service::Device, Service::Account, Service::Apps}) {
            server.post(ProtocolHandler::pathOf(service), [this, service](const HttpRequest& request,
                                                                          HttpResponse& response) {
                response.setContent(protocol.handle(service, request.header("content-type"), request.body,
                                                    baseFor(request), request.remoteAddress),
                                    text::kReplyContentType);
            });
        }
        server.get(
            std::string("/") + text::kArticlePage,
            [this](const HttpRequest& request, HttpResponse& response) { articlePage(request, response); });
        server.get(std::string("/") + text::kAppSharePage,
                   [this](const HttpRequest& request, HttpResponse& response) {
                       const App* app = catalogue.app(request.param(kIdParameter));
                       if (app == nullptr) {
                           response.status = 404;
                           return;
                       }
                       response.setContent(PageRenderer::app(*app, baseFor(request)), text::kPageContentType);
                   });
        // Both download pages render the same page from the update information.
        for (const char* page : {text::kDownloadPage, text::kClientDownloadPage}) {
            server.get(std::string("/") + page, [this](const HttpRequest& request, HttpResponse& response) {
                response.setContent(PageRenderer::download(catalogue.update(), baseFor(request)),
                                    text::kPageContentType);
            });
        }
        server.get(std::string("/") + text::kImagesFolder + "*",
                   [this](const HttpRequest& request, HttpResponse& response) {
                       const auto png = images.png(request.matches[0]);
                       if (!png) {
                           response.status = 404;
                           return;
                       }
                       response.setContent(*png, text::kPngContentType);
                   });
        // Packages are matched by the app's file name, not its id, and built afresh on every
        // request.
        server.get(std::string("/") + text::kPackagesFolder + "*",
                   [this](const HttpRequest& request, HttpResponse& response) {
                       const std::string name = request.matches[0];
                       const auto& apps = catalogue.apps();
                       const auto app = std::find_if(apps.begin(), apps.end(), [&](const App& known) {
                           return known.fileName == name;
                       });
                       if (app == apps.end()) {
                           response.status = 404;
                           return;
                       }
                       response.setContent(packageBytes(*app), text::kPackageContentType);
                   });
        // A name is first tried as a digest file served here; otherwise a package name gets a 302
        // to its address on the package server; anything else is 404.
        server.get(std::string("/") + GeneratedPackages::kFolder + "*",
                   [this](const HttpRequest& request, HttpResponse& response) {
                       const std::string& name = request.matches[0];
                       if (auto digest = downloads.digestFile(name)) {
                           response.setContent(*digest, GeneratedPackages::kDigestType);
                       } else if (auto address = downloads.addressOf(name)) {
                           response.status = 302;
                           response.headers.emplace_back("Location", *address);
                       } else {
                           response.status = 404;
                       }
                   });
        // Error replies get the not-found page as their content.
        server.setErrorHandler([](const HttpRequest&, HttpResponse& response) {
            response.setContent(PageRenderer::notFound(), text::kPageContentType);
        });
    }

    void articlePage(const HttpRequest& request, HttpResponse& response) {
        const std::string id = request.param(kIdParameter);
        // The id is checked with isPlainId before the lookup, and the article is found through the
        // publisher rather than the catalogue.
        const Article* article = RequestFields::isPlainId(id) ? news.article(id) : nullptr;
        if (article == nullptr) {
            response.status = 404;
            return;
        }
        // Only an exact "share=Y" marks a shared view, which counts no read and is passed to the
        // renderer.
        const bool shared = request.param(kShareParameter) == kShareYes;
        if (!shared) {
            activity.countRead(article->id);
        }
        // Comments users added come first, then the sample ones, whose score is set to 0.
        std::vector<StoredComment> comments = activity.articleComments(article->id);
        for (const SampleComment& sample : article->comments) {
            comments.push_back({sample.userName, sample.content, sample.createTime, 0});
        }
        // Each figure is the sample count plus what the store has added, so the read counted just
        // above is already included.
        const PageRenderer::ArticleFigures figures{
            article->readCount + activity.addedReads(article->id),
            article->supportCount + activity.addedSupport(article->id),
            article->trampleCount + activity.addedTrample(article->id)};
        response.setContent(PageRenderer::article(*article, figures, comments, shared, baseFor(request)),
                            text::kPageContentType);
    }
};

// Routes are registered once the whole Impl exists, since the handlers capture it; nothing listens
// until start.
DemoServer::DemoServer(ServerOptions options, SmsSink sms)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(sms))) {
    impl_->routes();
}

DemoServer::~DemoServer() {
    stop();
}

void DemoServer::start() {
    Impl& impl = *impl_;
    // A port above 0 means start already ran, so a second call does nothing.
    if (impl.port > 0) {
        return;
    }
    impl.port = impl.server.listen(impl.options.host, impl.options.port);
    // The package server binds to the same host and gets the public host when a public address is
    // configured, an empty text otherwise.
    impl.downloads.start(impl.options.host, impl.options.publicUrl.empty()
                                                ? std::string()
                                                : ServerOptions::publicHostOf(impl.options.publicUrl));
    // The main server begins serving only after the package server is started, so its redirects
    // point at a running server.
    impl.server.start();
}

void DemoServer::stop() {
    // The main server stops first, so no request is still redirecting while the package server
    // shuts down; the destructor calls this too, so it may run twice.
    impl_->server.stop();
    impl_->downloads.stop();
}

int DemoServer::port() const {
    return impl_->port;
}

// Always the listening address, even when a public address is configured for links.
std::string DemoServer::baseUrl() const {
    return impl_->listeningBase();
}

}  // namespace marlevo::demo
