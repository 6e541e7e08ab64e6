// The demo server under load, as a separate process on a stored database in a temporary folder:
// 200 keep-alive clients, each from a source address of its own (127.0.x.y), run the update check
// ("MT1002") for 10 s three times: alone; beside 16 clients flooding wrong logins for one number
// from one address (the budgets answer them); and beside 16 clients flooding wrong logins spread
// over many numbers and addresses (a new number each try, a new address every 25 tries, so no
// budget holds them and each would be hashed). Prints for each the update checks' throughput and
// their p50, p99 and longest latency, beside the throughput alone, what the flood got back and the
// server's resident memory as it went (and its peak); then the time of a wrong login for a known
// and an unknown number. Targets: at least 5,000 update checks per second alone; during either
// flood p99 under 50 ms and at least 80 % of the throughput alone; memory flat. Nothing is
// asserted; it exits non-zero only when the server cannot be started or a request is not answered.
//
// demo_server_bench [SECONDS] [CLIENTS]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kFloodClients = 16;
constexpr char kPhone[] = "13900000001";
constexpr char kPassword[] = "bench-secret";

// 127.0.0.0/8 is all this host's: 127.A.B.C for a number, as another client would be.
std::string loopbackAddress(unsigned a, unsigned number) {
    return "127." + std::to_string(a) + "." + std::to_string(number / 250 % 250) + "." +
           std::to_string(number % 250 + 1);
}

// One keep-alive connection that sends a form POST and reads the reply framed by Content-Length.
class Client {
public:
    explicit Client(int port, const std::string& source = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        const int late = 1;  // the port is picked at connect(), as without the bind
        setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late);
        if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Client() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The reply body, or std::nullopt when the connection failed.
    std::optional<std::string> post(const std::string& path, const std::string& body) {
        const std::string request = "POST " + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        if (fd_ < 0 ||
            send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            return std::nullopt;
        }
        for (;;) {
            const std::size_t headEnd = buffer_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::size_t at = buffer_.find("Content-Length: ");
                const std::size_t length = at < headEnd ? std::stoul(buffer_.substr(at + 16)) : 0;
                if (buffer_.size() >= headEnd + 4 + length) {
                    std::string reply = buffer_.substr(headEnd + 4, length);
                    buffer_.erase(0, headEnd + 4 + length);
                    return reply;
                }
            }
            char chunk[8192];
            const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

std::string field(const std::string& reply, const std::string& key) {
    const std::string start = "\"" + key + "\":\"";
    const std::size_t at = reply.find(start);
    if (at == std::string::npos) {
        return "";
    }
    return reply.substr(at + start.size(), reply.find('"', at + start.size()) - at - start.size());
}

// The server's resident memory in KiB: "VmRSS" now, or "VmHWM" (its peak).
long memoryKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::atol(line.c_str() + key.size() + 1);
        }
    }
    return -1;
}

struct Server {
    pid_t pid = -1;
    int out = -1;
    int port = 0;

    std::string readLine() {
        std::string line;
        char c = 0;
        while (read(out, &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        return line;
    }
};

std::optional<Server> startServer(const fs::path& data) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> arguments = {MARLEVO_DEMO_SERVER_PROGRAM, "--port", "0", "--data",
                                          data.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    Server server;
    const int spawned = posix_spawn(&server.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    server.out = fds[0];
    if (spawned != 0) {
        return std::nullopt;
    }
    const std::string first = server.readLine();
    const std::size_t colon = first.rfind(':');
    if (first.rfind("listening on http://", 0) != 0 || colon == std::string::npos) {
        return std::nullopt;
    }
    server.port = std::atoi(first.c_str() + colon + 1);
    return server;
}

double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(fraction * static_cast<double>(sorted.size())))];
}

