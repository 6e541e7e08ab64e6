#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What the keyed archive's encoder (KeyedArchiveEncoder.cpp) and decoder (KeyedArchiveDecoder.cpp)
// share: the layout's fixed names and the class entries of the collections and dates.

namespace platform::keyedarchivedetail {

inline constexpr std::string_view kArchiver = "NSKeyedArchiver";
inline constexpr std::int64_t kArchiveVersion = 100000;
inline constexpr std::string_view kNullObject = "$null";
inline constexpr std::string_view kRootKey = "root";

// A class entry {"$classname": name, "$classes": [name, its superclasses..., "NSObject"]}.
struct ClassDescription {
    std::string name;
    std::vector<std::string> hierarchy;
};

inline const ClassDescription& arrayClass() {
    static const ClassDescription kClass{"NSArray", {"NSArray", "NSObject"}};
    return kClass;
}

inline const ClassDescription& dictionaryClass() {
    static const ClassDescription kClass{"NSDictionary", {"NSDictionary", "NSObject"}};
    return kClass;
}

inline const ClassDescription& dateClass() {
    static const ClassDescription kClass{"NSDate", {"NSDate", "NSObject"}};
    return kClass;
}

inline bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace platform::keyedarchivedetail
