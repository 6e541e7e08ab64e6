// The download transfer beside the curl command-line tool, in one run: a file of 4 KiB (the fixed
// cost of a transfer, process start included) and files of 16 MiB, 64 MiB and 1 GiB, read from disk
// and sent over 127.0.0.1 by a small sendfile server in this process, fetched into a file by each
// client in a process of its own (download_fetch, and curl -o), alternately, several
// times each. Prints throughput and CPU time (user + system, from wait4) with their ratios against
// curl's in the same run (targets: throughput at least 0.9x curl's, CPU time at most 1.1x) and each
// client's peak resident memory, which must not grow with the file. Times are never asserted; it
// exits non-zero only when a download fails or comes out the wrong size.
//
// Then the download queue, filing included (the package moved into place with its manifest and the
// finished list), fetching the demo server's 1 GiB package (the server in a process of its own)
// beside curl -o on the same address, the same way.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/DownloadTransfer.h"
#include "src/Core/Download/DownLoadListOperation.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * 1024;

// Each file size and how many times each client fetches it: the small ones are quick and vary more.
struct Size {
    std::uint64_t bytes;
    int rounds;
};
constexpr Size kSizes[] = {{4 * kKiB, 15}, {16 * kMiB, 9}, {64 * kMiB, 5}, {1024 * kMiB, kRounds}};

std::string sizeName(std::uint64_t bytes) {
    return bytes >= kMiB ? std::to_string(bytes / kMiB) + "MiB" : std::to_string(bytes / kKiB) + "KiB";
}

// --queue URL HOME FIGURES: one package through the download queue of an app home, until it is
// filed. Writes to FIGURES the milliseconds from the last byte written to the package being filed:
// the filing's safety steps (the digest check, the synced writes of the info file, the manifest and
// the finished list, and the renames).
int queueFetch(const std::string& url, const std::string& home, const std::string& figures) {
    platform::AppEnvironment::Options options;
    options.home = home;
    platform::AppEnvironment environment(options);
    auto record = std::make_shared<marlevo::AppListDATAS>();
    record->setFILENAME(std::string("Bench"));
    record->setURL(url);
    bool done = false;
    bool ok = false;
    Clock::time_point lastByte = Clock::now();
    Clock::time_point filed = lastByte;
    environment.notificationCenter().addObserver(marlevo::DownLoadListOperation::kSuccNotification, nullptr,
                                                 [&](const platform::Notification&) {
                                                     filed = Clock::now();
                                                     done = true;
                                                     ok = true;
                                                 });
    environment.notificationCenter().addObserver(marlevo::DownLoadListOperation::kFailedNotification, nullptr,
                                                 [&](const platform::Notification&) { done = true; });
    // The progress as the downloads screen takes it.
    const auto progress = [&lastByte](const platform::Value&) { lastByte = Clock::now(); };
    if (!marlevo::DownLoadListOperation::downLoadListOperation()->downloadWithUrl(record, progress)) {
        return 1;
    }
    environment.mainLoop().runUntil([&] { return done; }, 600);
    if (FILE* out = std::fopen(figures.c_str(), "w")) {
        std::fprintf(out, "%.3f\n", std::chrono::duration<double>(filed - lastByte).count() * 1e3);
        std::fclose(out);
    }
    return ok ? 0 : 1;
}

// The demo server program on a free port; its base address once it says where it listens.
class DemoServerProcess {
public:
    DemoServerProcess() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> arguments = {MARLEVO_DEMO_SERVER_PROGRAM, "--port", "0", "--memory"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string line;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        ::close(fds[0]);
        const std::string start = "listening on ";
        if (line.rfind(start, 0) == 0) {
            base_ = line.substr(start.size());
        }
    }
    ~DemoServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
};