// The median time of a few wrong logins for the number, in milliseconds.
double wrongLoginMs(Client& client, const std::string& signature, const std::string& phone) {
    const auto start = Clock::now();
    client.post("/mobile/kvrcommon",
                "ADAPTER=KVR2102&PASSWORD=not-it&PHONE=" + phone + "&SIGNATURE=" + signature);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median time of a wrong login for each of two numbers, tried in turn so that the server's
// warming up and the machine's drift fall on both alike.
std::pair<double, double> wrongLoginMedians(Client& client, const std::string& signature,
                                            const std::string& first, const std::string& second, int times) {
    std::vector<double> firstTook;
    std::vector<double> secondTook;
    for (int i = 0; i < times; ++i) {
        firstTook.push_back(wrongLoginMs(client, signature, first));
        secondTook.push_back(wrongLoginMs(client, signature, second));
    }
    std::sort(firstTook.begin(), firstTook.end());
    std::sort(secondTook.begin(), secondTook.end());
    return {percentile(firstTook, 0.5), percentile(secondTook, 0.5)};
}

enum class Flood { None, OneNumber, Spread };

struct PhaseResult {
    double elapsed = 0;
    std::vector<double> latencies;  // sorted
    long wrong = 0;                 // flood logins answered as wrong: hashed
    long refused = 0;               // flood logins told to wait ("STATE" 5)
    long memoryAtStart = 0;
    std::vector<long> memory;
    bool failed = false;

    double perSecond() const { return static_cast<double>(latencies.size()) / elapsed; }
};

// The update checks of the clients for the seconds, beside the flood.
PhaseResult runPhase(const Server& server, const std::string& signature, int clients, int seconds,
                     Flood flood, std::atomic<long>& nextNumber) {
    const std::string updateCheck = "ADAPTER=MT1002&SIGNATURE=" + signature + "&TYPE=B&VERSION=1.0.0";
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<long> wrongAnswers{0};
    std::atomic<long> refusedAnswers{0};
    std::mutex resultsMutex;
    PhaseResult result;
    std::vector<std::thread> threads;

    result.memoryAtStart = memoryKiB(server.pid, "VmRSS");
    const auto start = Clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            Client client(server.port, loopbackAddress(0, static_cast<unsigned>(i) + 1));
            std::vector<double> mine;
            mine.reserve(4096);
            while (!stop) {
                const auto sent = Clock::now();
                const auto reply = client.post("/mobile/common", updateCheck);
                if (!reply || reply->find("\"STATE\":0") == std::string::npos) {
                    failed = true;
                    break;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            std::lock_guard lock(resultsMutex);
            result.latencies.insert(result.latencies.end(), mine.begin(), mine.end());
        });
    }
    for (int i = 0; i < (flood == Flood::None ? 0 : kFloodClients); ++i) {
        threads.emplace_back([&, i] {
            // One number from one address, or each try a new number and every 25 a new address
            // (under the 30 wrong passwords an address may give in 15 minutes).
            unsigned address = 0;
            auto client = std::make_unique<Client>(
                server.port, flood == Flood::Spread ? loopbackAddress(10 + i, address) : "127.0.0.1");
            for (int tries = 1; !stop; ++tries) {
                const std::string phone = flood == Flood::Spread ? std::to_string(13600000000L + nextNumber++)
                                                                 : std::string(kPhone);
                const auto reply =
                    client->post("/mobile/kvrcommon", "ADAPTER=KVR2102&PASSWORD=wrong-guess&PHONE=" + phone +
                                                          "&SIGNATURE=" + signature);
                if (!reply) {
                    failed = true;
                    break;
                }
                (reply->find("\"STATE\":5") != std::string::npos ? refusedAnswers : wrongAnswers)++;
                if (flood == Flood::Spread && tries % 25 == 0) {
                    client = std::make_unique<Client>(server.port, loopbackAddress(10 + i, ++address));
                }
            }
        });
    }
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        result.memory.push_back(memoryKiB(server.pid, "VmRSS"));
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    result.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(result.latencies.begin(), result.latencies.end());
    result.wrong = wrongAnswers;
    result.refused = refusedAnswers;
    result.failed = failed;
    return result;
}

