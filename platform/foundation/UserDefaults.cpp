/*
 * Keeps the settings in memory as one Value dictionary, read once from the property-list file when
 * the store is made. Setters change only that dictionary and mark it dirty. synchronize, which the
 * destructor also calls, writes the whole dictionary back only while it is dirty. The typed
 * readers all go through objectForKey and convert with Value's readers, which never fail.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

UserDefaults::UserDefaults(std::filesystem::path file)
    : file_(std::move(file)), values_(Value::Dictionary{}) {
    // A missing file is a normal first run: the store stays an empty dictionary, with no warning.
    if (!Files::exists(file_)) {
        return;
    }
    auto stored = PropertyList::readFile(file_);
    // A file that reads but holds something other than a dictionary counts as damaged, the same as
    // one that cannot be read.
    if (stored && stored->isDictionary()) {
        values_ = std::move(*stored);
    } else {
        Log::warning("user defaults file is damaged and reads as empty: " + file_.string());
    }
}

UserDefaults::~UserDefaults() {
    // The destructor ignores a failed write; call synchronize earlier to learn of one.
    synchronize();
}

UserDefaults& UserDefaults::standard() {
    return AppEnvironment::current().userDefaults();
}

const Value& UserDefaults::objectForKey(std::string_view key) const {
    // Value's const operator[] never inserts: an absent key yields the shared null value.
    return values_[key];
}

void UserDefaults::setObject(std::string key, Value value) {
    if (value.isNull()) {
        removeObject(key);
        return;
    }
    // What the file cannot hold is cleaned here, so one bad value never blocks later writes.
    values_.erase(key);
    const Value entry =
        PropertyList::storable(Value::dictionary({{std::move(key), std::move(value)}}), "user defaults");
    for (const auto& [storedKey, storedValue] : *entry.asDictionary()) {
        values_.set(storedKey, storedValue);
    }
    dirty_ = true;
}

void UserDefaults::removeObject(std::string_view key) {
    // Sets dirty only when a key was really removed, and never clears a dirty flag set earlier.
    dirty_ = values_.erase(key) || dirty_;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).boolValue();
}

void UserDefaults::setBool(std::string key, bool value) {
    setObject(std::move(key), Value(value));
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).integerValue();
}

void UserDefaults::setInteger(std::string key, std::int64_t value) {
    setObject(std::move(key), Value(value));
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    const Value& value = objectForKey(key);
    // A boolean reads as "1" or "0" and the integer 5 as "5"; arrays, data, dates and dictionaries
    // read as "".
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

std::vector<std::string> UserDefaults::stringArrayForKey(std::string_view key) const {
    std::vector<std::string> texts;
    // A non-array under the key, or no key at all, gives an empty list.
    if (const Value::Array* array = objectForKey(key).asArray()) {
        for (const Value& item : *array) {
            if (const std::string* text = item.asString()) {
                texts.push_back(*text);
            }
        }
    }
    return texts;
}

void UserDefaults::setStringArray(std::string key, const std::vector<std::string>& values) {
    Value::Array array(values.begin(), values.end());
    setObject(std::move(key), Value(std::move(array)));
}

bool UserDefaults::synchronize() {
    if (!dirty_) {
        return true;
    }
    if (!PropertyList::writeFile(file_, values_)) {
        // dirty_ stays set after a failed write, so the next synchronize tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace platform
