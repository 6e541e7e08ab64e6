#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

// The app's small settings store: a dictionary of values kept in a property list under the app
// home. Reads come from memory; synchronize() writes the file atomically when something changed.
// A missing or damaged file reads as empty (the damaged file is left in place until the next write).
class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The current app environment's store.
    static UserDefaults& standard();

    // A null value when the key is absent.
    const Value& objectForKey(std::string_view key) const;
    // Setting a null value removes the key.
    void setObject(std::string key, Value value);
    void removeObject(std::string_view key);

    // Absent keys read NO, 0 and "".
    bool boolForKey(std::string_view key) const;
    void setBool(std::string key, bool value);
    std::int64_t integerForKey(std::string_view key) const;
    void setInteger(std::string key, std::int64_t value);
    std::string stringForKey(std::string_view key) const;
    // The texts of an array under the key; other elements are skipped. Empty when absent.
    std::vector<std::string> stringArrayForKey(std::string_view key) const;
    void setStringArray(std::string key, const std::vector<std::string>& values);

    // Writes the store now when it changed; false when the write failed (the old file stays).
    bool synchronize();

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    Value values_;
    bool dirty_ = false;
};

}  // namespace platform