// Serves the files of a folder: GET /NAME answered 200 with the whole file by sendfile.
class FileServer {
public:
    explicit FileServer(std::filesystem::path folder) : folder_(std::move(folder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::fprintf(stderr, "download_bench: cannot listen on 127.0.0.1\n");
            return;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptConnections(); });
    }
    ~FileServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void acceptConnections() {
        while (!stopping_) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (stopping_) {
                    return;
                }
                continue;
            }
            std::thread([this, connection] { serve(connection); }).detach();
        }
    }

    void serve(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(connection);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t start = request.find(" /");
        const std::size_t end = request.find(' ', start + 2);
        const std::string name = request.substr(start + 2, end - start - 2);
        const int file = ::open((folder_ / name).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat facts {};
        if (name.find('/') != std::string::npos || file < 0 || ::fstat(file, &facts) != 0) {
            const std::string missing =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const ssize_t sent =
                ::send(connection, missing.data(), missing.size(), MSG_NOSIGNAL);
        } else {
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(facts.st_size) + "\r\nConnection: close\r\n\r\n";
            if (::send(connection, head.data(), head.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(head.size())) {
                off_t offset = 0;
                while (offset<facts.st_size&& ::sendfile(
                           connection, file, &offset, static_cast<std::size_t>(facts.st_size - offset))> 0) {
                }
            }
        }
        if (file >= 0) {
            ::close(file);
        }
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }

    std::filesystem::path folder_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
};

struct Measure {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs the client under GNU time, which forks it and writes down its peak resident memory: a child
// spawned straight from this process would report this process's memory as its own peak (the peak
// is kept across exec). time adds the same little work to both clients.
Measure runChild(const std::vector<std::string>& arguments, const std::filesystem::path& output,
                 std::uint64_t expectedSize) {
    const std::filesystem::path peakFile =
        std::filesystem::temp_directory_path() / ("marlevo-bench-peak-" + std::to_string(::getpid()));
    std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Measure measure;
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "download_bench: cannot start %s\n", argv[0]);
        return measure;
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    measure.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (FILE* peak = std::fopen(peakFile.c_str(), "r")) {
        if (std::fscanf(peak, "%ld", &measure.peakKiB) != 1) {
            measure.peakKiB = 0;
        }
        std::fclose(peak);
    }
    std::error_code error;
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                 std::filesystem::file_size(output, error) == expectedSize && !error;
    std::filesystem::remove(output, error);
    std::filesystem::remove(peakFile, error);
    return measure;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool makeFile(const std::filesystem::path& path, std::uint64_t size) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    std::vector<char> block(kMiB);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    bool ok = true;
    for (std::uint64_t written = 0; written < size && ok;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written));
        ok = ::write(file, block.data(), piece) == static_cast<ssize_t>(piece);
        written += piece;
    }
    return ::close(file) == 0 && ok;
}

