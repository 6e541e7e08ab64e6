#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A folder held by one process at a time, as a program holds its profile: an exclusive advisory
// lock (flock) on a file in the folder, open for as long as this object lives. The system lets the
// lock go when the file is closed, however the process ends (a kill -9 included), so no stale lock
// ever keeps the next holder out; the file itself stays, empty, and is opened again by the next.
// The lock is asked for once, without waiting. Another process's lock, or another FolderLock on
// the same folder in this process, makes it InUse.
class FolderLock {
public:
    enum class State {
        Held,
        InUse,
        // The folder or its lock file could not be made or locked; failure() says why.
        Failed,
    };

    // The name of the lock file in the folder.
    static constexpr const char* kFileName = ".lock";

    // Makes the folder (for the user alone) when it is missing, then tries the lock.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string failure_;
};

}  // namespace platform
