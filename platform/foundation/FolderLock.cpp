#include "platform/foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Files.h"

namespace platform {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    if (!Files::createDirectory(folder)) {
        failure_ = "the folder cannot be made";
        return;
    }
    // Not inherited by programs this one starts, so the lock ends with this process. A link in the
    // lock file's place is not followed.
    fd_ = ::open((folder / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        failure_ = std::string("its lock file cannot be opened: ") + std::strerror(errno);
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
        return;
    }
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
        state_ = State::InUse;
    } else {
        failure_ = std::string("its lock file cannot be locked: ") + std::strerror(error);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace platform
