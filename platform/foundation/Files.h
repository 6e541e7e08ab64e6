#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The file manager. Failures are results (false, std::nullopt, 0) with a log line, never
// exceptions.
class Files {
public:
    // Writes a temporary file in the same folder, flushes it to disk and renames it over the
    // target, so the target is either the old file or the whole new one.
    static bool writeAtomically(const std::filesystem::path& path, std::string_view bytes);

    // For tests: the points between the steps of an atomic write where it can be made to fail, as a
    // kill or a full disk would end it there.
    enum class WriteStep { TemporaryCreated, TemporaryWritten };
    // Asked at each step with the target's path (on the writing thread); true fails the write
    // there. Empty (the default): no fault.
    using WriteFault = std::function<bool(WriteStep step, const std::filesystem::path& target)>;
    static void setWriteFaultForTesting(WriteFault fault);
    static std::optional<std::string> read(const std::filesystem::path& path);

    // Creates the folder and any missing parents; true when it exists afterwards.
    static bool createDirectory(const std::filesystem::path& path);
    static bool exists(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);
    // Size of a regular file; 0 when missing.
    static std::uint64_t size(const std::filesystem::path& path);
    // Removes a file or an empty folder; true when it is gone afterwards.
    static bool remove(const std::filesystem::path& path);
    static bool move(const std::filesystem::path& from, const std::filesystem::path& to);
    // Names in the folder, sorted; std::nullopt when the folder cannot be read.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::filesystem::path& path);

    // Removes what atomic writes interrupted by a kill left behind: the regular files named like
    // their temporary files (".NAME.tmp-" and 16 hex digits) anywhere under the folder. Nothing
    // else is touched and links are not followed. Returns how many were removed.
    static std::size_t removeTemporaryLeftovers(const std::filesystem::path& folder);
    // Whether the name is one an atomic write gives its temporary file.
    static bool isTemporaryName(std::string_view name);

    // A name that stays inside its folder: not empty, not "." or "..", no "/", "\" or NUL,
    // at most 255 bytes.
    static bool isPlainFileName(std::string_view name);
    // folder / name when name is a plain file name; std::nullopt otherwise.
    static std::optional<std::filesystem::path> join(const std::filesystem::path& folder,
                                                     std::string_view name);
};

}  // namespace platform
