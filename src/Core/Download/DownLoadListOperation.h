#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/Value.h"
#include "src/Core/Download/DownLoadOperation.h"
#include "src/Core/Model/AppListDATAS.h"

namespace marlevo {

// The one download queue of the process. It gives each package record its paths, refuses a
// package already queued and a file name that would leave the download folder, runs the transfers
// one at a time in the order queued, and files each finished package: the partial file becomes
// files/NAME.ipa beside its install manifest, and the finished list (finishPlist.plist) gains its
// row. The end of each transfer is announced by notification: "RemoteFileOperListSucc" once the
// package is filed, "RemoteFileOperListFailed" on a failure, a cancel or a filing that did not
// work. The notification's object is the record (compared by identity); its userInfo maps the
// record's uRL to its file name.
//
// Records are shared and compared by identity: pause, continue and cancel act on the entry of that
// very record object. A started transfer that is paused keeps the one slot; a waiting one that is
// paused keeps its place but does not start until it is continued. A record whose transfer failed
// is remembered, for the run, until it is queued again or cancelled (failureOf).
//
// Lists change only on the main thread. The file work of filing and of removing a finished row
// runs on one serial background queue from a copy of what it needs, and posts back. A partial
// file stays when its transfer fails or is cancelled (unless, of unknown length, it ran out of
// room on the disk or reached the cap, or it is still empty: then neither it nor its info file is
// left in Temp); queueing the same name again resumes it.
//
// The info file is written as soon as a reply's body starts, and keeps beside the partial file what
// the server said of it: its validator (sent as If-Range when the transfer resumes, so a package
// changed on the server starts again), its version (ETag, weak or strong, else Last-Modified: a
// resumed range of another version starts the package again), its whole length (a range or a 416
// that gives another is of another package, which starts again) and the SHA-256 it publishes. A
// partial file none of these names is fetched again whole. A package is filed only when the file
// as it lies on disk has the length its reply promised (or, sent chunked, the bytes its transfer
// wrote): a file grown or cut by anything else stays in Temp. A package whose bytes do not have
// the published SHA-256 is not filed: its partial and info files are removed.
class DownLoadListOperation : public std::enable_shared_from_this<DownLoadListOperation> {
public:
    using Record = std::shared_ptr<AppListDATAS>;
    using RecordList = std::vector<Record>;
    // The progress dictionary {"byte", "totalRead", "total"}; "total" is 0 while unknown.
    using ProgressInfoBlock = std::function<void(const platform::Value& info)>;

    // Who follows a queued transfer's progress, and the last report it was given.
    struct ProgressFollower {
        ProgressInfoBlock block;
        std::optional<platform::Value> last;
    };

    struct Entry {
        Record flidModel;
        std::shared_ptr<DownLoadOperation> HTTPRequest;
        // Names the entry for its own transfer's callbacks (never reused in the process).
        std::uint64_t token = 0;
        // Set for a download queued with a progress dictionary callback.
        std::shared_ptr<ProgressFollower> progress;
    };

    // A record whose transfer failed (a transfer error, or a finished transfer that could not be
    // filed), and the last progress report it gave. Kept for this run until the record is queued
    // again or cancelled.
    struct Failure {
        std::weak_ptr<AppListDATAS> record;
        std::optional<platform::Value> last;
    };

    static constexpr char kSuccNotification[] = "RemoteFileOperListSucc";
    static constexpr char kFailedNotification[] = "RemoteFileOperListFailed";
    static constexpr char kByte[] = "byte";
    static constexpr char kTotalRead[] = "totalRead";
    static constexpr char kTotal[] = "total";

    // The queue of the current app environment, made (and loaded from disk) on first use.
    static std::shared_ptr<DownLoadListOperation> downLoadListOperation();

    // Loads the finished list and the Temp folder's info files; the singleton is the one to use.
    DownLoadListOperation();
    ~DownLoadListOperation();
    DownLoadListOperation(const DownLoadListOperation&) = delete;
    DownLoadListOperation& operator=(const DownLoadListOperation&) = delete;

    // Queues the record's download. Sets its paths, time and flags; false (and nothing queued) for
    // a record without a URL or with an unsafe file name ("地址不对" in the log), or whose temp
    // path is already queued (the alert "温馨提示").
    bool downloadWithUrl(const Record& record, ProgressInfoBlock progress);
    // Makes the entry and its transfer and starts it when no other transfer holds the slot.
    void getFileWith(const Record& record, DownLoadOperation::ProgressBlock progress);

