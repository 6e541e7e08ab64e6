/*
 * Enforces the folder layering of the source tree. check walks the project folders under a root,
 * reads each source file and hands the texts to checkFiles, which runs checkText on each file and
 * then cycles over all of them. checkText finds the file's layer, the most specific folder pattern
 * that holds it, and reports quoted includes that climb out with ".." and project includes outside
 * the file's own folder that the layer's mayInclude list does not allow. cycles builds a graph
 * between folders from the includes that passed and reports each edge whose target leads back to
 * its source.
 */
#include "tools/include-check/IncludeChecker.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace marlevo::includecheck {

namespace fs = std::filesystem;

namespace {

// The folders of a source root that hold project code; others (build folders) are not walked.
constexpr const char* kProjectFolders[] = {"platform", "src", "tools", "tests", "bench"};

// Files with other extensions are never read, so their includes are neither checked nor turned
// into edges.
bool isSourceFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc";
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Whether a folder pattern ("src/UI/*/") holds the path; on a match, folder is the concrete
// folder ("src/UI/Home/").
bool folderHolds(std::string_view pattern, std::string_view path, std::string& folder) {
    folder.clear();
    std::size_t at = 0;
    while (!pattern.empty()) {
        const std::size_t slash = pattern.find('/');
        const std::string_view component = pattern.substr(0, slash);
        const std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view actual = path.substr(at, end - at);
        if (component != "*" && component != actual) {
            return false;
        }
        folder.append(actual).append("/");
        at = end + 1;
        pattern.remove_prefix(slash == std::string_view::npos ? pattern.size() : slash + 1);
    }
    return true;
}

// The name of a #include line, with whether it was quoted; nothing when the line is no include.
bool parseInclude(std::string_view line, std::string& name, bool& quoted) {
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    };
    skipBlanks();
    if (line.empty() || line.front() != '#') {
        return false;
    }
    line.remove_prefix(1);
    skipBlanks();
    // After "include" only blanks may come before the quote or bracket, so a line such as
    // "#include_next <x>" is not taken as an include.
    if (!startsWith(line, "include")) {
        return false;
    }
    line.remove_prefix(std::string_view("include").size());
    skipBlanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) {
        return false;
    }
    quoted = line.front() == '"';
    // The search starts after the opening character, and an include with no closing character is
    // not counted.
    const std::size_t close = line.find(quoted ? '"' : '>', 1);
    if (close == std::string_view::npos) {
        return false;
    }
    name = std::string(line.substr(1, close - 1));
    return true;
}

// Only names that start with a project folder and a slash are layered; names like <vector> or
// "openssl/crypto.h" pass unchecked.
bool isProjectPath(std::string_view name) {
    return std::any_of(std::begin(kProjectFolders), std::end(kProjectFolders),
                       [name](const char* folder) { return startsWith(name, std::string(folder) + "/"); });
}

// ".." counts only as a whole component: "../a.h" and "a/../b.h" climb out, while "a..b.h" does
// not.
bool climbsOut(std::string_view name) {
    return name == ".." || startsWith(name, "../") || name.find("/../") != std::string_view::npos;
}

// One #include line of a file.
struct IncludeLine {
    // Line numbers start at 1, as Violation reports them.
    int number = 0;
    std::string name;
    bool quoted = false;
};

std::vector<IncludeLine> includesOf(std::string_view text) {
    std::vector<IncludeLine> includes;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        IncludeLine include{number, {}, false};
        if (parseInclude(line, include.name, include.quoted)) {
            includes.push_back(std::move(include));
        }
    }
    return includes;
}

