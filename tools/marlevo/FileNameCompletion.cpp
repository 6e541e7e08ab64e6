#include "tools/marlevo/FileNameCompletion.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "tools/marlevo/HomePath.h"

namespace marlevo::console {

namespace {

namespace fs = std::filesystem;

constexpr char kQuote = '"';
constexpr char kEscape = '\\';
constexpr const char* kHome = "~";

// The name an argument stands for: unquoted, as it stands; in quotes, with \" and \\ read. Nothing
// when the quote is closed already (the cursor is past the name).
std::optional<std::string> nameOf(std::string_view typed, bool quoted) {
    if (!quoted) {
        return std::string(typed);
    }
    std::string name;
    for (std::size_t i = 1; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == kQuote) {
            return std::nullopt;
        }
        if (c == kEscape && i + 1 < typed.size() && (typed[i + 1] == kQuote || typed[i + 1] == kEscape)) {
            name += typed[++i];
            continue;
        }
        name += c;
    }
    return name;
}

// The name in double quotes, with " and \ escaped; closed or left open.
std::string quotedName(std::string_view name, bool closed) {
    std::string out(1, kQuote);
    for (const char c : name) {
        if (c == kQuote || c == kEscape) {
            out += kEscape;
        }
        out += c;
    }
    if (closed) {
        out += kQuote;
    }
    return out;
}

// Whether the name must be quoted to be read back as it is: a blank in it (the line would still
// hold it, but a name with blanks around it would lose them, and the tab key could not complete
// it again), or a quote at its start.
bool needsQuotes(std::string_view name) {
    return name.find_first_of(" \t") != std::string_view::npos || (!name.empty() && name.front() == kQuote);
}

// The longest start the two texts share, ending at a whole UTF-8 character.
std::size_t commonLength(std::string_view a, std::string_view b) {
    std::size_t length = 0;
    while (length < a.size() && length < b.size() && a[length] == b[length]) {
        ++length;
    }
    // Not inside a character: a byte that continues one (10xxxxxx) does not begin the rest.
    while (length > 0 && length < a.size() && (static_cast<unsigned char>(a[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

}  // namespace

FileNameCompletion::FileNameCompletion(std::string_view typed) : completed_(typed) {
    const bool quoted = !typed.empty() && typed.front() == kQuote;
    const std::optional<std::string> name = nameOf(typed, quoted);
    if (!name) {
        return;
    }
    // "~" alone is the home folder, as "~/".
    if (*name == kHome) {
        completed_ = (quoted ? std::string(1, kQuote) : std::string()) + kHome + "/";
        matched_ = true;
        return;
    }
    const std::size_t slash = name->rfind('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : name->substr(0, slash + 1);
    const std::string start = slash == std::string::npos ? *name : name->substr(slash + 1);
    const fs::path folder = folderPart.empty() ? fs::path(".") : fs::path(HomePath::expanded(folderPart));

    struct Found {
        std::string name;
        bool folder;
    };
    std::vector<Found> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string entryName = entry->path().filename().string();
        // Hidden files only when the name typed starts with a dot, as shells do.
        if (!entryName.starts_with(start) || (entryName.front() == '.' && !start.starts_with('.'))) {
            continue;
        }
        std::error_code kindError;
        found.push_back({entryName, entry->is_directory(kindError)});
    }
    if (found.empty()) {
        return;
    }
    matched_ = true;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });

    std::string common = found.front().name;
    for (const Found& other : found) {
        common.resize(commonLength(common, other.name));
    }
    const bool whole = found.size() == 1;
    const bool folderName = whole && found.front().folder;
    std::string completedName = folderPart + common + (folderName ? "/" : "");
    const bool fileName = whole && !folderName;
    if (quoted || needsQuotes(completedName)) {
        completed_ = quotedName(completedName, fileName) + (fileName ? " " : "");
    } else {
        completed_ = completedName + (fileName ? " " : "");
    }
    if (completed_ == typed && !whole) {
        for (const Found& each : found) {
            candidates_.push_back(each.name + (each.folder ? "/" : ""));
        }
    }
}

}  // namespace marlevo::console