    // From now on the record's progress goes to this callback in place of the one it was queued
    // with (a screen opened again follows a transfer an earlier one started), which gets the last
    // report at once. False, and nothing kept, when the record is not queued.
    bool followProgress(const Record& record, ProgressInfoBlock progress);
    // The record's own entry (by identity), while it is queued; nullptr otherwise.
    const Entry* queuedEntry(const Record& record) const;
    // The record's failure (by identity), while it is remembered; nullptr otherwise.
    const Failure* failureOf(const Record& record) const;

    void pauseOneRequest(const Record& record);
    void continueRequest(const Record& record);
    void canelOneRequest(const Record& record);
    void removeRemoteOperFromListByModle(const Record& record);

    // Storage. The info file Temp/NAME.plist; false when it could not be written.
    bool saveDownloadFile(const Record& record);
    // A record from an info file; nullptr for a file without a usable name.
    Record getTempfile(const std::filesystem::path& infoPath);
    // The records of the Temp folder's info files, by name.
    RecordList getTempFiles();
    void loadTempfiles();
    void loadFinishedfiles();
    // Opens the install link of a finished package whose manifest is there; true when opened.
    bool insertApp(const Record& record);
    // Takes a finished record out of the list, its row out of finishPlist.plist and its package
    // and manifest off the disk (unless another row names them). False when it is not listed.
    bool removeFinishedFile(const Record& record);

    const std::vector<Entry>& downLoadingList() const { return downLoadingList_; }
    // The finished list itself (shared, so a screen can show this very list).
    const std::shared_ptr<RecordList>& finishedlist() const { return finishedlist_; }
    const std::string& basepath() const { return basepath_; }
    void setBasepath(std::string basepath) { basepath_ = std::move(basepath); }
    const std::string& TargetSubPath() const { return targetSubPath_; }
    void setTargetSubPath(std::string subpath) { targetSubPath_ = std::move(subpath); }

    // Waits until the background file work queued so far has run; its results reach the lists on
    // later turns of the main loop. For tests and the benchmark.
    void waitForFileWork();

    // A server-given file name the queue accepts: plain, and short enough for the longest name
    // made from it (the info file's atomic write: ".NAME.plist.tmp-" and 16 hex digits).
    static bool isSafeFileName(std::string_view name);

private:
    struct StoredRows;

    // A reply's body starts: the info file keeps what the transfer now knows of the package.
    void transferReplied(std::uint64_t token, const Record& record);
    void transferSucceeded(std::uint64_t token, const Record& record);
    void transferFailed(std::uint64_t token, const Record& record, const std::string& why);
    // What happens after a transfer ended well (its file work runs in the background).
    void getFileSuccessFromData(std::uint64_t token, const Record& record);
    // How a filing ended: the package listed, or not, its files kept in Temp or removed (bytes that
    // are not the package published).
    enum class Filing { Filed, KeptInTemp, Removed };
    void filingEnded(std::uint64_t token, const Record& record, Filing filed);
    void getFileFailedFromModld(std::uint64_t token, const Record& record);
    void removeEntry(std::uint64_t token);
    // The entry's record failed: it is remembered with the entry's last progress (nothing is
    // remembered when the entry is no longer queued, as after a cancel).
    void rememberFailure(std::uint64_t token);
    void forgetFailure(const Record& record);
    Entry* entryOf(const Record& record);
    void startNext();
    void postEnd(const char* name, const Record& record);

    std::filesystem::path finishPlistPath() const;
    std::filesystem::path filesFolder() const;
    platform::Value rowOf(const AppListDATAS& record) const;
    // Undoes what a kill during filing left: an info file of a listed package goes; a package
    // moved out of Temp but never listed goes back there.
    void tidyInterruptedFiling(const RecordList& temps);

    std::string basepath_;
    std::string targetSubPath_;
    std::shared_ptr<RecordList> finishedlist_;
    std::vector<Entry> downLoadingList_;
    std::vector<Failure> failures_;
    std::uint64_t nextToken_ = 1;
    // The finished rows as stored; touched only by file work on fileQueue_.
    std::shared_ptr<StoredRows> storedRows_;
    platform::SerialQueue fileQueue_;
};

}  // namespace marlevo
