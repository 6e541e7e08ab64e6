/*
 * Keeps the download queue and the list of finished packages, and files each completed download.
 * downloadWithUrl fills in a record's paths and time, and getFileWith wraps the record in a
 * DownLoadOperation entry tagged with a fresh token. startNext starts a transfer only when no
 * entry is Running or Paused, so transfers run one at a time in queue order. The transfer's reply,
 * success and failure callbacks come back through the token. On a reply, the server's validator,
 * length and digest are saved in an info file beside the partial file. On success, fileQueue_
 * checks and moves the partial file into place and writes the manifest and the stored row, then
 * posts filingEnded back to the main loop. Outside the constructor, finishedlist_ is changed only
 * on the main-loop side and storedRows_ only by work posted to fileQueue_.
 */
#include "src/Core/Download/DownLoadListOperation.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/PublishedDigest.h"
#include "platform/services/ServiceSettings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "src/Core/Download/CommonHelper.h"
#include "src/Core/Download/InstallManifest.h"

namespace marlevo {

namespace {

using platform::Files;
using platform::Log;
using platform::Value;
namespace fs = std::filesystem;

// Puts the item in the place of the first one `same` picks, and drops the others it picks; with
// none picked, at the end. One entry a file, in the finished list and in its stored rows.
template <class T, class Same>
void putInPlaceOfSame(std::vector<T>& items, T item, Same same) {
    // With no match the item is appended. Otherwise [a, b, c, d], with b and d matching, becomes
    // [a, item, c].
    const auto first = std::find_if(items.begin(), items.end(), same);
    if (first == items.end()) {
        items.push_back(std::move(item));
        return;
    }
    // Only elements after first are erased, so first stays a valid iterator for the assignment
    // that follows.
    items.erase(std::remove_if(std::next(first), items.end(), same), items.end());
    *first = std::move(item);
}

constexpr char kBasepath[] = "DownLoad";
constexpr char kTargetSubPath[] = "files";
constexpr char kFinishPlist[] = "finishPlist.plist";
constexpr char kPackageSuffix[] = ".ipa";
constexpr char kPlistSuffix[] = ".plist";
constexpr char kPlistExtension[] = "plist";
// A stored name must leave room for ".plist" (6) and the atomic-write extra (22). That limits it
// to 255 − 28 = 227 bytes.
constexpr std::size_t kNameMax = 255;
// What an atomic write adds to a name for its temporary file: "." before, ".tmp-" and 16 hex digits
// after.
constexpr std::size_t kAtomicWriteExtra = 1 + 5 + 16;

// Keys of the info file and of the finished list's rows.
constexpr char kFileNameKey[] = "fILENAME";
constexpr char kUrlKey[] = "uRL";
constexpr char kTimeKey[] = "time";
constexpr char kBasepathKey[] = "basepath";
constexpr char kTarpathKey[] = "tarpath";
constexpr char kSizeKey[] = "sIZE";
constexpr char kReceivedSizeKey[] = "filerecievesize";
constexpr char kFilepathKey[] = "filepath";
// Of the info file only: what the server said of the partial file (any may be missing).
constexpr char kValidatorKey[] = "validator";
constexpr char kVersionKey[] = "version";
constexpr char kLengthKey[] = "length";
constexpr char kSha256Key[] = "sha256";

// What the user and the log are told.
constexpr char kBadAddress[] = "地址不对";
constexpr char kAlertTitle[] = "温馨提示";
constexpr char kAlreadyQueuedSuffix[] = "已经进入下载队列";
constexpr char kAlertButton[] = "确定";
constexpr char kInfoSaved[] = "保存临时文件信息到 temp 文件夹 成功 ";
constexpr char kInfoNotSaved[] = "write plist fail";
constexpr char kTempCleared[] = "已经清除临时文件的配置文件 ";

// A missing value becomes the empty string. Callers treat empty as "not set".
std::string textOr(const std::optional<std::string>& text) {
    return text.value_or(std::string());
}

// Only string values count. A key that holds a number or a dictionary gives nullopt, just as a
// missing key does.
std::optional<std::string> stringAt(const Value& dictionary, std::string_view key) {
    const Value* value = dictionary.find(key);
    if (value == nullptr || !value->isString()) {
        return std::nullopt;
    }
    return *value->asString();
}

// A length kept as decimal digits; nullopt for anything else.
std::optional<std::uint64_t> lengthFrom(const std::optional<std::string>& text) {
    // "1024" gives 1024. "", "12a", "-5", and anything above the uint64 range give nullopt,
    // because from_chars must use every character and succeed.
    std::uint64_t value = 0;
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> extensionOf(const std::string& name) {
    // "app.ipa" gives "ipa". "app", "app." and a bare ".plist" give nullopt, because their
    // std::filesystem extension is empty or just ".".
    const std::string extension = fs::path(name).extension().string();
    if (extension.size() <= 1) {
        return std::nullopt;
    }
    return extension.substr(1);
}

// Appends to the whole path instead of replacing an extension: "a.ipa" becomes "a.ipa.plist".
std::string withSuffix(const fs::path& path, const char* suffix) {
    return path.string() + suffix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

platform::RunLoop& mainLoop() {
    return platform::AppEnvironment::current().mainLoop();
}

}  // namespace

// The finished rows as finishPlist.plist holds them; only the file work reads or changes them.
struct DownLoadListOperation::StoredRows {
    Value::Array rows;

    // Writes the whole array. The caller decides what to roll back on false.
    bool write(const fs::path& file) const { return platform::PropertyList::writeFile(file, Value(rows)); }
    // The row of the same file (the same "filepath") gives way to this one; else it is added.
    void replace(const Value& row) {
        // A row without a string "filepath" compares as nullopt. It therefore replaces other rows
        // that lack the key, and only those.
        const std::optional<std::string> filepath = stringAt(row, kFilepathKey);
        putInPlaceOfSame(rows, row,
                         [&](const Value& stored) { return stringAt(stored, kFilepathKey) == filepath; });
    }
    bool names(const std::string& filepath) const {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const Value& row) { return stringAt(row, kFilepathKey) == filepath; });
    }
};

// singleton creates the object on first use. Every later call returns that same instance.
std::shared_ptr<DownLoadListOperation> DownLoadListOperation::downLoadListOperation() {
    platform::AppEnvironment& env = platform::AppEnvironment::current();
    env.singleton<DownLoadListOperation>();
    // The environment made it through a shared_ptr, so the object can share itself.
    return env.existingSingleton<DownLoadListOperation>()->shared_from_this();
}

// basepath_ and targetSubPath_ start at the defaults, and loadTempfiles may replace them with
// names read from info files. Finished rows must load first, because tidyInterruptedFiling checks
// temp files against finishedlist_.
DownLoadListOperation::DownLoadListOperation()
    : basepath_(kBasepath),
      targetSubPath_(kTargetSubPath),
      finishedlist_(std::make_shared<RecordList>()),
      storedRows_(std::make_shared<StoredRows>()),
      fileQueue_("download files") {
    loadFinishedfiles();
    loadTempfiles();
}

DownLoadListOperation::~DownLoadListOperation() = default;

bool DownLoadListOperation::isSafeFileName(std::string_view name) {
    return Files::isPlainFileName(name) &&
           name.size() + std::string_view(kPlistSuffix).size() + kAtomicWriteExtra <= kNameMax;
}

// Built from getDocumentPath directly, so unlike filesFolder this does not create any folder.
fs::path DownLoadListOperation::finishPlistPath() const {
    return CommonHelper::getDocumentPath() / basepath_ / kFinishPlist;
}

fs::path DownLoadListOperation::filesFolder() const {
    return CommonHelper::getTargetPathWithBasepath(basepath_, targetSubPath_);
}

// ---- Queueing

bool DownLoadListOperation::downloadWithUrl(const Record& record, ProgressInfoBlock progress) {
    // A null record is refused before anything else is touched.
    if (!record) {
        return false;
    }
    // Resets the subpath, which an info file read at start-up may have changed, so new targets
    // always go to "files".
    targetSubPath_ = kTargetSubPath;
    const std::string name = textOr(record->fILENAME());
    // Time and flags below are set even on a record that is refused later. Only its paths depend
    // on the name being safe.
    const bool safeName = isSafeFileName(name);
    const fs::path targetFolder = CommonHelper::getTargetPathWithBasepath(basepath_, targetSubPath_);
    if (safeName) {
        record->setTargetPath((targetFolder / name).string());
    }
    // The wall clock is stored as "MM-dd HH:mm:ss" text, with no year.
    const double now = platform::AppEnvironment::current().clock().wallTime();
    record->setTime(CommonHelper::dateToString(platform::Date{now}));
    record->setIsDownloading(true);
    record->setWillDownloading(true);
    record->setError(false);
    record->setIsFirstReceived(true);
    const fs::path tempFolder = CommonHelper::getTempFolderPathWithBasepath(basepath_);
    if (safeName) {
        record->setTempPath((tempFolder / name).string());
    }
    // Refused only after both folders have been made, so a refused record still leaves the folders
    // behind.
    if (textOr(record->uRL()).empty() || !safeName) {
        Log::info(kBadAddress);
        return false;
    }
    const std::string tempPath = textOr(record->tempPath());
    // A second request for the same temp path is refused with an alert, because two transfers
    // would write one partial file.
    for (const Entry& entry : downLoadingList_) {
        if (textOr(entry.flidModel->tempPath()) == tempPath) {
            auto alert = platform::View::make<platform::AlertView>(
                kAlertTitle, name + kAlreadyQueuedSuffix, std::weak_ptr<platform::AlertViewDelegate>(),
                std::optional<std::string>(kAlertButton));
            alert->show();
            return false;
        }
    }
    // The follower keeps the last figures, so followProgress can replay them to a block attached
    // later.
    auto follower = std::make_shared<ProgressFollower>();
    follower->block = std::move(progress);
    getFileWith(record, [follower](std::uint64_t chunk, std::uint64_t fileBytes,
                                   std::optional<std::uint64_t> expected) {
        // An unknown expected length is reported as total 0.
        follower->last = Value::dictionary(
            {{kByte, Value(chunk)}, {kTotalRead, Value(fileBytes)}, {kTotal, Value(expected.value_or(0))}});
        if (follower->block) {
            follower->block(*follower->last);
        }
    });
    // getFileWith pushed this record's entry last, so back() is it.
    downLoadingList_.back().progress = follower;
    return true;
}

bool DownLoadListOperation::followProgress(const Record& record, ProgressInfoBlock progress) {
    Entry* entry = entryOf(record);
    // False when the record is not queued, has no targetPath, or was queued by getFileWith alone
    // with no follower.
    if (entry == nullptr || !entry->progress) {
        return false;
    }
    entry->progress->block = std::move(progress);
    // The new block gets the latest figures at once instead of waiting for the next chunk.
    if (entry->progress->block && entry->progress->last) {
        entry->progress->block(*entry->progress->last);
    }
    return true;
}

// Matches by pointer identity, not by path.
const DownLoadListOperation::Entry* DownLoadListOperation::queuedEntry(const Record& record) const {
    for (const Entry& entry : downLoadingList_) {
        if (entry.flidModel == record) {
            return &entry;
        }
    }
    return nullptr;
}

const DownLoadListOperation::Failure* DownLoadListOperation::failureOf(const Record& record) const {
    for (const Failure& failure : failures_) {
        // Failures whose record has expired never match, and a null record finds nothing.
        if (record && failure.record.lock() == record) {
            return &failure;
        }
    }
    return nullptr;
}

void DownLoadListOperation::getFileWith(const Record& record, DownLoadOperation::ProgressBlock progress) {
    auto operation = std::make_shared<DownLoadOperation>();
    // Tokens only grow, so each entry keeps its own identity even when the same record is
    // cancelled and queued again.
    const std::uint64_t token = nextToken_++;
    // Queuing a record again clears its earlier failure.
    forgetFailure(record);
    downLoadingList_.push_back({record, operation, token, nullptr});
    std::weak_ptr<AppListDATAS> weakRecord = record;
    operation->downloadWithUrl(
        textOr(record->uRL()),
        [weakRecord] {
            // The temp path is read when the operation asks for it. A record that has expired
            // gives "".
            auto shown = weakRecord.lock();
            return shown ? textOr(shown->tempPath()) : std::string();
        },
        // No log line per chunk: a large package would flood the log.
        [progress = std::move(progress)](std::uint64_t chunk, std::uint64_t fileBytes,
                                         std::optional<std::uint64_t> expected) {
            if (progress) {
                progress(chunk, fileBytes, expected);
            }
        },
        platform::bindWeak(this,
                           [token, record](DownLoadListOperation& self, platform::DownloadTransfer&) {
                               self.transferSucceeded(token, record);
                           }),
        platform::bindWeak(this, [token, record](DownLoadListOperation& self, platform::DownloadTransfer*,
                                                 const platform::DownloadError& error) {
            self.transferFailed(token, record, error.message);
        }));
    // What an earlier transfer of this partial file kept of its server's word.
    const fs::path info = withSuffix(textOr(record->tempPath()), kPlistSuffix);
    // A missing or unreadable info file gives an empty dictionary. All four settings then become
    // nullopt and the transfer starts fresh.
    const Value stored = Files::exists(info)
                             ? platform::PropertyList::readFile(info).value_or(Value::dictionary())
                             : Value::dictionary();
    // Set after the operation is built but before startNext, so they are in place when the
    // transfer starts.
    platform::DownloadTransfer* transfer = operation->requestOperation();
    transfer->setIfRange(stringAt(stored, kValidatorKey));
    transfer->setVersion(stringAt(stored, kVersionKey));
    transfer->setFileLength(lengthFrom(stringAt(stored, kLengthKey)));
    transfer->setPublishedSha256(stringAt(stored, kSha256Key));
    transfer->setReplyHandler(platform::bindWeak(
        this, [token, record](DownLoadListOperation& self, const platform::DownloadReply&) {
            self.transferReplied(token, record);
        }));
    startNext();
}

void DownLoadListOperation::startNext() {
    using State = platform::DownloadTransfer::State;
    for (const Entry& entry : downLoadingList_) {
        // While any entry is Running or Paused, nothing else starts, so a paused transfer holds
        // the slot.
        const State state = entry.HTTPRequest->requestOperation()->state();
        if (state == State::Running || state == State::Paused) {
            return;  // the slot is taken
        }
    }
    for (const Entry& entry : downLoadingList_) {
        platform::DownloadTransfer* transfer = entry.HTTPRequest->requestOperation();
        // The first Idle entry that is not paused starts, in queue order.
        if (transfer->state() == State::Idle && !entry.HTTPRequest->isPaused()) {
            transfer->start();
            return;
        }
    }
}

DownLoadListOperation::Entry* DownLoadListOperation::entryOf(const Record& record) {
    for (Entry& entry : downLoadingList_) {
        // Records without a targetPath never match, so pause, continue, cancel and followProgress
        // ignore them.
        if (entry.flidModel == record && entry.flidModel->targetPath()) {
            return &entry;
        }
    }
    return nullptr;
}

void DownLoadListOperation::pauseOneRequest(const Record& record) {
    if (Entry* entry = entryOf(record)) {
        // The entry stays queued and, while Paused, keeps others from starting.
        entry->HTTPRequest->pauseRequet();
    }
}

void DownLoadListOperation::continueRequest(const Record& record) {
    if (Entry* entry = entryOf(record)) {
        entry->HTTPRequest->continueRequest();
        // The resumed entry may be Idle again, so startNext gets a chance to start it or the next
        // one.
        startNext();
    }
}

void DownLoadListOperation::canelOneRequest(const Record& record) {
    // A cancelled record has not failed, whether its transfer runs or had failed before.
    forgetFailure(record);
    if (Entry* entry = entryOf(record)) {
        entry->HTTPRequest->cancelRequest();
        // The entry leaves the list, which frees the slot for startNext.
        removeEntry(entry->token);
        startNext();
    }
}

void DownLoadListOperation::removeRemoteOperFromListByModle(const Record& record) {
    canelOneRequest(record);
}

void DownLoadListOperation::removeEntry(std::uint64_t token) {
    std::erase_if(downLoadingList_, [token](const Entry& entry) { return entry.token == token; });
}

void DownLoadListOperation::rememberFailure(std::uint64_t token) {
    // Must run before removeEntry, because it finds the record through the entry.
    const auto entry = std::ranges::find(downLoadingList_, token, &Entry::token);
    if (entry == downLoadingList_.end()) {
        return;
    }
    // One failure per record: an older one is replaced, together with the last progress figures.
    forgetFailure(entry->flidModel);
    failures_.push_back({entry->flidModel, entry->progress ? entry->progress->last : std::nullopt});
}

void DownLoadListOperation::forgetFailure(const Record& record) {
    std::erase_if(failures_, [&](const Failure& failure) {
        const Record failed = failure.record.lock();
        // Failures whose record has expired are dropped on every call.
        return !failed || failed == record;
    });
}

void DownLoadListOperation::postEnd(const char* name, const Record& record) {
    // userInfo maps the URL to the file name. A record without a URL gives the key "".
    Value userInfo = Value::dictionary({{textOr(record->uRL()), Value(textOr(record->fILENAME()))}});
    platform::AppEnvironment::current().notificationCenter().post(name, record.get(), std::move(userInfo));
}

// ---- End of a transfer

void DownLoadListOperation::transferReplied(std::uint64_t token, const Record& record) {
    for (Entry& entry : downLoadingList_) {
        if (entry.token == token) {
            // With a digest to meet, the transfer works it out as it writes: the package need not
            // be read again before it is filed.
            platform::DownloadTransfer& transfer = *entry.HTTPRequest->requestOperation();
            // Only a transfer with a published digest is asked to hash while it writes.
            transfer.setKeepsSha256(transfer.publishedSha256().has_value());
        }
    }
    // Looks up the transfer by record, not by token, so it uses the first queued entry of that
    // record.
    saveDownloadFile(record);
}

void DownLoadListOperation::transferSucceeded(std::uint64_t token, const Record& record) {
    Log::info("success");
    // The info file is rewritten with the final figures before filing reads it.
    saveDownloadFile(record);
    // The entry stays in the list until filingEnded removes it.
    getFileSuccessFromData(token, record);
    startNext();
}

void DownLoadListOperation::transferFailed(std::uint64_t token, const Record& record,
                                           const std::string& why) {
    Log::info("error = " + why);
    getFileFailedFromModld(token, record);
}

void DownLoadListOperation::getFileFailedFromModld(std::uint64_t token, const Record& record) {
    if (!record) {
        return;
    }
    // Remembered before removal, because rememberFailure needs the entry.
    rememberFailure(token);
    removeEntry(token);
    // A record cancelled and queued again before its old transfer ended is not failed: its new
    // transfer goes on.
    const bool queuedAgain = std::any_of(downLoadingList_.begin(), downLoadingList_.end(),
                                         [&](const Entry& entry) { return entry.flidModel == record; });
    // A transfer that left no partial file (nothing came, or what came could never be completed)
    // leaves no info file either: it would speak of bytes that are not there.
    const std::string temp = textOr(record->tempPath());
    // The info file is kept while its partial file exists, so a later transfer can resume from it.
    if (!queuedAgain && !temp.empty() && !Files::exists(temp)) {
        Files::remove(withSuffix(temp, kPlistSuffix));
    }
    if (!queuedAgain) {
        postEnd(kFailedNotification, record);
    }
    startNext();
}

void DownLoadListOperation::getFileSuccessFromData(std::uint64_t token, const Record& record) {
    if (!record) {
        return;
    }
    // Everything the file work needs, copied on this thread.
    const std::string name = textOr(record->fILENAME());
    // Copied here because the lambda below runs on fileQueue_.
    const fs::path temp = textOr(record->tempPath());
    const fs::path target = textOr(record->targetPath());
    const fs::path info = withSuffix(temp, kPlistSuffix);
    const fs::path package = withSuffix(target, kPackageSuffix);
    const fs::path manifestFile = withSuffix(target, kPlistSuffix);
    const fs::path list = finishPlistPath();
    const std::string base = platform::ServiceSettings::shared().manifestServerBaseUrl;
    // The manifest is built on this thread from the server base URL and the package path, e.g.
    // files/app plus ".ipa".
    const Value manifest = InstallManifest::manifest(InstallManifest::fileUrl(base, package), name);
    const Value row = rowOf(*record);
    std::optional<std::string> sha256;
    std::optional<std::string> written;     // the digest of the bytes as they were written, when known
    std::optional<std::uint64_t> promised;  // the bytes the package has
    for (const Entry& entry : downLoadingList_) {
        if (entry.token == token) {
            const platform::DownloadTransfer& transfer = *entry.HTTPRequest->requestOperation();
            sha256 = transfer.publishedSha256();
            // The written digest is only taken when there is a published one to check it against.
            written = sha256 ? transfer.writtenSha256() : std::nullopt;
            // The length the reply promised; sent chunked, what the transfer wrote.
            promised = transfer.fileLength().value_or(transfer.fileBytes());
        }
    }
    // The stored rows are reached only from fileQueue_ work, so the lambda shares the pointer
    // rather than copying the rows.
    auto rows = storedRows_;
    const platform::RunLoop::Poster back = mainLoop().poster();
    // If the object has expired when filing ends, filingEnded is not called.
    std::weak_ptr<DownLoadListOperation> self = weak_from_this();
    fileQueue_.post([=] {
        Filing filed = Filing::KeptInTemp;
        // No published digest means no check (nullopt). Otherwise the digest kept during writing
        // is used, and failing that the file is hashed now.
        const std::optional<std::string> got = !sha256   ? std::nullopt
                                               : written ? written
                                                         : platform::PublishedDigest::sha256OfFile(temp);
        // The partial file becomes the package, the manifest and the list row follow, and the info
        // file goes last: a kill at any point leaves the info file, so nothing half-filed is listed.
        if (!Files::exists(info)) {
            // Missing info leaves the result KeptInTemp and everything untouched.
            Log::warning("download: no info file for " + name + "; not filed");
        } else if (const std::uint64_t onDisk = Files::size(temp); !promised || onDisk != *promised) {
            // Grown or cut by something else than this transfer: not the package the reply sent.
            Log::warning("download: " + name + " has " + std::to_string(onDisk) + " bytes on disk, not the " +
                         (promised ? std::to_string(*promised) : std::string("?")) +
                         " of its package; not filed");
        } else if (sha256 && !got) {
            // Nothing is removed. The partial file and info stay for another try.
            Log::warning("download: " + name + " cannot be read to check its SHA-256; not filed");
        } else if (sha256 && got != sha256) {
            // Not the package the server published (changed on the way, or a mix): not kept.
            Log::warning("download: " + name + " does not have the published SHA-256; its files are removed");
            // Both files go, and the result Removed is reported as a failure without the
            // KeptInTemp warning.
            Files::remove(temp);
            Files::remove(info);
            filed = Filing::Removed;
        } else if (Files::move(temp, package)) {
            // A failed manifest write moves the package back, so the partial file and its info
            // file again match.
            if (!platform::PropertyList::writeFile(manifestFile, manifest)) {
                Files::move(package, temp);
            } else {
                // A package filed again takes its own row's place: one row a file.
                const Value::Array before = rows->rows;
                rows->replace(row);
                // On a failed list write, rows, manifest and package are all rolled back, leaving
                // the disk as it was before filing.
                if (!rows->write(list)) {
                    rows->rows = before;
                    Files::remove(manifestFile);
                    Files::move(package, temp);
                } else {
                    // Filed is set before the info file is removed. If removal fails,
                    // tidyInterruptedFiling drops it at the next start, since the name is then
                    // listed.
                    filed = Filing::Filed;
                    if (Files::remove(info)) {
                        Log::info(kTempCleared + name);
                    }
                }
            }
        }
        // The result goes back to the main loop, where the entry list and finishedlist_ are
        // changed.
        back.post([self, token, record, filed] {
            if (auto queue = self.lock()) {
                queue->filingEnded(token, record, filed);
            }
        });
    });
}

void DownLoadListOperation::filingEnded(std::uint64_t token, const Record& record, Filing filed) {
    if (filed != Filing::Filed) {
        // Every result other than Filed counts as a failure, including Removed.
        rememberFailure(token);
    }
    removeEntry(token);
    if (filed == Filing::Filed) {
        // The record of the same file, filed before, gives way to this one.
        const std::optional<std::string> target = record->targetPath();
        // The match is on targetPath, so refiling one file keeps a single record in its old place.
        putInPlaceOfSame(*finishedlist_, record,
                         [&](const Record& done) { return done->targetPath() == target; });
        postEnd(kSuccNotification, record);
    } else {
        // Removed was already logged on the file queue.
        if (filed == Filing::KeptInTemp) {
            Log::warning("download: " + textOr(record->fILENAME()) +
                         " could not be filed; its files stay in Temp");
        }
        postEnd(kFailedNotification, record);
    }
    startNext();
}

void DownLoadListOperation::waitForFileWork() {
    // Blocks the caller until every task posted to fileQueue_ so far has run.
    fileQueue_.waitUntilIdle();
}

// ---- Storage

Value DownLoadListOperation::rowOf(const AppListDATAS& record) const {
    // Only present fields are set. "filepath" is the targetPath without ".ipa", the form
    // loadFinishedfiles expects.
    Value row = Value::dictionary();
    if (auto name = record.fILENAME()) {
        row.set(kFileNameKey, *name);
    }
    if (auto time = record.time()) {
        row.set(kTimeKey, *time);
    }
    if (auto size = record.sIZE()) {
        row.set(kSizeKey, *size);
    }
    if (auto target = record.targetPath()) {
        row.set(kFilepathKey, *target);
    }
    return row;
}

bool DownLoadListOperation::saveDownloadFile(const Record& record) {
    Value info = Value::dictionary();
    // basepath_ and targetSubPath_ are always stored. Absent record fields are left out.
    const std::pair<const char*, std::optional<std::string>> fields[] = {
        {kFileNameKey, record->fILENAME()},
        {kUrlKey, record->uRL()},
        {kTimeKey, record->time()},
        {kBasepathKey, basepath_},
        {kTarpathKey, targetSubPath_},
        {kSizeKey, record->sIZE()},
        {kReceivedSizeKey, record->fileReceivedSize()},
    };
    for (const auto& [key, value] : fields) {
        if (value) {
            info.set(key, *value);
        }
    }
    // The server's word comes from the record's first entry. A record that is not queued saves
    // only its own fields.
    for (const Entry& entry : downLoadingList_) {
        if (entry.flidModel == record) {
            const platform::DownloadTransfer& transfer = *entry.HTTPRequest->requestOperation();
            if (const auto& validator = transfer.ifRange()) {
                info.set(kValidatorKey, *validator);
            }
            if (const auto& version = transfer.version()) {
                info.set(kVersionKey, *version);
            }
            if (const auto& length = transfer.fileLength()) {
                info.set(kLengthKey, std::to_string(*length));
            }
            if (const auto& sha256 = transfer.publishedSha256()) {
                info.set(kSha256Key, *sha256);
            }
            break;
        }
    }
    const std::string tempPath = textOr(record->tempPath());
    // The info file sits beside the partial file as its path plus ".plist". With no temp path
    // nothing is written and false is returned.
    const bool written =
        !tempPath.empty() && platform::PropertyList::writeFile(tempPath + kPlistSuffix, info);
    Log::info(written ? kInfoSaved : kInfoNotSaved);
    return written;
}

DownLoadListOperation::Record DownLoadListOperation::getTempfile(const fs::path& infoPath) {
    const Value info = platform::PropertyList::readFile(infoPath).value_or(Value::dictionary());
    const std::optional<std::string> name = stringAt(info, kFileNameKey);
    // A record needs a safe name: every path below is built from it.
    if (!name || !isSafeFileName(*name)) {
        Log::warning("download: an info file without a usable name is skipped: " +
                     infoPath.filename().string());
        return nullptr;
    }
    // Folder names are taken over only when they are plain names.
    if (auto base = stringAt(info, kBasepathKey); base && Files::isPlainFileName(*base)) {
        // These change the object's own folder names, which later paths and saveDownloadFile use.
        basepath_ = *base;
    }
    if (auto sub = stringAt(info, kTarpathKey); sub && Files::isPlainFileName(*sub)) {
        targetSubPath_ = *sub;
    }
    auto record = std::make_shared<AppListDATAS>();
    record->setFILENAME(*name);
    record->setFileType(extensionOf(*name));
    record->setURL(stringAt(info, kUrlKey));
    record->setSIZE(stringAt(info, kSizeKey));
    record->setFileReceivedSize(stringAt(info, kReceivedSizeKey));
    record->setTargetPath(
        (CommonHelper::getTargetPathWithBasepath(basepath_, targetSubPath_) / *name).string());
    record->setTempPath((CommonHelper::getTempFolderPathWithBasepath(basepath_) / *name).string());
    record->setTime(stringAt(info, kTimeKey));
    record->setIsDownloading(false);
    record->setWillDownloading(false);
    record->setIsFirstReceived(true);
    record->setError(false);
    // Replaces the received size read at 891 with the figure cacheFileWithPath gives for the
    // partial file.
    record->setFileReceivedSize(std::to_string(DownLoadOperation::cacheFileWithPath(*record->tempPath())));
    return record;
}

DownLoadListOperation::RecordList DownLoadListOperation::getTempFiles() {
    RecordList records;
    const fs::path folder = CommonHelper::getTempFolderPathWithBasepath(basepath_);
    const auto names = Files::contentsOfDirectory(folder);
    // An unlistable Temp folder gives an empty list and a log line.
    if (!names) {
        Log::info("download: cannot list " + folder.string());
        return records;
    }
    for (const std::string& entry : *names) {
        // Only ".plist" info files are read. Leftover atomic-write temporaries are skipped.
        if (extensionOf(entry) == std::optional<std::string>(kPlistExtension) &&
            !Files::isTemporaryName(entry)) {
            if (auto record = getTempfile(folder / entry)) {
                records.push_back(std::move(record));
            }
        }
    }
    return records;
}

void DownLoadListOperation::loadTempfiles() {
    tidyInterruptedFiling(getTempFiles());
}

void DownLoadListOperation::tidyInterruptedFiling(const RecordList& temps) {
    for (const Record& temp : temps) {
        const std::string name = textOr(temp->fILENAME());
        const fs::path tempFile = textOr(temp->tempPath());
        const fs::path info = withSuffix(tempFile, kPlistSuffix);
        // Matched by file name only, against finished records loaded just before.
        const bool listed = std::any_of(finishedlist_->begin(), finishedlist_->end(),
                                        [&](const Record& done) { return textOr(done->fILENAME()) == name; });
        if (listed) {
            // A listed name means filing ended after its row was written. The leftover info file
            // is all that remains to clear.
            Files::remove(info);
            continue;
        }
        const fs::path package = withSuffix(textOr(temp->targetPath()), kPackageSuffix);
        // Filing was cut after the move. Moving the package back makes the partial file match its
        // info file again.
        if (!Files::exists(tempFile) && Files::exists(package)) {
            Files::move(package, tempFile);
        }
    }
}

void DownLoadListOperation::loadFinishedfiles() {
    const fs::path path = finishPlistPath();
    // No list file means no finished records, with no log line.
    if (!Files::exists(path)) {
        return;
    }
    Log::info("---" + path.string());
    const auto stored = platform::PropertyList::readFile(path);
    const Value::Array* rows = stored ? stored->asArray() : nullptr;
    if (rows == nullptr) {
        Log::warning("download: the finished list cannot be read");
        return;
    }
    const fs::path folder = CommonHelper::getDocumentPath() / basepath_ / kTargetSubPath;
    for (const Value& row : *rows) {
        const auto name = stringAt(row, kFileNameKey);
        auto filepath = stringAt(row, kFilepathKey);
        // Rows that hold the package path are cut back to the target: ".../files/app.ipa" becomes
        // ".../files/app".
        if (filepath && endsWith(*filepath, kPackageSuffix)) {
            filepath->resize(filepath->size() - std::string_view(kPackageSuffix).size());
        }
        // The row's folder must equal Documents/<basepath_>/files exactly. Rows pointing anywhere
        // else are skipped.
        const bool usable = name && isSafeFileName(*name) && filepath &&
                            fs::path(*filepath).parent_path() == folder &&
                            isSafeFileName(fs::path(*filepath).filename().string());
        if (!usable) {
            Log::warning("download: a finished row without a usable name or path is skipped");
            continue;
        }
        auto record = std::make_shared<AppListDATAS>();
        record->setFILENAME(*name);
        record->setFileType(extensionOf(*name));
        record->setSIZE(stringAt(row, kSizeKey));
        record->setTargetPath(*filepath);
        record->setTime(stringAt(row, kTimeKey));
        finishedlist_->push_back(record);
        // Stored rows are rebuilt from kept records, so skipped rows vanish from the file at its
        // next write.
        storedRows_->rows.push_back(rowOf(*record));
    }
}

bool DownLoadListOperation::insertApp(const Record& record) {
    if (!record) {
        return false;
    }
    const std::string name = textOr(record->fILENAME());
    for (const Record& finished : *finishedlist_) {
        // Matched by file name, but the link is built from the given record's target and manifest.
        if (textOr(finished->fILENAME()) != name) {
            continue;
        }
        const std::string target = textOr(record->targetPath());
        const fs::path manifest = target + kPlistSuffix;
        const std::string base = platform::ServiceSettings::shared().manifestServerBaseUrl;
        // There is no install without a target path, a server base and a manifest on disk.
        if (target.empty() || base.empty() || !Files::exists(manifest)) {
            return false;
        }
        const std::string link = InstallManifest::installLink(base, manifest);
        auto& application = platform::Application::shared();
        // The first match only: one install per tap.
        return application.canOpenURL(link) && application.openURL(link);
    }
    return false;
}

bool DownLoadListOperation::removeFinishedFile(const Record& record) {
    // Matches by pointer identity. The in-memory list changes at once, and the file work follows
    // on fileQueue_.
    auto found = std::find(finishedlist_->begin(), finishedlist_->end(), record);
    if (found == finishedlist_->end()) {
        return false;
    }
    finishedlist_->erase(found);
    const std::string filepath = textOr(record->targetPath());
    const std::string name = textOr(record->fILENAME());
    const fs::path list = finishPlistPath();
    auto rows = storedRows_;
    fileQueue_.post([rows, filepath, name, list] {
        auto row = std::find_if(rows->rows.begin(), rows->rows.end(), [&](const Value& stored) {
            // A row is removed only when both its path and its name match. Otherwise nothing on
            // disk changes.
            return stringAt(stored, kFilepathKey) == filepath && stringAt(stored, kFileNameKey) == name;
        });
        if (row == rows->rows.end()) {
            return;
        }
        rows->rows.erase(row);
        if (!rows->write(list)) {
            Log::warning("download: the finished list could not be written");
        }
        // The package and manifest are kept while another row still names the same path.
        if (!filepath.empty() && !rows->names(filepath)) {
            Files::remove(filepath + kPackageSuffix);
            Files::remove(filepath + kPlistSuffix);
        }
    });
    return true;
}

}  // namespace marlevo