// The folders from one folder to another along the include edges between folders, both ends
// included; empty when the second is out of reach.
std::vector<std::string> folderPath(const std::map<std::string, std::set<std::string>>& edges,
                                    const std::string& from, const std::string& to) {
    // This is a breadth-first search in which cameFrom records each folder's parent; emplace
    // succeeds only on the first visit, so each folder is queued once and the path found is a
    // shortest one. With edges A->B, B->C and C->A, the call from B to A returns [B, C, A].
    std::map<std::string, std::string> cameFrom{{from, ""}};
    std::deque<std::string> pending{from};
    while (!pending.empty()) {
        const std::string folder = pending.front();
        pending.pop_front();
        if (folder == to) {
            std::vector<std::string> path{to};
            while (path.back() != from) {
                path.push_back(cameFrom[path.back()]);
            }
            std::reverse(path.begin(), path.end());
            return path;
        }
        const auto next = edges.find(folder);
        if (next == edges.end()) {
            continue;
        }
        for (const std::string& target : next->second) {
            if (cameFrom.emplace(target, folder).second) {
                pending.push_back(target);
            }
        }
    }
    return {};
}

// An empty list gives an empty string.
std::string joined(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) {
        out += (out.empty() ? "" : ", ") + entry;
    }
    return out;
}

}  // namespace

// The result reads like "src/Core/Model/A.h:12: includes \"src/UI/X.h\": " followed by the reason.
std::string Violation::description() const {
    return file + ":" + std::to_string(line) + ": includes \"" + included + "\": " + reason;
}

IncludeChecker::IncludeChecker(std::vector<Layer> layers, std::vector<FolderPair> allowedCycles)
    : layers_(std::move(layers)), allowedCycles_(std::move(allowedCycles)) {}

const Layer* IncludeChecker::layerOf(const std::string& path, std::string& matchedFolder) const {
    const Layer* best = nullptr;
    for (const Layer& layer : layers_) {
        std::string folder;
        if (folderHolds(layer.folder, path, folder) && (!best || layer.folder.size() > best->folder.size())) {
            best = &layer;
            matchedFolder = folder;
        }
    }
    return best;
}

std::vector<Violation> IncludeChecker::checkText(const std::string& path, std::string_view text) const {
    std::vector<Violation> violations;
    std::string ownFolder;
    const Layer* layer = layerOf(path, ownFolder);
    // A file that no layer holds is not checked.
    if (!layer) {
        return violations;
    }
    for (const auto& [number, name, quoted] : includesOf(text)) {
        // Only quoted names are tested for climbing out. After such a report the line is skipped,
        // so it yields one violation at most.
        if (quoted && climbsOut(name)) {
            violations.push_back({path, number, name,
                                  "a relative include out of the folder; name it from the "
                                  "source root"});
            continue;
        }
        // Anything under the file's own concrete folder is allowed, subfolders included, as are
        // names outside the project folders.
        if (!isProjectPath(name) || startsWith(name, ownFolder)) {
            continue;
        }
        const bool allowed = std::any_of(
            layer->mayInclude.begin(), layer->mayInclude.end(), [&included = name](const std::string& entry) {
                // An entry ending in a slash allows that whole folder and everything below it; any
                // other entry allows one exact file, such as "platform/ui/AlertView.h".
                return entry.back() == '/' ? startsWith(included, entry) : included == entry;
            });
        if (!allowed) {
            violations.push_back(
                {path, number, name,
                 ownFolder + " may include only its own folder and " + joined(layer->mayInclude)});
        }
    }
    return violations;
}

std::vector<Violation> IncludeChecker::check(const fs::path& root) const {
    std::vector<std::string> files;
    for (const char* folder : kProjectFolders) {
        std::error_code error;
        // is_directory and the iterator's constructor take an error_code, so a missing folder is
        // skipped instead of throwing.
        if (!fs::is_directory(root / folder, error)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, error)) {
            if (entry.is_regular_file(error) && isSourceFile(entry.path())) {
                // Paths are made relative to the root with forward slashes, the form the layer
                // patterns match.
                files.push_back(entry.path().lexically_relative(root).generic_string());
            }
        }
    }
    std::map<std::string, std::string> texts;
    for (const std::string& file : files) {
        // The file is read whole and in binary, so its bytes reach includesOf as stored.
        std::ifstream in(root / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.emplace(file, text.str());
    }
    return checkFiles(texts);
}

