#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class RunLoop;

class Sha256;

namespace detail {
class DownloadRun;
class TransferDriver;
}  // namespace detail

// How far a download has come, given after every chunk written to its file.
struct DownloadProgress {
    std::uint64_t receivedThisRun = 0;               // body bytes written since start()
    std::optional<std::uint64_t> expectedThisRun;    // this reply's body length, when the server said
    std::uint64_t fileBytes = 0;                     // bytes in the file now
    std::optional<std::uint64_t> expectedFileBytes;  // the whole file's length, when known
};

// The reply whose body a run writes, told before its first byte.
struct DownloadReply {
    long status = 0;  // 200 or 206
    // What a resume may send as If-Range: its strong ETag, else its Last-Modified.
    std::optional<std::string> validator;
    // What names this version of the file, weak or strong: its ETag, else its Last-Modified.
    std::optional<std::string> version;
    // The whole file's length as the reply gives it: a 200's Content-Length, a 206's Content-Range
    // total; none for a body sent chunked.
    std::optional<std::uint64_t> length;
    // The whole file's SHA-256 as the server publishes it ("Repr-Digest: sha-256=:…:", or the older
    // "Digest: SHA-256=…"), in lower-case hex.
    std::optional<std::string> sha256;
};

// Why a download run failed. The file keeps every byte written before, unless a body of unknown
// length ran out of room or reached the cap (then the file is removed: it could never be
// completed), or the file is still empty (then it is removed too: a run that wrote nothing leaves
// no file behind).
struct DownloadError {
    enum class Kind {
        RefusedUrl,  // not an http or https URL; nothing was sent
        Transport,   // no usable reply: refused, dropped, TLS, a refused redirect...
        TimedOut,    // no progress for the idle time-out
        Status,      // a reply that cannot be written: its status and headers are kept
        File,        // the file could not be opened or written (a full disk, a read-only folder)
    };
    Kind kind = Kind::Transport;
    long status = 0;                                           // the reply's HTTP status, 0 when none came
    std::vector<std::pair<std::string, std::string>> headers;  // of that reply, as sent
    std::string message;
};

// A GET streamed into a file as it arrives (never held in memory), on the run loop's transfers
// (no thread of its own), resumable by byte range.
//
// start() continues from the file's size when something names the version of the bytes there (the
// ETag or Last-Modified of the file's first reply, or the SHA-256 its server publishes, which the
// caller checks once the file is complete): with bytes already there it asks for the rest with a
// Range request. A file whose version nothing names cannot be known to be the server's file still:
// it is emptied and asked for whole. The reply to a range decides what is written:
//   206 whose Content-Range starts at that size and gives the whole file's length, of the
//   version the file holds (the same version and If-Range validator, and the same whole length
//   as the file's first reply gave; any when none is known): appended;
//   206 of another version or another whole length: the file is emptied and a new run asks for
//   the whole file;
//   200 (the server ignored the range) with a Content-Length or sent chunked: the file is
//   started again from its first byte;
//   416 whose Content-Range is "bytes */N" with N the file's size and the length its first reply
//   gave (when known), of its version (when the 416 names one): the file is already complete;
//   any other 416: the file cannot be a part of the server's, so it is emptied and a new run asks
//   for the whole file;
//   any other status, a 200 with no length read from its Content-Length and no chunks, a 206
//   starting elsewhere or without the whole length ("bytes 5-9/*"): an error carrying the status
//   and headers, and nothing is written.
// A resumed run sends the validator of the file's first reply as If-Range, so a server whose file
// changed since answers 200 and the file starts again. A weak ETag is never sent, but a 206 whose
// version (its ETag, weak or strong, else its Last-Modified) is not the file's first reply's is
// another version all the same. A run completes only with the whole file's end known and reached:
// the length of a 200's Content-Length or a 206's Content-Range total, or the last chunk of a 200
// sent chunked. A 200 whose end only the closing of the connection would mark (which cannot be told
// from a cut) is refused at its headers: none of it is written, and a file still empty goes. A body
// of unknown length (chunked) is written up to a cap and then fails, and its file is removed. When
// the length is known, a file system without room for the rest fails the run before a byte is
// written; a chunked body stops once the free space would fall below a margin (or the disk is
// full), and its file is removed: it could never be completed there. A run that fails, or a
// transfer cancelled, with the file still empty leaves no file (only http and https URLs are
// tried, and the file is not made for the others).
// Only http and https, redirects included; certificate and host checks on; the run fails after 300
// seconds without progress (no total limit). A file that cannot be opened or written fails the run
// once, and what was written stays (but for a body of unknown length out of room, above).
//
// Callbacks run on the loop's thread, never inside start(): progress after every chunk written,
// then finished exactly once per run (no error: the file is complete) unless the run was paused
// or cancelled first. pause() stops the run and keeps the file; start() resumes it. cancel() stops
// for good. Destroying the transfer cancels it. Every member is called on the loop's thread.
class DownloadTransfer {
public:
    using Progress = std::function<void(const DownloadProgress&)>;
    using Finished = std::function<void(const std::optional<DownloadError>& error)>;
    using ReplyHandler = std::function<void(const DownloadReply& reply)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    enum class State { Idle, Running, Paused, Completed, Failed, Cancelled };

    static constexpr double kDefaultIdleTimeout = 300;
    static constexpr std::uint64_t kDefaultUnknownLengthCap = std::uint64_t{4} << 30;  // 4 GiB
    static constexpr std::uint64_t kDefaultFreeSpaceMargin = std::uint64_t{64} << 20;  // 64 MiB