int compare() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlevo-download-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "download_bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path served = folder / "served";
    std::filesystem::create_directory(served);
    int status = 0;
    {
        FileServer server(served);
        std::printf(
            "downloads from disk over 127.0.0.1 into a file, median of alternate runs of each client:\n");
        std::printf("  %-8s %5s %23s %23s %10s %10s %19s\n", "size", "runs", "DownloadTransfer", "curl -o",
                    "throughput", "CPU time", "peak RSS KiB");
        std::printf("  %-8s %5s %23s %23s %10s %10s %19s\n", "", "", "MB/s    CPU s", "MB/s    CPU s",
                    "(>= 0.90x)", "(<= 1.10x)", "ours / curl's");
        for (const Size& entry : kSizes) {
            const std::uint64_t size = entry.bytes;
            const std::string name = sizeName(size) + ".bin";
            if (!makeFile(served / name, size)) {
                std::fprintf(stderr, "download_bench: cannot write the served file\n");
                status = 1;
                break;
            }
            const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + name;
            const std::filesystem::path output = folder / "out.bin";
            std::vector<double> ours, oursCpu, curl, curlCpu;
            long oursPeak = 0;
            long curlPeak = 0;
            for (int round = 0; round < entry.rounds && status == 0; ++round) {
                const Measure a =
                    runChild({MARLEVO_DOWNLOAD_FETCH_PROGRAM, url, output.string()}, output, size);
                const Measure b = runChild({"curl", "-s", "-o", output.string(), url}, output, size);
                if (!a.ok || !b.ok) {
                    std::fprintf(stderr, "download_bench: a download of %s failed (%s)\n", name.c_str(),
                                 a.ok ? "curl" : "the transfer");
                    status = 1;
                    break;
                }
                ours.push_back(a.seconds);
                oursCpu.push_back(a.cpuSeconds);
                curl.push_back(b.seconds);
                curlCpu.push_back(b.cpuSeconds);
                oursPeak = std::max(oursPeak, a.peakKiB);
                curlPeak = std::max(curlPeak, b.peakKiB);
            }
            std::filesystem::remove(served / name);
            if (status != 0) {
                break;
            }
            const double megabytes = static_cast<double>(size) / 1e6;
            std::printf("  %-8s %5d %9.1f %9.4f    %9.1f %9.4f    %9.2fx %9.2fx %9ld / %ld\n",
                        sizeName(size).c_str(), entry.rounds, megabytes / median(ours), median(oursCpu),
                        megabytes / median(curl), median(curlCpu), median(curl) / median(ours),
                        median(oursCpu) / median(curlCpu), oursPeak, curlPeak);
            if (size < kMiB) {
                std::printf(
                    "  %-8s %5s   %.2f ms a transfer, curl's %.2f ms (%.2fx): process start included\n", "",
                    "", median(ours) * 1e3, median(curl) * 1e3, median(ours) / median(curl));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

int compareQueue(const std::string& self) {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlevo-queue-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "download_bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    DemoServerProcess server;
    if (server.base().empty()) {
        std::fprintf(stderr, "download_bench: the demo server did not start\n");
        return 1;
    }
    const std::uint64_t size = 1024 * kMiB;
    const std::string url = server.base() + "downloads/marlevo-1g.ipa";
    const std::filesystem::path home = folder / "home";
    const std::filesystem::path package = home / "Documents" / "DownLoad" / "files" / "Bench.ipa";
    const std::filesystem::path output = folder / "curl.bin";
    const std::filesystem::path figures = folder / "filing.txt";
    std::vector<double> ours, oursCpu, curl, curlCpu, filing;
    long oursPeak = 0;
    long curlPeak = 0;
    int status = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        const Measure a = runChild({self, "--queue", url, home.string(), figures.string()}, package, size);
        if (FILE* in = std::fopen(figures.c_str(), "r")) {
            double milliseconds = 0;
            if (std::fscanf(in, "%lf", &milliseconds) == 1) {
                filing.push_back(milliseconds);
            }
            std::fclose(in);
        }
        // -L: the package's address redirects to the server that streams it, as for the queue.
        const Measure b = runChild({"curl", "-s", "-L", "-o", output.string(), url}, output, size);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "download_bench: a download of the 1 GiB package failed (%s)\n",
                         a.ok ? "curl" : "the queue");
            status = 1;
            break;
        }
        ours.push_back(a.seconds);
        oursCpu.push_back(a.cpuSeconds);
        curl.push_back(b.seconds);
        curlCpu.push_back(b.cpuSeconds);
        oursPeak = std::max(oursPeak, a.peakKiB);
        curlPeak = std::max(curlPeak, b.peakKiB);
    }
    if (status == 0) {
        const double megabytes = static_cast<double>(size) / 1e6;
        std::printf(
            "the demo server's 1 GiB package through the download queue, filing included, median of %d:\n",
            kRounds);
        std::printf("  DownLoadListOperation: %8.1f MB/s  CPU %6.3f s  peak RSS %6ld KiB\n",
                    megabytes / median(ours), median(oursCpu), oursPeak);
        std::printf("  curl -o:               %8.1f MB/s  CPU %6.3f s  peak RSS %6ld KiB\n",
                    megabytes / median(curl), median(curlCpu), curlPeak);
        std::printf(
            "  throughput ratio: %.2fx curl's (target >= 0.90x); CPU time ratio: %.2fx (target <= 1.10x)\n",
            median(curl) / median(ours), median(oursCpu) / median(curlCpu));
        if (!filing.empty()) {
            std::printf(
                "  filing after the last byte (digest check, synced info file, manifest and list, renames): "
                "%.1f ms (%.1f%% of the download)\n",
                median(filing), median(filing) / 1e3 / median(ours) * 100);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--queue") {
        return queueFetch(argv[2], argv[3], argv[4]);
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const int status = compare();
    return compareQueue(self) != 0 ? 1 : status;
}