void printPhase(const char* title, const PhaseResult& phase, const PhaseResult* alone) {
    std::printf("  %s\n", title);
    std::printf("    update checks: %zu, %.0f per second", phase.latencies.size(), phase.perSecond());
    if (alone != nullptr) {
        std::printf(" (%.0f %% of those alone; target >= 80 %%)",
                    100 * phase.perSecond() / std::max(1.0, alone->perSecond()));
    } else {
        std::printf(" (target >= 5000)");
    }
    std::printf("\n    latency: p50 %.2f ms, p99 %.2f ms (target < 50 ms), longest %.2f ms\n",
                percentile(phase.latencies, 0.5), percentile(phase.latencies, 0.99),
                phase.latencies.empty() ? 0.0 : phase.latencies.back());
    if (alone != nullptr) {
        std::printf("    wrong logins: %ld hashed and answered as wrong, %ld told to wait (STATE 5)\n",
                    phase.wrong, phase.refused);
    }
    std::printf("    server memory: %ld KiB at the start, then each second:", phase.memoryAtStart);
    for (long kib : phase.memory) {
        std::printf(" %ld", kib);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    signal(SIGPIPE, SIG_IGN);

    const fs::path data = fs::temp_directory_path() / ("demo-server-bench-" + std::to_string(getpid()));
    fs::create_directories(data);
    fs::copy_file(fs::path(MARLEVO_DEMO_DATA_DIR) / "demo.json", data / "demo.json");
    auto server = startServer(data);
    if (!server) {
        std::fprintf(stderr, "demo_server_bench: the server did not start\n");
        return 1;
    }

    // A device and an account to guess at.
    Client setup(server->port);
    const auto registered = setup.post("/mobile/common",
                                       "ADAPTER=MT1001&BRAND=iPhone&MODEL=iPhone&OS=iOS&OSVERSION=8.1&"
                                       "SCREEN=320%2C568&RESOLUTION=320%2C568&MIDU=&UQID=bench&OSID=&"
                                       "TVERSION=1.0.0&TYPE=B");
    const std::string signature = registered ? field(*registered, "SIGNATURE") : "";
    setup.post("/mobile/kvrcommon",
               std::string("ADAPTER=KVR2104&TYPE=1&PHONE=") + kPhone + "&SIGNATURE=" + signature);
    const std::string sms = server->readLine();
    const std::string code = sms.substr(sms.rfind(' ') + 1);
    const auto account = setup.post("/mobile/kvrcommon", std::string("ADAPTER=KVR2101&CODE=") + code +
                                                             "&PASSWORD=" + kPassword + "&PHONE=" + kPhone +
                                                             "&SIGNATURE=" + signature);
    if (signature.empty() || !account || field(*account, "TOKEN").empty()) {
        std::fprintf(stderr, "demo_server_bench: no device or account\n");
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
        fs::remove_all(data);
        return 1;
    }
    const auto [knownMs, unknownMs] = wrongLoginMedians(setup, signature, kPhone, "13900000002", 7);

    std::atomic<long> nextNumber{0};
    const PhaseResult alone = runPhase(*server, signature, clients, seconds, Flood::None, nextNumber);
    const PhaseResult oneNumber =
        runPhase(*server, signature, clients, seconds, Flood::OneNumber, nextNumber);
    const PhaseResult spread = runPhase(*server, signature, clients, seconds, Flood::Spread, nextNumber);
    const long peak = memoryKiB(server->pid, "VmHWM");
    kill(server->pid, SIGTERM);
    waitpid(server->pid, nullptr, 0);
    close(server->out);
    fs::remove_all(data);

    std::printf("demo server, %d keep-alive clients on the update check, %d s each:\n", clients, seconds);
    printPhase("alone:", alone, nullptr);
    printPhase("beside 16 clients of wrong logins for one number from one address:", oneNumber, &alone);
    printPhase("beside 16 clients of wrong logins over many numbers and addresses:", spread, &alone);
    std::printf("  server memory peak %ld KiB\n", peak);
    std::printf(
        "  a wrong login (median of 7, tried in turn): known number %.1f ms, unknown number %.1f ms\n",
        knownMs, unknownMs);
    if (alone.failed || oneNumber.failed || spread.failed) {
        std::fprintf(stderr, "demo_server_bench: a request was not answered\n");
        return 1;
    }
    return 0;
}
