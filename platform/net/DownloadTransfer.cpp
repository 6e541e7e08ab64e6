#include "platform/net/DownloadTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HeaderText.h"
#include "platform/net/PublishedDigest.h"
#include "platform/net/Sha256.h"
#include "platform/net/TransferDriver.h"
#include "platform/net/Url.h"

namespace platform {

namespace detail {

namespace {

std::optional<std::uint64_t> number(std::string_view text) {
    text = trimmedHeaderText(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "bytes 100-199/1000" or "bytes */1000". first is nullopt for "*", total for "/*".
struct ContentRange {
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> last;
    std::optional<std::uint64_t> total;
};

std::optional<ContentRange> parseContentRange(std::string_view text) {
    text = trimmedHeaderText(text);
    if (text.size() < 6 || !equalsIgnoringCase(text.substr(0, 6), "bytes ")) {
        return std::nullopt;
    }
    text.remove_prefix(6);
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    ContentRange range;
    const std::string_view span = trimmedHeaderText(text.substr(0, slash));
    const std::string_view total = trimmedHeaderText(text.substr(slash + 1));
    if (total != "*") {
        range.total = number(total);
        if (!range.total) {
            return std::nullopt;
        }
    }
    if (span != "*") {
        const std::size_t dash = span.find('-');
        if (dash == std::string_view::npos) {
            return std::nullopt;
        }
        range.first = number(span.substr(0, dash));
        range.last = number(span.substr(dash + 1));
        if (!range.first || !range.last || *range.last < *range.first) {
            return std::nullopt;
        }
    }
    return range;
}

// Body bytes gathered before they are written: one write for each turn of the loop (or each full
// buffer) rather than one for each of curl's 16 KiB pieces.
constexpr std::size_t kWriteBytes = 256 * 1024;

std::string errorText(int error) {
    return std::strerror(error);
}

// Bytes the file system of the open file has for it; nullopt when it cannot be asked.
std::optional<std::uint64_t> freeSpace(int fd) {
    struct statvfs facts {};
    if (::fstatvfs(fd, &facts) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

// Whether a Transfer-Encoding value ends with chunked: then the body's last chunk marks its end.
bool endsChunked(std::string_view codings) {
    const std::size_t comma = codings.rfind(',');
    return equalsIgnoringCase(
        trimmedHeaderText(comma == std::string_view::npos ? codings : codings.substr(comma + 1)), "chunked");
}

// A write that failed because the file cannot grow there: the disk (or the user's quota) is full,
// or the file is as large as the file system allows.
bool isOutOfRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

}  // namespace

// One run of a download: its easy handle, its file descriptor and what the reply decided.
class DownloadRun : public std::enable_shared_from_this<DownloadRun> {
public:
    DownloadRun(DownloadTransfer& owner, std::weak_ptr<TransferDriver> driver, int fd, std::uint64_t offset,
                std::optional<std::string> fileVersion, std::optional<std::uint64_t> fileLength,
                std::uint64_t unknownLengthCap, std::uint64_t freeSpaceMargin)
        : owner_(&owner),
          driver_(std::move(driver)),
          fd_(fd),
          offset_(offset),
          fileBytes_(offset),
          unknownLengthCap_(unknownLengthCap),
          freeSpaceMargin_(freeSpaceMargin),
          fileVersion_(offset > 0 ? std::move(fileVersion) : std::nullopt),
          fileLength_(offset > 0 ? fileLength : std::nullopt) {}

    ~DownloadRun() {
        if (easy_) {
            if (auto driver = driver_.lock(); driver && added_) {
                driver->remove(easy_);
            }
            curl_easy_cleanup(easy_);
        }
        curl_slist_free_all(headerList_);
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DownloadRun(const DownloadRun&) = delete;
    DownloadRun& operator=(const DownloadRun&) = delete;

    // Reports the error in a later turn, unless the run is stopped first.
    void failLater(RunLoop& loop, DownloadError error) {
        loop.post([run = shared_from_this(), error = std::move(error)]() mutable {
            run->report(std::move(error));
        });
    }

    // False when curl could not take the transfer (then nothing was sent).
    bool begin(TransferDriver& driver, const std::string& url, DownloadTransfer::Headers headers,
               const std::optional<std::string>& ifRange, double idleTimeout) {
        easy_ = curl_easy_init();
        if (easy_ == nullptr) {
            return false;
        }
        if (offset_ > 0 && ifRange) {
            headers.emplace_back("If-Range", *ifRange);
            sentValidator_ = ifRange;
        }
        for (const auto& [name, value] : headers) {
            curl_slist* head = curl_slist_append(headerList_, (name + ": " + value).c_str());
            if (head == nullptr) {
                return false;
            }
            headerList_ = head;
        }
        const double timeout =
            std::min(idleTimeout > 0 ? idleTimeout : DownloadTransfer::kDefaultIdleTimeout, 1e6);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, std::lround(timeout * 1000)));
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, 256L * 1024L);
        if (offset_ > 0) {
            range_ = std::to_string(offset_) + "-";
            curl_easy_setopt(easy_, CURLOPT_RANGE, range_.c_str());
        }
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &DownloadRun::onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &DownloadRun::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        added_ = driver.add(
            easy_,
            [run = shared_from_this()](CURLcode code) {
                run->added_ = false;
                run->ended(code);
            },
            timeout);
        return added_;
    }

    // The owner lets go: no callback reaches it any more, and the transfer stops.
    void stop() {
        owner_ = nullptr;
        if (inOwnerCallback_) {
            stopRequested_ = true;  // curl's callback that is running returns 0, which ends the transfer
            return;
        }
        if (auto driver = driver_.lock(); driver && added_ && easy_) {
            added_ = false;
            driver->remove(easy_);
        }
    }

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& run = *static_cast<DownloadRun*>(self);
        const std::size_t bytes = size * count;
        const std::string_view line(data, bytes);
        if (line.size() >= 5 && equalsIgnoringCase(line.substr(0, 5), "HTTP/")) {
            const std::size_t space = line.find(' ');
            run.lineStatus_ = 0;
            if (space != std::string_view::npos) {
                const std::string_view code = line.substr(space + 1, 3);
                std::from_chars(code.data(), code.data() + code.size(), run.lineStatus_);
            }
            run.replyHeaders_.clear();
            run.sawLocation_ = false;
            run.chunked_ = false;
            return bytes;
        }
        if (trimmedHeaderText(line).empty()) {
            return run.headersEnded() ? bytes : 0;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = trimmedHeaderText(line.substr(0, colon));
            run.replyHeaders_.emplace_back(std::string(name),
                                           std::string(trimmedHeaderText(line.substr(colon + 1))));
            if (equalsIgnoringCase(name, "location")) {
                run.sawLocation_ = true;
            }
            if (equalsIgnoringCase(name, "transfer-encoding")) {
                run.chunked_ = endsChunked(run.replyHeaders_.back().second);
            }
        }
        return bytes;
    }

    std::optional<std::string> replyHeader(std::string_view name) const {
        for (const auto& [key, value] : replyHeaders_) {
            if (equalsIgnoringCase(key, name)) {
                return value;
            }
        }
        return std::nullopt;
    }

    void refuse(std::string message) {
        verdict_ = DownloadError{DownloadError::Kind::Status, lineStatus_, replyHeaders_, std::move(message)};
    }

    // At the end of a reply's headers: decides what its body does. False stops the transfer.
    bool headersEnded() {
        if (lineStatus_ >= 100 && lineStatus_ < 200) {
            return true;  // an interim reply; the real one follows
        }
        if (lineStatus_ >= 300 && lineStatus_ < 400 && sawLocation_) {
            return true;  // curl follows it
        }
        const std::optional<std::string> lengthText = replyHeader("Content-Length");
        const std::optional<std::string> rangeText = replyHeader("Content-Range");
        // A chunked body's length is its chunks', whatever Content-Length says.
        const std::optional<std::uint64_t> length =
            lengthText && !chunked_ ? number(*lengthText) : std::nullopt;
        const std::optional<ContentRange> range = rangeText ? parseContentRange(*rangeText) : std::nullopt;
        if (lineStatus_ == 206) {
            if (!range || !range->first || *range->first != offset_) {
                refuse("the reply's range does not start at byte " + std::to_string(offset_));
                return false;
            }
            if (!range->total) {
                refuse("the reply's range does not say the file's length");
                return false;
            }
            if (range->total && *range->last >= *range->total) {
                refuse("the reply's range ends past the file's length");
                return false;
            }
            if ((sentValidator_ && replyValidator() != sentValidator_) ||
                (fileVersion_ && replyVersion() != fileVersion_) ||
                (fileLength_ && range->total != fileLength_)) {
                // The rest of another version of the file than the one the partial file began
                // (another validator, or another whole length): the two would make neither.
                return startAgain();
            }
            expectedThisRun_ =
                length ? length : std::optional<std::uint64_t>(*range->last - *range->first + 1);
            expectedFile_ = range->total;
            return startWriting();
        }
        if (lineStatus_ == 200) {
            if (!length && !chunked_) {
                // Only the closing of the connection would end it, and a cut looks the same (a
                // Content-Length that is not a number gives no length either): such a body could
                // never be filed, so none of it is written, and nothing of it stays.
                refuse("the reply says neither the file's length nor sends it chunked");
                return false;
            }
            // The whole body comes: what the file holds gives way to it.
            expectedFile_ = length;
            if (!hasRoom(expectedFile_, fileBytes_)) {
                return false;
            }
            if (fileBytes_ > 0 && ::ftruncate(fd_, 0) != 0) {
                verdict_ = DownloadError{DownloadError::Kind::File, lineStatus_, replyHeaders_,
                                         "the file could not be started again: " + errorText(errno)};
                return false;
            }
            fileBytes_ = 0;  // the server sent the whole body: start again
            expectedThisRun_ = length;
            return startWriting();
        }
        if (lineStatus_ == 416 && offset_ > 0) {
            const std::optional<std::string> version = replyVersion();
            if (range && !range->first && range->total == offset_ &&
                (!fileLength_ || *fileLength_ == offset_) &&
                (!version || !fileVersion_ || version == fileVersion_)) {
                complete_ = true;  // the file already holds every byte
                return false;
            }
            // The file is at least as long as the server's (or of another version of it): no range
            // can complete it, and asking again would only meet the same answer.
            return startAgain();
        }
        refuse("HTTP " + std::to_string(lineStatus_));
        return false;
    }

    // False (with the verdict) when the file system cannot take the rest of a file of known
    // length; freed is what the file gives back first.
    bool hasRoom(const std::optional<std::uint64_t>& whole, std::uint64_t freed) {
        const std::uint64_t rest = whole ? *whole - std::min(*whole, lineStatus_ == 206 ? offset_ : 0) : 0;
        const std::optional<std::uint64_t> free = whole ? freeSpace(fd_) : std::nullopt;
        if (!free || *free + freed >= rest) {
            return true;
        }
        verdict_ = DownloadError{DownloadError::Kind::File, lineStatus_, replyHeaders_,
                                 "not enough space for the file: " + std::to_string(rest) +
                                     " bytes needed, " + std::to_string(*free + freed) + " free"};
        return false;
    }

    // False (with the verdict) when writing the gathered bytes of a body of unknown length would
    // leave less than the margin free: the body stops, and its file goes.
    bool hasRoomToGoOn() {
        const std::optional<std::uint64_t> free = expectedFile_ ? std::nullopt : freeSpace(fd_);
        if (!free || (*free >= pending_.size() && *free - pending_.size() >= freeSpaceMargin_)) {
            return true;
        }
        verdict_ = DownloadError{
            DownloadError::Kind::File, lineStatus_, replyHeaders_,
            "not enough space to go on with a file of unknown length: " + std::to_string(*free) +
                " bytes free, " + std::to_string(freeSpaceMargin_) + " kept free"};
        removesFile_ = true;
        return false;
    }

    // What a resume may send as If-Range to name the version of the file the reply is of: its
    // strong ETag, else its Last-Modified.
    std::optional<std::string> replyValidator() const {
        std::optional<std::string> etag = replyHeader("ETag");
        if (etag && !etag->empty() && !startsWithIgnoringCase(*etag, "W/")) {
            return etag;
        }
        return replyLastModified();
    }

    // What names the version of the file the reply is of, weak or strong: its ETag, else its
    // Last-Modified.
    std::optional<std::string> replyVersion() const {
        if (std::optional<std::string> etag = replyHeader("ETag"); etag && !etag->empty()) {
            return etag;
        }
        return replyLastModified();
    }

    std::optional<std::string> replyLastModified() const {
        if (auto modified = replyHeader("Last-Modified"); modified && !modified->empty()) {
            return modified;
        }
        return std::nullopt;
    }

    // The partial file is of another version than the reply: it is emptied, and the run ends so
    // that the owner asks for the whole file. False stops the transfer.
    bool startAgain() {
        if (::ftruncate(fd_, 0) != 0) {
            verdict_ = DownloadError{DownloadError::Kind::File, lineStatus_, replyHeaders_,
                                     "the file could not be started again: " + errorText(errno)};
            return false;
        }
        fileBytes_ = 0;
        startsAgain_ = true;
        return false;
    }

    // The reply's body is to be written: tells the owner what the reply said of the file.
    bool startWriting() {
        if (lineStatus_ == 206 && !hasRoom(expectedFile_, 0)) {
            return false;
        }
        const DownloadReply reply{lineStatus_, replyValidator(), replyVersion(), expectedFile_,
                                  PublishedDigest::sha256Of(replyHeaders_)};
        writing_ = true;
        if (owner_ != nullptr) {
            inOwnerCallback_ = true;
            owner_->runReplied(reply);
            inOwnerCallback_ = false;
        }
        return !stopRequested_;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& run = *static_cast<DownloadRun*>(self);
        const std::size_t bytes = size * count;
        if (!run.writing_) {
            return 0;
        }
        // Never past the whole file's length, nor past the cap when it is not known.
        const std::uint64_t limit = run.expectedFile_.value_or(run.unknownLengthCap_);
        if (run.fileBytes_ + run.pending_.size() + bytes > limit) {
            run.verdict_ = DownloadError{
                DownloadError::Kind::Status, run.lineStatus_, run.replyHeaders_,
                run.expectedFile_
                    ? "the body runs past the file's length of " + std::to_string(limit) + " bytes"
                    : "a body of unknown length past " + std::to_string(limit) + " bytes"};
            // Cut at the cap, the file could never be completed: it goes.
            run.removesFile_ = !run.expectedFile_;
            return 0;
        }
        if (run.pending_.capacity() < kWriteBytes) {
            run.pending_.reserve(kWriteBytes);
        }
        run.pending_.append(data, bytes);
        if (run.pending_.size() >= kWriteBytes) {
            if (!run.flush()) {
                return 0;
            }
        } else {
            run.flushNextTurn();
        }
        return run.stopRequested_ ? 0 : bytes;
    }

    // Writes the gathered bytes and tells the owner what made it to the file (also when only
    // some did). False, with the verdict, when the file refused any of them.
    bool flush() {
        if (!hasRoomToGoOn()) {
            pending_.clear();
            return false;
        }
        std::size_t written = 0;
        int error = 0;
        while (written < pending_.size()) {
            const ssize_t wrote = ::write(fd_, pending_.data() + written, pending_.size() - written);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                error = wrote < 0 ? errno : ENOSPC;
                break;
            }
            written += static_cast<std::size_t>(wrote);
        }
        received_ += written;
        fileBytes_ += written;
        if (error != 0) {
            verdict_ = DownloadError{DownloadError::Kind::File, lineStatus_, replyHeaders_,
                                     "the file could not be written: " + errorText(error)};
            removesFile_ = !expectedFile_ && isOutOfRoom(error);
        }
        if (written > 0 && owner_ != nullptr) {
            const DownloadProgress progress{received_, expectedThisRun_, fileBytes_, expectedFile_};
            inOwnerCallback_ = true;
            owner_->runWrote(pending_.data(), written);
            owner_->runProgressed(progress);
            inOwnerCallback_ = false;
        }
        pending_.clear();
        return error == 0;
    }

