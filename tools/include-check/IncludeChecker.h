#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marlevo::includecheck {

// One layer of the source tree: a folder (relative to the source root, ending in "/"; a "*"
// component stands for any one folder) and what its files may include. A file may always include
// from its own layer's folder; other entries are folders (ending in "/") or single headers.
struct Layer {
    std::string folder;
    std::vector<std::string> mayInclude;
};

// An include that goes where its layer may not reach.
struct Violation {
    std::string file;  // relative to the source root
    int line = 0;
    std::string included;
    std::string reason;

    std::string description() const;
};

// Reads the #include lines of the C++ files under a source root and reports each one that names a
// project file outside what the including file's layer may include. The layer of a file is the
// most specific one whose folder holds it; files of no layer are not checked. Includes of other
// libraries (<memory>, <gtest/gtest.h>) are never checked; a quoted include of a plain name is the
// file's own folder; one that climbs out with ".." is always reported, as it hides where it goes.
class IncludeChecker {
public:
    explicit IncludeChecker(std::vector<Layer> layers);

    // Every violation under root's checked folders, in file and line order.
    std::vector<Violation> check(const std::filesystem::path& root) const;
    // The violations of one file's text; path is relative to the source root.
    std::vector<Violation> checkText(const std::string& path, std::string_view text) const;

private:
    // The most specific layer holding the file, and the concrete folder it matched.
    const Layer* layerOf(const std::string& path, std::string& matchedFolder) const;

    std::vector<Layer> layers_;
};

}  // namespace marlevo::includecheck
