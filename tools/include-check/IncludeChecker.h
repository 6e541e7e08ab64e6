#pragma once

#include <filesystem>
#include <map>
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

// Two folders that may include each other: a cycle between folders known by name, which the check
// lets pass until it is broken. Past the pair, the two count as one folder: a cycle through them and
// another folder still fails.
struct FolderPair {
    std::string first;
    std::string second;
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
// Across files, the folders (the concrete folders of the layers) must include each other without a
// cycle: an include from one folder into another that reaches back to the first is reported (an
// include against the layers is reported as that alone). The folders of allowed pairs, and of pairs
// joined by a folder they share, count as one folder.
class IncludeChecker {
public:
    explicit IncludeChecker(std::vector<Layer> layers, std::vector<FolderPair> allowedCycles = {});

    // Every violation under root's checked folders, in file and line order.
    std::vector<Violation> check(const std::filesystem::path& root) const;
    // Every violation of a set of files (path relative to the source root, and text): each file's
    // own and the cycles between their folders, in file and line order.
    std::vector<Violation> checkFiles(const std::map<std::string, std::string>& files) const;
    // The violations of one file's text; path is relative to the source root.
    std::vector<Violation> checkText(const std::string& path, std::string_view text) const;

private:
    // The most specific layer holding the file, and the concrete folder it matched.
    const Layer* layerOf(const std::string& path, std::string& matchedFolder) const;

    // The includes that close a cycle between the folders of the files.
    std::vector<Violation> cycles(const std::map<std::string, std::string>& files) const;
    // The name of the group of each folder of an allowed pair.
    std::map<std::string, std::string> cycleGroups() const;

    std::vector<Layer> layers_;
    std::vector<FolderPair> allowedCycles_;
};

}  // namespace marlevo::includecheck
