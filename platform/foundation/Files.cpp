/*
 * Wraps POSIX calls and std::filesystem for the app's file operations, turning errors into false,
 * nullopt or 0 with a log line. writeAtomically creates a hidden, randomly named temporary next to
 * the target, writes and fsyncs it, renames it over the target, then fsyncs the folder; a hook set
 * by tests, guarded by a mutex, can fail it between steps. The temporary name format is shared
 * with isTemporaryName, which removeTemporaryLeftovers uses to find and unlink what interrupted
 * writes left. isPlainFileName and join keep names given by callers inside their folder.
 */
#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/foundation/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

void logFailure(std::string_view what, const fs::path& path, int error) {
    Log::error(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixDigits = 16;

std::string temporaryName(const fs::path& target) {
    // One generator per thread, seeded once, so concurrent writers need no lock; O_EXCL in
    // writeAtomically still refuses a name that already exists.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[kTemporarySuffixDigits + 1];
    // Sixteen lowercase hex digits, matching kTemporarySuffixDigits and the check in
    // isTemporaryName: target "a.json" gets ".a.json.tmp-" followed by the digits.
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return "." + target.filename().string() + std::string(kTemporaryMark) + suffix;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A short write leaves the rest in bytes for the next turn, EINTR retries, and any other
        // error stays in errno for the caller.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::mutex atomicWriteFaultMutex;
Files::WriteFault atomicWriteFault;

// False (errno EIO) when the test's fault fails the write at this step.
bool atomicWriteStepPasses(Files::WriteStep step, const fs::path& target) {
    // The hook is copied under the lock and called outside it, so a hook may itself call
    // setWriteFaultForTesting without deadlocking.
    Files::WriteFault fault;
    {
        std::lock_guard lock(atomicWriteFaultMutex);
        fault = atomicWriteFault;
    }
    if (fault && fault(step, target)) {
        // EIO makes an injected failure reach writeAtomically's errno capture and log line like a
        // disk error.
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace

void Files::setWriteFaultForTesting(WriteFault fault) {
    std::lock_guard lock(atomicWriteFaultMutex);
    atomicWriteFault = std::move(fault);
}

bool Files::writeAtomically(const fs::path& path, std::string_view bytes) {
    // A bare file name puts its temporary in the current folder; keeping it beside the target
    // keeps the rename within one file system.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::path temporary = folder / temporaryName(path);
    // The user's alone: the app home holds one user's messages, lists and downloads.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        logFailure("cannot create", temporary, errno);
        return false;
    }
    // Stops at the first failing step with that step's errno. The fsync comes before the rename,
    // so the target is never replaced by bytes not yet on disk.
    bool ok = atomicWriteStepPasses(WriteStep::TemporaryCreated, path) && writeAll(fd, bytes) &&
              ::fsync(fd) == 0 && atomicWriteStepPasses(WriteStep::TemporaryWritten, path);
    // Saved before close, which may overwrite errno; a close failure replaces it only when every
    // step before had succeeded.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // Every failure after the open unlinks the temporary; only a process ending before this point
    // leaves one behind for removeTemporaryLeftovers.
    if (!ok) {
        logFailure("cannot write", path, error);
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened does not fail the write, since the rename has already put the
    // new bytes in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> Files::read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unopenable file gives nullopt without a log line; only an error during the read
    // itself is logged.
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logFailure("cannot read", path, errno);
        return std::nullopt;
    }
    return bytes;
}

bool Files::createDirectory(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return true;
    }
    // Each missing folder is made for the user alone; those already there are left as they are.
    int failure = 0;
    fs::path made;
    // Walks the path one component at a time, so "a/b/c" tries "a", "a/b", then "a/b/c". EEXIST is
    // passed over for parts already present, and the final is_directory check decides the result.
    for (const fs::path& part : path) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            failure = errno;
            break;
        }
    }
    if (fs::is_directory(path, error)) {
        return true;
    }
    // ENOTDIR stands for the case where every mkdir succeeded or hit EEXIST, yet the path is still
    // not a folder, such as a file in its place.
    logFailure("cannot create folder", path, failure != 0 ? failure : ENOTDIR);
    return false;
}

bool Files::exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool Files::isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::uint64_t Files::size(const fs::path& path) {
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    // An error gives 0, so a missing file and an empty one look the same.
    return error ? 0 : bytes;
}

bool Files::remove(const fs::path& path) {
    std::error_code error;
    // fs::remove on a missing path reports no error, so a path already gone counts as removed.
    fs::remove(path, error);
    if (error) {
        logFailure("cannot remove", path, error.value());
        return false;
    }
    return true;
}

bool Files::move(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        logFailure("cannot move " + from.string() + " to", to, error.value());
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> Files::contentsOfDirectory(const fs::path& path) {
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& entry : it) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because the directory iterator gives no defined order; "." and ".." are never listed.
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) {
        return false;
    }
    // The three-byte view keeps NUL among the characters searched for, which a C string literal
    // would end at.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<fs::path> Files::join(const fs::path& folder, std::string_view name) {
    if (!isPlainFileName(name)) {
        Log::warning("refused file name that leaves its folder");
        return std::nullopt;
    }
    return folder / fs::path(std::string(name));
}

bool Files::isTemporaryName(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kTemporarySuffixDigits;
    // "." + at least one character of the target's name + the mark + the digits.
    if (name.size() < 2 + tail || name.front() != '.') {
        return false;
    }
    const std::string_view end = name.substr(name.size() - tail);
    if (!end.starts_with(kTemporaryMark)) {
        return false;
    }
    // Only lowercase hex is accepted, matching the %016llx that temporaryName writes.
    return std::all_of(end.begin() + static_cast<std::ptrdiff_t>(kTemporaryMark.size()), end.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t Files::removeTemporaryLeftovers(const fs::path& folder) {
    std::error_code error;
    // symlink_status keeps a link in the folder's own place from being followed into another tree.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return 0;
    }
    std::vector<fs::path> leftovers;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // increment(error) ends the loop at the first error, so an unreadable part stops the scan, and
    // what was found before it is still removed.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        // is_regular_file follows links, so the is_symlink check is what leaves a link to a
        // regular file alone.
        if (entry.is_regular_file(statusError) && !entry.is_symlink(statusError) &&
            isTemporaryName(entry.path().filename().string())) {
            leftovers.push_back(entry.path());
        }
    }
    if (error) {
        logFailure("cannot look through", folder, error.value());
    }
    std::size_t removed = 0;
    for (const fs::path& path : leftovers) {
        // Removal waits until the scan is over so the iterator never walks entries being deleted;
        // each failure is logged and the rest are still tried.
        if (::unlink(path.c_str()) == 0) {
            ++removed;
        } else {
            logFailure("cannot remove the leftover", path, errno);
        }
    }
    if (removed > 0) {
        Log::info("removed " + std::to_string(removed) + " leftover temporary files of interrupted writes");
    }
    return removed;
}

}  // namespace platform
