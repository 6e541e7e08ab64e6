#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// Sets the process's file-creation mask for the life of the object. Tests of who may read the
// app's files run under the usual 022, where a file or folder made with the default permissions
// would be readable by every local user.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of what the path names (links followed); -1 when it cannot be seen.
inline int permissionsOf(const std::filesystem::path& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) {
        return -1;
    }
    return static_cast<int>(facts.st_mode & 07777);
}

// The same as text: "0600", or "missing".
inline std::string permissionsText(const std::filesystem::path& path) {
    const int mode = permissionsOf(path);
    if (mode < 0) {
        return "missing";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

}  // namespace testsupport