std::vector<Violation> IncludeChecker::checkFiles(const std::map<std::string, std::string>& files) const {
    std::vector<Violation> violations;
    for (const auto& [file, text] : files) {
        for (Violation& violation : checkText(file, text)) {
            violations.push_back(std::move(violation));
        }
    }
    for (Violation& violation : cycles(files)) {
        violations.push_back(std::move(violation));
    }
    // The output is grouped by file and in line order within each file, with layer and cycle
    // reports interleaved.
    std::stable_sort(violations.begin(), violations.end(), [](const Violation& a, const Violation& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return violations;
}

std::map<std::string, std::string> IncludeChecker::cycleGroups() const {
    // Folders joined by allowed pairs count as one: the group's name lists them all.
    std::vector<std::set<std::string>> groups;
    for (const FolderPair& pair : allowedCycles_) {
        std::set<std::string> merged{pair.first, pair.second};
        // Each pair absorbs every existing group that shares a folder with it. With the pairs
        // (A,B), (C,D) and (B,C), the third pair merges everything into one group named "A + B + C
        // + D", in set order.
        std::erase_if(groups, [&merged](const std::set<std::string>& group) {
            const bool overlaps =
                std::any_of(group.begin(), group.end(),
                            [&merged](const std::string& folder) { return merged.count(folder) > 0; });
            if (overlaps) {
                merged.insert(group.begin(), group.end());
            }
            return overlaps;
        });
        groups.push_back(std::move(merged));
    }
    std::map<std::string, std::string> names;
    for (const std::set<std::string>& group : groups) {
        std::string name;
        for (const std::string& folder : group) {
            name += (name.empty() ? "" : " + ") + folder;
        }
        for (const std::string& folder : group) {
            // Every member folder maps to the group name; folders that are in no pair stay absent,
            // and nodeOf then uses them as they are.
            names[folder] = name;
        }
    }
    return names;
}

std::vector<Violation> IncludeChecker::cycles(const std::map<std::string, std::string>& files) const {
    const std::map<std::string, std::string> groups = cycleGroups();
    const auto nodeOf = [&groups](const std::string& folder) {
        const auto group = groups.find(folder);
        return group == groups.end() ? folder : group->second;
    };
    // The include edges between folders (a group of allowed ones is one), each with the first
    // include that makes it. An include against the layers is reported on its own and makes no
    // edge: the cycles are those the layers let through.
    std::map<std::pair<std::string, std::string>, Violation> firstIncludes;
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [file, text] : files) {
        std::string fromFolder;
        if (!layerOf(file, fromFolder)) {
            continue;
        }
        const std::string from = nodeOf(fromFolder);
        // Lines that checkText already reports are found again here so that they make no edge.
        std::set<int> wrongLines;
        for (const Violation& violation : checkText(file, text)) {
            wrongLines.insert(violation.line);
        }
        for (const auto& [number, name, quoted] : includesOf(text)) {
            std::string toFolder;
            // The target must be a project path held by some layer; its node is the concrete
            // folder of that layer, so "src/Core/Net/Api.h" maps to "src/Core/Net/".
            if (wrongLines.count(number) > 0 || !isProjectPath(name) || !layerOf(name, toFolder)) {
                continue;
            }
            const std::string to = nodeOf(toFolder);
            // An include within one node, whether the same folder or the same allowed group, makes
            // no edge, so the folders of an allowed pair never form a cycle among themselves.
            if (to == from) {
                continue;
            }
            edges[from].insert(to);
            // emplace keeps the first include seen for each edge: files come in path order and
            // lines in order, so it is the earliest line of the first such file. The reason stays
            // empty until a cycle is found.
            firstIncludes.emplace(std::pair(from, to), Violation{file, number, name, {}});
        }
    }
    // An edge closes a cycle when its target reaches its source back.
    std::vector<Violation> violations;
    // Each edge is tested on its own, so every edge of a cycle is reported. With A->B and B->A,
    // both edges get a report, the first reading "a cycle between folders: A -> B -> A".
    for (auto& [edge, include] : firstIncludes) {
        const std::vector<std::string> back = folderPath(edges, edge.second, edge.first);
        if (back.empty()) {
            continue;
        }
        include.reason = "a cycle between folders: " + edge.first;
        for (const std::string& folder : back) {
            include.reason += " -> " + folder;
        }
        violations.push_back(std::move(include));
    }
    return violations;
}

}  // namespace marlevo::includecheck
