#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace marlevo {

class FileModel;

// Path, size, date and disk-space helpers of the download service. "Documents" is the app home's
// Documents folder. The folder helpers make what is missing (parents too) and return the path
// whether or not that worked.
class CommonHelper {
public:
    CommonHelper() = delete;

    static constexpr char kDateFormat[] = "MM-dd HH:mm:ss";
    static constexpr char kTempFolder[] = "Temp";

    static std::filesystem::path getDocumentPath();
    // Documents/base/sub.
    static std::filesystem::path getTargetPathWithBasepath(std::string_view basepath,
                                                           std::string_view subpath);
    static std::vector<std::filesystem::path> getTargetFloderPathWithBasepath(
        std::string_view basepath, const std::vector<std::string>& subpaths);
    // Documents/base/Temp.
    static std::filesystem::path getTempFolderPathWithBasepath(std::string_view basepath);
    // One record per entry of the folders, in order, up to the first folder that cannot be
    // listed: its targetPath and its size as getFileSizeString gives it.
    static std::vector<std::shared_ptr<FileModel>> getAllFinishFilesListWithPatharr(
        const std::vector<std::filesystem::path>& folders);
    static bool isExistFile(const std::filesystem::path& path);

    // "1.00M", "1.50K", "100.00B" from a byte count written in decimal (read in single precision).
    static std::string getFileSizeString(std::string_view size);
    // The reverse: "1.5M" gives 1572864, "2K" 2048, "10B" 10, "77" 77.
    static float getFileSizeNumber(std::string_view size);
    static float getProgress(float totalSize, float currentSize);

    // "MM-dd HH:mm:ss" in the local time zone.
    static std::optional<platform::Date> makeDate(std::string_view text);
    static std::string dateToString(platform::Date date);

    // Of the file system that holds Documents; 0 (and a log line) when it cannot be asked.
    static std::uint64_t getFreeDiskspace();
    static std::uint64_t getTotalDiskspace();
    // "%.2f GB 可用/总共 %.2f GB"; nothing when the file system cannot be asked.
    static std::optional<std::string> getDiskSpaceInfo();
};

}  // namespace marlevo
