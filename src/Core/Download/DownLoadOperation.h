#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/DownloadTransfer.h"

namespace marlevo {

// One package's resumable transfer into its partial data file. The transfer continues the file
// when the version of its bytes is known (the queue gives the transfer what the info file kept):
// with L bytes already there it asks for "Range: bytes=L-" and appends what comes (never
// truncating it first); a server that ignores the range restarts the file from its first byte, a
// range or a 416 of another version or another whole length starts it again, a range that starts
// elsewhere or an error reply fails without writing, and a 416 "bytes */L" of the length first
// given means the file is complete. Progress counts the whole file, before a pause or a resume
// too. The transfer fails after 300 seconds without progress.
//
// Made by the download queue (make_shared: callbacks bind to it weakly). The transfer it returns
// is not started; the queue starts it. Destroying the operation cancels the transfer, and no
// callback follows.
class DownLoadOperation : public std::enable_shared_from_this<DownLoadOperation> {
public:
    using TempPath = std::function<std::string()>;
    // (bytes of this chunk, bytes of the file so far, the whole file's size when known)
    using ProgressBlock = std::function<void(std::uint64_t chunk, std::uint64_t fileBytes,
                                             std::optional<std::uint64_t> fileExpected)>;
    using Success = std::function<void(platform::DownloadTransfer& operation)>;
    using Failure =
        std::function<void(platform::DownloadTransfer* operation, const platform::DownloadError& error)>;

    static constexpr double kTimeoutSeconds = 300;

    DownLoadOperation() = default;
    ~DownLoadOperation();
    DownLoadOperation(const DownLoadOperation&) = delete;
    DownLoadOperation& operator=(const DownLoadOperation&) = delete;

    // Builds the transfer of url into the file the path callback names; returns it, not started.
    platform::DownloadTransfer* downloadWithUrl(const std::string& url, TempPath tempPath,
                                                ProgressBlock progress, Success success, Failure failure);

    // The file's length in bytes; 0 when it is missing or cannot be read.
    static std::uint64_t cacheFileWithPath(const std::filesystem::path& path);

    // Each does nothing before the transfer is built. Pausing a transfer that has not started
    // keeps it from starting until it is continued. Cancel stops the transfer for good; the
    // failure callback follows on a later turn of the loop, even once this object is gone.
    void pauseRequet();
    void continueRequest();
    void cancelRequest();

    bool isPaused() const { return paused_; }
    platform::DownloadTransfer* requestOperation() const { return requestOperation_.get(); }
    const TempPath& tempPath() const { return tempPath_; }

private:
    void transferProgressed(const platform::DownloadProgress& progress);
    void transferEnded(const std::optional<platform::DownloadError>& error);

    TempPath tempPath_;
    ProgressBlock progressBlock_;
    Success success_;
    Failure failure_;
    std::unique_ptr<platform::DownloadTransfer> requestOperation_;
    // Body bytes of the current run reported so far, to tell each chunk's size.
    std::uint64_t runBytes_ = 0;
    std::optional<std::uint64_t> expectedFileBytes_;
    bool paused_ = false;
    bool ended_ = false;
};

}  // namespace marlevo