    // The bytes gathered in this turn are written in the next one, once curl has handed over all
    // it read.
    void flushNextTurn() {
        if (flushPosted_) {
            return;
        }
        if (auto driver = driver_.lock()) {
            flushPosted_ = true;
            driver->post([weak = weak_from_this()] {
                if (auto run = weak.lock()) {
                    run->flushPosted();
                }
            });
        }
    }

    void flushPosted() {
        flushPosted_ = false;
        if (owner_ == nullptr || !added_ || pending_.empty()) {
            return;  // stopped: what was not written yet is fetched again by the next run
        }
        const bool flushed = flush();
        if (flushed && !stopRequested_) {
            return;
        }
        if (auto driver = driver_.lock(); driver && added_) {
            added_ = false;
            driver->remove(easy_);
        }
        if (!flushed) {
            report(std::move(verdict_));
        }
    }

    void ended(CURLcode code) {
        if (owner_ != nullptr && !pending_.empty()) {
            flush();  // a refusal is the verdict
        }
        if (owner_ == nullptr) {
            return;  // stopped while curl finished
        }
        if (startsAgain_ && !verdict_) {
            DownloadTransfer* owner = std::exchange(owner_, nullptr);
            owner->fileBytes_ = 0;
            owner->runStartsAgain();  // may destroy the owner, and this run with it
            return;
        }
        std::optional<DownloadError> error;
        // The checks go in the order of the outcomes' priority: two of them end without an error.
        if (complete_) {  // NOLINT(bugprone-branch-clone)
            error = std::nullopt;
        } else if (verdict_) {
            error = std::move(verdict_);
        } else if (code == CURLE_OK && writing_ && expectedFile_ && fileBytes_ != *expectedFile_) {
            error = DownloadError{DownloadError::Kind::Transport, lineStatus_, replyHeaders_,
                                  "the body ended at " + std::to_string(fileBytes_) + " of the file's " +
                                      std::to_string(*expectedFile_) + " bytes"};
        } else if (code == CURLE_OK && writing_) {
            error = std::nullopt;
        } else {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            const bool timedOut = code == CURLE_OPERATION_TIMEDOUT;
            error = DownloadError{timedOut ? DownloadError::Kind::TimedOut : DownloadError::Kind::Transport,
                                  status, replyHeaders_,
                                  code == CURLE_OK        ? std::string("no body came")
                                  : errorText_[0] != '\0' ? std::string(errorText_)
                                                          : std::string(curl_easy_strerror(code))};
        }
        report(std::move(error));
    }

