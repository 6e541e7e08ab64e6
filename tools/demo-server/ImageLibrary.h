#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace marlevo::demo {

// The pictures the server serves, drawn by the server itself from their names: the name's
// first word says what it is ("logo", "banner", "shot", "article", "qr"), the whole name picks
// the colours. Only the names it is given exist. Thread-safe; each picture is drawn once.
class ImageLibrary {
public:
    explicit ImageLibrary(std::set<std::string> names);

    // The PNG bytes, or std::nullopt for a name it does not have.
    std::optional<std::string> png(const std::string& name);

private:
    static std::string draw(const std::string& name);

    std::set<std::string> names_;
    std::mutex mutex_;
    std::map<std::string, std::string> drawn_;
};

}  // namespace marlevo::demo
