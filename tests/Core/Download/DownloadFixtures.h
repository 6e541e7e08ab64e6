/*
 * Helpers for the download tests: write bytes to a file, make reproducible byte patterns from a
 * seed, and build a package record from a name and a URL.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "src/Core/Model/AppListDATAS.h"
#include "tests/support/FileBytes.h"

namespace downloadtest {

using testsupport::readFile;
using testsupport::sha256Hex;

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Creates the missing parent folders so that a file can be written into a folder no one has
    // made yet.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that differ at every offset, so that a misplaced byte shows.
inline std::string patternBytes(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t state = seed;
    for (char& c : out) {
        // This is a linear congruential step. Each byte is taken from the top eight bits, because
        // the low bits of such a generator repeat with short periods.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

inline std::shared_ptr<marlevo::AppListDATAS> package(const std::string& name, const std::string& url) {
    auto record = std::make_shared<marlevo::AppListDATAS>();
    record->setFILENAME(name);
    record->setURL(url);
    return record;
}

}  // namespace downloadtest