    void report(std::optional<DownloadError> error) {
        if (owner_ == nullptr) {
            return;
        }
        DownloadTransfer* owner = std::exchange(owner_, nullptr);
        owner->fileBytes_ = fileBytes_;
        if (removesFile_ && ::unlink(owner->file_.c_str()) == 0) {
            owner->fileBytes_ = 0;
        }
        owner->runEnded(std::move(error));  // may destroy the owner, and this run with it
    }

    DownloadTransfer* owner_;
    std::weak_ptr<TransferDriver> driver_;
    int fd_;
    std::uint64_t offset_;
    std::uint64_t fileBytes_;
    std::uint64_t received_ = 0;
    std::optional<std::uint64_t> expectedThisRun_;
    std::optional<std::uint64_t> expectedFile_;
    std::uint64_t unknownLengthCap_;
    std::uint64_t freeSpaceMargin_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::string range_;
    std::optional<std::string> sentValidator_;  // sent as If-Range with the range
    std::optional<std::string> fileVersion_;    // the version the bytes before the range are of
    std::optional<std::uint64_t> fileLength_;   // the whole length their first reply gave
    char errorText_[CURL_ERROR_SIZE] = {};
    long lineStatus_ = 0;
    bool sawLocation_ = false;
    bool chunked_ = false;  // the reply's body comes in chunks, its end marked by the last one
    DownloadTransfer::Headers replyHeaders_;
    std::optional<DownloadError> verdict_;
    // The verdict: no room for a body of unknown length, or one cut at the cap.
    bool removesFile_ = false;
    bool writing_ = false;
    bool complete_ = false;
    bool startsAgain_ = false;  // the partial file was emptied for the whole file
    bool added_ = false;
    bool inOwnerCallback_ = false;
    bool stopRequested_ = false;
    std::string pending_;  // body bytes received and not yet written
    bool flushPosted_ = false;
};

}  // namespace detail

DownloadTransfer::DownloadTransfer(RunLoop& loop, std::string url, std::filesystem::path file,
                                   Headers headers)
    : loop_(loop),
      driver_(detail::TransferDriver::forLoop(loop)),
      url_(std::move(url)),
      file_(std::move(file)),
      headers_(std::move(headers)) {}

DownloadTransfer::~DownloadTransfer() {
    cancel();
}

void DownloadTransfer::setIdleTimeout(double seconds) {
    if (!(seconds > 0)) {
        Log::error("DownloadTransfer: refused an idle time-out of " + std::to_string(seconds) + " s");
        return;
    }
    idleTimeout_ = seconds;
}

void DownloadTransfer::start() {
    if (state_ == State::Running || state_ == State::Cancelled) {
        return;
    }
    state_ = State::Running;
    // A URL that is not fetched leaves the file as it is (or not made).
    const bool fetched = Url::isHttp(url_);
    int fd = fetched ? ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    int openError = errno;
    struct stat facts {};
    std::uint64_t offset = fd >= 0 && ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)
                               ? static_cast<std::uint64_t>(facts.st_size)
                               : 0;
    if (offset > 0 && !ifRange_ && !version_ && !publishedSha256_) {
        // Nothing names the version of the bytes there: they cannot be known to be the start of the
        // server's file as it is now, so it is asked for whole.
        if (::ftruncate(fd, 0) == 0) {
            offset = 0;
            fileLength_.reset();
        } else {
            openError = errno;
            ::close(fd);
            fd = -1;
        }
    }
    fileBytes_ = offset;
    if (offset == 0) {
        restartDigest();
    } else if (offset != digestedBytes_) {
        digestCoversFile_ = false;  // bytes this transfer did not write, or not all of them
    }
    run_ = std::make_shared<detail::DownloadRun>(*this, driver_, fd, offset, version_, fileLength_,
                                                 unknownLengthCap_, freeSpaceMargin_);
    auto driver = driver_.lock();
    if (!fetched) {
        run_->failLater(loop_,
                        {DownloadError::Kind::RefusedUrl, 0, {}, "only http and https URLs are fetched"});
    } else if (fd < 0) {
        run_->failLater(loop_, {DownloadError::Kind::File,
                                0,
                                {},
                                "the file could not be opened: " + std::string(std::strerror(openError))});
    } else if (!driver || !run_->begin(*driver, url_, headers_, ifRange_, idleTimeout_)) {
        run_->failLater(loop_,
                        {DownloadError::Kind::Transport, 0, {}, "libcurl could not take the transfer"});
    }
}

