#include "src/Core/Download/DownLoadOperation.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

namespace marlevo {

using platform::DownloadError;
using platform::DownloadTransfer;

DownLoadOperation::~DownLoadOperation() {
    if (requestOperation_) {
        requestOperation_->cancel();
    }
}

platform::DownloadTransfer* DownLoadOperation::downloadWithUrl(const std::string& url, TempPath tempPath,
                                                               ProgressBlock progress, Success success,
                                                               Failure failure) {
    tempPath_ = std::move(tempPath);
    progressBlock_ = std::move(progress);
    success_ = std::move(success);
    failure_ = std::move(failure);
    const std::string path = tempPath_ ? tempPath_() : std::string();
    requestOperation_ =
        std::make_unique<DownloadTransfer>(platform::AppEnvironment::current().mainLoop(), url, path);
    requestOperation_->setIdleTimeout(kTimeoutSeconds);
    requestOperation_->setProgressHandler(platform::bindWeak(
        this,
        [](DownLoadOperation& self, const platform::DownloadProgress& p) { self.transferProgressed(p); }));
    requestOperation_->setFinishedHandler(
        platform::bindWeak(this, [](DownLoadOperation& self, const std::optional<DownloadError>& error) {
            self.transferEnded(error);
        }));
    return requestOperation_.get();
}

std::uint64_t DownLoadOperation::cacheFileWithPath(const std::filesystem::path& path) {
    return platform::Files::size(path);
}

void DownLoadOperation::pauseRequet() {
    if (!requestOperation_ || ended_) {
        return;
    }
    paused_ = true;
    requestOperation_->pause();
}

void DownLoadOperation::continueRequest() {
    if (!requestOperation_ || ended_) {
        return;
    }
    paused_ = false;
    // A transfer paused while running resumes from the file's size; one that never started is
    // left to the queue.
    if (requestOperation_->state() == DownloadTransfer::State::Paused) {
        runBytes_ = 0;
        requestOperation_->start();
    }
}

void DownLoadOperation::cancelRequest() {
    if (!requestOperation_ || ended_) {
        return;
    }
    ended_ = true;
    requestOperation_->cancel();
    if (!failure_) {
        return;
    }
    // The transfer writes nothing more once cancelled; the failure is told on a later turn, as
    // the end of any other transfer is, whether or not this object is still there.
    platform::AppEnvironment::current().mainLoop().post([failure = failure_] {
        failure(nullptr, DownloadError{DownloadError::Kind::Transport, 0, {}, "cancelled"});
    });
}

void DownLoadOperation::transferProgressed(const platform::DownloadProgress& progress) {
    if (progress.receivedThisRun < runBytes_) {
        runBytes_ = 0;  // a new run (a resume, or a restart from the first byte)
    }
    const std::uint64_t chunk = progress.receivedThisRun - runBytes_;
    runBytes_ = progress.receivedThisRun;
    expectedFileBytes_ = progress.expectedFileBytes;
    if (progressBlock_) {
        progressBlock_(chunk, progress.fileBytes, progress.expectedFileBytes);
    }
}

void DownLoadOperation::transferEnded(const std::optional<DownloadError>& error) {
    runBytes_ = 0;
    if (ended_) {
        return;
    }
    std::optional<DownloadError> outcome = error;
    // Success only with the whole file: as long as the server said it would be.
    if (!outcome && expectedFileBytes_ && requestOperation_->fileBytes() != *expectedFileBytes_) {
        outcome = DownloadError{DownloadError::Kind::Transport,
                                0,
                                {},
                                "the file has " + std::to_string(requestOperation_->fileBytes()) +
                                    " bytes of the " + std::to_string(*expectedFileBytes_) + " announced"};
    }
    ended_ = true;
    // Told on the next turn, outside the transfer's own call: the callbacks may let this object
    // (and with it the transfer) go. The task keeps it until they have run.
    platform::AppEnvironment::current().mainLoop().post([self = shared_from_this(), outcome] {
        if (outcome) {
            if (self->failure_) {
                self->failure_(self->requestOperation_.get(), *outcome);
            }
        } else if (self->success_) {
            self->success_(*self->requestOperation_);
        }
    });
}

}  // namespace marlevo