    DownloadTransfer(RunLoop& loop, std::string url, std::filesystem::path file, Headers headers = {});
    ~DownloadTransfer();
    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;

    void setProgressHandler(Progress progress) { progress_ = std::move(progress); }
    void setFinishedHandler(Finished finished) { finished_ = std::move(finished); }
    // Told once per run, when a 200 or 206 reply's body is about to be written.
    void setReplyHandler(ReplyHandler reply) { reply_ = std::move(reply); }

    // The validator sent as If-Range when a run resumes a file; the file's first reply sets it (a
    // 200 replaces it, with none when that reply has none). Set it for a file an earlier transfer
    // began.
    const std::optional<std::string>& ifRange() const { return ifRange_; }
    void setIfRange(std::optional<std::string> validator) { ifRange_ = std::move(validator); }
    // The version of the file's bytes (DownloadReply::version), set the same way: a resumed run
    // appends only a 206 that names the same.
    const std::optional<std::string>& version() const { return version_; }
    void setVersion(std::optional<std::string> version) { version_ = std::move(version); }
    // The whole file's length as the file's first reply gave it (DownloadReply::length), set the
    // same way: a 206 or 416 that gives another is of another file.
    const std::optional<std::uint64_t>& fileLength() const { return fileLength_; }
    void setFileLength(std::optional<std::uint64_t> length) { fileLength_ = length; }
    // The file's SHA-256 as its server published it (DownloadReply::sha256), set the same way (a
    // 206 that publishes none keeps it). It lets a file with no other validator resume: whoever
    // checks the file against it finds a file of two versions.
    const std::optional<std::string>& publishedSha256() const { return publishedSha256_; }
    void setPublishedSha256(std::optional<std::string> sha256) { publishedSha256_ = std::move(sha256); }

    // The most bytes a file of unknown length may reach; 4 GiB by default. For runs started
    // afterwards.
    std::uint64_t unknownLengthCap() const { return unknownLengthCap_; }
    void setUnknownLengthCap(std::uint64_t bytes) { unknownLengthCap_ = bytes; }

    // The free space a download of unknown length leaves on the file's file system; 64 MiB by
    // default (one of known length only has to fit). For runs started afterwards.
    std::uint64_t freeSpaceMargin() const { return freeSpaceMargin_; }
    void setFreeSpaceMargin(std::uint64_t bytes) { freeSpaceMargin_ = bytes; }

    // Whether the transfer works out the SHA-256 of the file as it writes it (off by default), so
    // that a file can be checked without reading it again. Turned on before a run's first byte
    // (the reply handler is in time), it covers what that run writes.
    void setKeepsSha256(bool keeps);
    // The SHA-256 of the whole file in lower-case hex, when this transfer wrote every byte of it,
    // from the first, with the digest kept; nullopt otherwise (a file an earlier transfer began, a
    // write that failed, bytes written while it was off).
    std::optional<std::string> writtenSha256() const;

    // Seconds without progress before a run fails; 300 by default. For runs started afterwards.
    double idleTimeout() const { return idleTimeout_; }
    void setIdleTimeout(double seconds);

    // Starts a run (or resumes after a pause, a failure or a completion). Does nothing while
    // running or once cancelled.
    void start();
    // Stops the running transfer; the file and its bytes stay. No callback follows.
    void pause();
    // Stops for good; no callback follows. The file stays where it is, unless it is empty.
    void cancel();

    State state() const { return state_; }
    const std::string& url() const { return url_; }
    const std::filesystem::path& file() const { return file_; }
    // Bytes in the file as far as this transfer knows (read at start, then counted).
    std::uint64_t fileBytes() const { return fileBytes_; }

private:
    friend class detail::DownloadRun;
    void stopRun();
    void runProgressed(const DownloadProgress& progress);
    void runReplied(const DownloadReply& reply);
    void runWrote(const char* bytes, std::size_t size);
    void runEnded(std::optional<DownloadError> error);
    // The partial file was emptied: a new run asks for the whole file.
    void runStartsAgain();
    // The file starts from its first byte: the digest starts again.
    void restartDigest();
    // Removes the file when it is a regular file still empty: nothing was written to it.
    void removeEmptyFile();

    RunLoop& loop_;
    std::weak_ptr<detail::TransferDriver> driver_;
    std::string url_;
    std::filesystem::path file_;
    Headers headers_;
    double idleTimeout_ = kDefaultIdleTimeout;
    Progress progress_;
    Finished finished_;
    ReplyHandler reply_;
    std::optional<std::string> ifRange_;
    std::optional<std::string> version_;
    std::optional<std::uint64_t> fileLength_;
    std::optional<std::string> publishedSha256_;
    std::uint64_t unknownLengthCap_ = kDefaultUnknownLengthCap;
    std::uint64_t freeSpaceMargin_ = kDefaultFreeSpaceMargin;
    State state_ = State::Idle;
    std::uint64_t fileBytes_ = 0;
    // The digest of the file's first digestedBytes_ bytes, while digestCoversFile_ says that they
    // are the bytes this transfer wrote, every one of them fed to it.
    std::unique_ptr<Sha256> digest_;
    std::uint64_t digestedBytes_ = 0;
    bool digestCoversFile_ = false;
    std::shared_ptr<detail::DownloadRun> run_;
};

}  // namespace platform