void DownloadTransfer::pause() {
    if (state_ != State::Running) {
        return;
    }
    stopRun();
    state_ = State::Paused;
}

void DownloadTransfer::cancel() {
    stopRun();
    state_ = State::Cancelled;
    removeEmptyFile();
}

void DownloadTransfer::removeEmptyFile() {
    struct stat facts {};
    if (::lstat(file_.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size == 0) {
        ::unlink(file_.c_str());
    }
}

void DownloadTransfer::stopRun() {
    if (auto run = std::move(run_)) {
        run->stop();
    }
}

void DownloadTransfer::runProgressed(const DownloadProgress& progress) {
    fileBytes_ = progress.fileBytes;
    if (progress_) {
        progress_(progress);
    }
}

void DownloadTransfer::setKeepsSha256(bool keeps) {
    if (!keeps) {
        digest_.reset();
    } else if (!digest_) {
        digest_ = std::make_unique<Sha256>();
        // It covers the file only when nothing has been written to it yet.
        digestCoversFile_ = digestCoversFile_ && digestedBytes_ == 0;
    }
}

std::optional<std::string> DownloadTransfer::writtenSha256() const {
    if (!digest_ || !digestCoversFile_ || digestedBytes_ != fileBytes_) {
        return std::nullopt;
    }
    return digest_->hex();
}

void DownloadTransfer::restartDigest() {
    digestedBytes_ = 0;
    digestCoversFile_ = true;
    if (digest_) {
        digest_->reset();
    }
}

void DownloadTransfer::runWrote(const char* bytes, std::size_t size) {
    if (digest_ && digestCoversFile_) {
        digest_->update(bytes, size);
        digestedBytes_ += size;
    } else {
        digestCoversFile_ = false;
    }
}

void DownloadTransfer::runReplied(const DownloadReply& reply) {
    if (reply.status == 200) {
        restartDigest();  // the file was emptied for the whole body
    }
    // A 200 is the file anew: its validator, or none, is the one a resume sends from now on.
    if (reply.status == 200 || reply.validator) {
        ifRange_ = reply.validator;
    }
    if (reply.status == 200 || reply.version) {
        version_ = reply.version;
    }
    if (reply.status == 200 || reply.length) {
        fileLength_ = reply.length;
    }
    if (reply.status == 200 || reply.sha256) {
        publishedSha256_ = reply.sha256;
    }
    if (reply_) {
        reply_(reply);
    }
}

void DownloadTransfer::runStartsAgain() {
    run_.reset();
    Log::info("DownloadTransfer: " + Url::path(url_) +
              " is another version than its partial file; it starts again from its first byte");
    ifRange_.reset();
    version_.reset();
    fileLength_.reset();
    publishedSha256_.reset();
    restartDigest();
    state_ = State::Idle;
    start();
}

void DownloadTransfer::runEnded(std::optional<DownloadError> error) {
    run_.reset();
    state_ = error ? State::Failed : State::Completed;
    if (error) {
        Log::warning("DownloadTransfer: " + Url::path(url_) + " failed: " + error->message);
        removeEmptyFile();  // a run that wrote nothing leaves no file
    }
    if (Finished finished = finished_) {
        finished(error);
    }
}

}  // namespace platform
