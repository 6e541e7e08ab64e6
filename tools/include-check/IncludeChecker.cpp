#include "tools/include-check/IncludeChecker.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace marlevo::includecheck {

namespace fs = std::filesystem;

namespace {

// The folders of a source root that hold project code; others (build folders) are not walked.
constexpr const char* kProjectFolders[] = {"platform", "src", "tools", "tests", "bench"};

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
    if (!startsWith(line, "include")) {
        return false;
    }
    line.remove_prefix(std::string_view("include").size());
    skipBlanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) {
        return false;
    }
    quoted = line.front() == '"';
    const std::size_t close = line.find(quoted ? '"' : '>', 1);
    if (close == std::string_view::npos) {
        return false;
    }
    name = std::string(line.substr(1, close - 1));
    return true;
}

bool isProjectPath(std::string_view name) {
    return std::any_of(std::begin(kProjectFolders), std::end(kProjectFolders),
                       [name](const char* folder) { return startsWith(name, std::string(folder) + "/"); });
}

bool climbsOut(std::string_view name) {
    return name == ".." || startsWith(name, "../") || name.find("/../") != std::string_view::npos;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) {
        out += (out.empty() ? "" : ", ") + entry;
    }
    return out;
}

}  // namespace

std::string Violation::description() const {
    return file + ":" + std::to_string(line) + ": includes \"" + included + "\": " + reason;
}

IncludeChecker::IncludeChecker(std::vector<Layer> layers) : layers_(std::move(layers)) {}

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
    if (!layer) {
        return violations;
    }
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string name;
        bool quoted = false;
        if (!parseInclude(line, name, quoted)) {
            continue;
        }
        if (quoted && climbsOut(name)) {
            violations.push_back({path, number, name,
                                  "a relative include out of the folder; name it from the "
                                  "source root"});
            continue;
        }
        if (!isProjectPath(name) || startsWith(name, ownFolder)) {
            continue;
        }
        const bool allowed = std::any_of(
            layer->mayInclude.begin(), layer->mayInclude.end(), [&name](const std::string& entry) {
                return entry.back() == '/' ? startsWith(name, entry) : name == entry;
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
        if (!fs::is_directory(root / folder, error)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, error)) {
            if (entry.is_regular_file(error) && isSourceFile(entry.path())) {
                files.push_back(entry.path().lexically_relative(root).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Violation> violations;
    for (const std::string& file : files) {
        std::ifstream in(root / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (Violation& violation : checkText(file, text.str())) {
            violations.push_back(std::move(violation));
        }
    }
    return violations;
}

}  // namespace marlevo::includecheck
