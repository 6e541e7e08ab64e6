/*
 * Resolves the download service's folders under Documents and creates them on the way, turns byte
 * counts into short size texts and back, formats dates with one fixed pattern, and reports disk
 * space. Every folder helper goes through madeFolder, so each call tries to create its folder
 * again and returns the path whatever came of that. Sizes pass through single-precision floats in
 * both directions. Each disk-space method calls diskFigures for itself, so each one makes its own
 * statvfs query and writes its own log line.
 */
#include "src/Core/Download/CommonHelper.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "src/Core/Model/FileModel.h"

namespace marlevo {

namespace {

// kKilo is 1024 and kMega is 1048576. They are the thresholds in getFileSizeString and the unit
// factors in getFileSizeNumber.
constexpr float kKilo = 1024.0F;
constexpr float kMega = 1024.0F * 1024.0F;
// A unit letter counts only before this position.
constexpr std::size_t kUnitSearchLimit = 1000;

// The outcome of createDirectory is dropped, so a returned path does not prove the folder exists.
std::filesystem::path madeFolder(const std::filesystem::path& folder) {
    platform::Files::createDirectory(folder);
    return folder;
}

// snprintf cuts the text at 63 characters plus the terminator. The formats used here stay far
// shorter.
std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The number a text starts with, read in single precision; 0 when it starts with none.
float leadingNumber(std::string_view text) {
    // strtof needs a terminated string and a string_view may not have one, hence the copy. Text
    // with no leading number gives 0.
    const std::string copy(text);
    return std::strtof(copy.c_str(), nullptr);
}

struct DiskFigures {
    std::uint64_t free = 0;
    std::uint64_t total = 0;
};

// Asks about the file system that holds Documents. On failure it logs errno and gives nothing, and
// the public callers turn that into 0 or nullopt.
std::optional<DiskFigures> diskFigures() {
    struct statvfs facts {};
    const std::filesystem::path documents = CommonHelper::getDocumentPath();
    if (::statvfs(documents.c_str(), &facts) != 0) {
        const int error = errno;
        platform::Log::info(
            std::string("Error Obtaining System Memory Info: Domain = NSPOSIXErrorDomain, Code = ") +
            std::to_string(error));
        return std::nullopt;
    }
    // The platform reads these as single-precision numbers: about seven significant digits.
    const auto blockSize = static_cast<double>(facts.f_frsize);
    // f_bavail counts the blocks open to an unprivileged process, not f_bfree. Both counts are
    // multiplied by the fragment size f_frsize.
    const auto total = static_cast<float>(static_cast<double>(facts.f_blocks) * blockSize);
    const auto free = static_cast<float>(static_cast<double>(facts.f_bavail) * blockSize);
    DiskFigures figures{static_cast<std::uint64_t>(free), static_cast<std::uint64_t>(total)};
    // Shifting by 20 gives whole MiB, rounded down: 4294967296 bytes logs as 4096.
    platform::Log::info("Memory Capacity of " + std::to_string(figures.total >> 20) + " MiB with " +
                        std::to_string(figures.free >> 20) + " MiB Free memory available.");
    return figures;
}

}  // namespace

std::filesystem::path CommonHelper::getDocumentPath() {
    return platform::AppEnvironment::current().documents();
}

// With basepath "DownLoad" and subpath "files" this is Documents/DownLoad/files, created along
// with its parents.
std::filesystem::path CommonHelper::getTargetPathWithBasepath(std::string_view basepath,
                                                              std::string_view subpath) {
    return madeFolder(getDocumentPath() / basepath / subpath);
}

std::vector<std::filesystem::path> CommonHelper::getTargetFloderPathWithBasepath(
    std::string_view basepath, const std::vector<std::string>& subpaths) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& subpath : subpaths) {
        paths.push_back(getTargetPathWithBasepath(basepath, subpath));
    }
    return paths;
}

std::filesystem::path CommonHelper::getTempFolderPathWithBasepath(std::string_view basepath) {
    return madeFolder(getDocumentPath() / basepath / kTempFolder);
}

std::vector<std::shared_ptr<FileModel>> CommonHelper::getAllFinishFilesListWithPatharr(
    const std::vector<std::filesystem::path>& folders) {
    std::vector<std::shared_ptr<FileModel>> files;
    for (const auto& folder : folders) {
        const auto names = platform::Files::contentsOfDirectory(folder);
        if (!names) {
            break;
        }
        for (const std::string& name : *names) {
            auto file = std::make_shared<FileModel>();
            file->setTargetPath((folder / name).string());
            // The byte count goes through its decimal text, so a 1536-byte file is listed as
            // "1.50K".
            file->setSIZE(getFileSizeString(std::to_string(platform::Files::size(folder / name))));
            files.push_back(std::move(file));
        }
    }
    return files;
}

bool CommonHelper::isExistFile(const std::filesystem::path& path) {
    return platform::Files::exists(path);
}

// The largest unit whose threshold is reached wins. "2048" is below 1048576 but reaches 1024, so
// it gives "2.00K". "512" gives "512.00B". Text that does not start with a number reads as 0 and
// gives "0.00B".
std::string CommonHelper::getFileSizeString(std::string_view size) {
    const float value = leadingNumber(size);
    if (value >= kMega) {
        return formatted("%1.2fM", value / kKilo / kKilo);
    }
    if (value >= kKilo) {
        return formatted("%1.2fK", value / kKilo);
    }
    return formatted("%1.2fB", value);
}

float CommonHelper::getFileSizeNumber(std::string_view size) {
    // The letters are tried in the order M, K, B, and the first one found anywhere before
    // kUnitSearchLimit decides. "3K" finds no M, finds K at 1, and gives 3 × 1024 = 3072.
    const std::pair<char, float> units[] = {{'M', kMega}, {'K', kKilo}, {'B', 1.0F}};
    for (const auto& [letter, factor] : units) {
        const std::size_t at = size.find(letter);
        if (at != std::string_view::npos && at < kUnitSearchLimit) {
            return leadingNumber(size.substr(0, at)) * factor;
        }
    }
    // With no unit letter the whole text is read as bytes.
    return leadingNumber(size);
}

float CommonHelper::getProgress(float totalSize, float currentSize) {
    // There is no guard on the divisor. Float division by a zero totalSize gives infinity, or NaN
    // when currentSize is 0 too.
    return currentSize / totalSize;
}

std::optional<platform::Date> CommonHelper::makeDate(std::string_view text) {
    auto date = platform::DateFormatter(kDateFormat).parse(text);
    // The parsed date is formatted again only for the log line.
    platform::Log::info("date " + (date ? dateToString(*date) : std::string("(none)")));
    return date;
}

std::string CommonHelper::dateToString(platform::Date date) {
    return platform::DateFormatter(kDateFormat).format(date);
}

std::uint64_t CommonHelper::getFreeDiskspace() {
    const auto figures = diskFigures();
    // A failed query and a truly full disk both give 0.
    return figures ? figures->free : 0;
}

std::uint64_t CommonHelper::getTotalDiskspace() {
    const auto figures = diskFigures();
    return figures ? figures->total : 0;
}

std::optional<std::string> CommonHelper::getDiskSpaceInfo() {
    const auto figures = diskFigures();
    if (!figures) {
        return std::nullopt;
    }
    // Bytes are divided by 1073741824, so 5368709120 free bytes print as "5.00".
    constexpr double kGiga = 1024.0 * 1024.0 * 1024.0;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.2f GB 可用/总共 %.2f GB",
                  static_cast<double>(figures->free) / kGiga, static_cast<double>(figures->total) / kGiga);
    return buffer;
}

}  // namespace marlevo
