// One download through the download transfer, on a run loop of its own: the client side of
// download_bench, beside `curl -o`. A program of its own linking the network layer alone, so that
// what it costs is the transfer's and not the loading of libraries a download never uses.
//
// download_fetch URL FILE: exits 0 once the file is complete, 1 (with the reason on standard error)
// when the download failed.

#include <cstdio>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/DownloadTransfer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_fetch URL FILE\n");
        return 2;
    }
    platform::SystemClock clock;
    platform::RunLoop loop(clock);
    platform::DownloadTransfer transfer(loop, argv[1], argv[2]);
    bool done = false;
    bool ok = false;
    transfer.setFinishedHandler([&](const std::optional<platform::DownloadError>& error) {
        done = true;
        ok = !error;
        if (error) {
            std::fprintf(stderr, "download_fetch: %s\n", error->message.c_str());
        }
    });
    transfer.start();
    loop.runUntil([&] { return done; }, 600);
    return ok ? 0 : 1;
}
