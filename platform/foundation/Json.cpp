#include "platform/foundation/Json.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/JsonDocument.h"

namespace platform {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const Value::Bytes& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
    }
    return out;
}

nlohmann::json toJson(const Value& value, int depth) {
    if (depth > Json::kMaxDepth) {
        return nullptr;
    }
    switch (value.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return *value.asBool();
        case Value::Kind::Integer:
            return *value.asInteger();
        case Value::Kind::Real: {
            const double d = *value.asReal();
            return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
        }
        case Value::Kind::String:
            return *value.asString();
        case Value::Kind::Data:
            return base64(*value.asData());
        case Value::Kind::Date:
            return value.asDate()->secondsSince1970;
        case Value::Kind::Array: {
            nlohmann::json array = nlohmann::json::array();
            for (const Value& item : *value.asArray()) {
                array.push_back(toJson(item, depth + 1));
            }
            return array;
        }
        case Value::Kind::Dictionary: {
            nlohmann::json object = nlohmann::json::object();
            for (const auto& [key, item] : *value.asDictionary()) {
                object[key] = toJson(item, depth + 1);
            }
            return object;
        }
    }
    return nullptr;
}

// Makes the Values of a parsed text. An object's members are sorted by key as views first (equal
// keys in text order), and each value is then made once, straight into its place: no value is
// moved by the sorting. The views of every object being made wait in one list, one allocation
// for the whole text.
class JsonValueBuilder {
public:
    Value make(const JsonElement& element) {
        switch (element.kind()) {
            case JsonElement::Kind::Bool:
                return *element.boolean();
            case JsonElement::Kind::Integer:
                return *element.integer();
            case JsonElement::Kind::Real:
                return *element.real();
            case JsonElement::Kind::Text:
                return *element.text();
            case JsonElement::Kind::Array: {
                Value::Array array;
                array.reserve(element.size());
                for (const JsonElement item : element.elements()) {
                    array.push_back(make(item));
                }
                return array;
            }
            case JsonElement::Kind::Object:
                return object(element);
            default:
                return Value();
        }
    }

private:
    // Members this short are sorted in place; longer ones by a stable sort with a buffer.
    static constexpr std::size_t kShortObject = 16;
    static constexpr std::size_t kPendingRoom = 64;

    static bool keyBefore(const JsonElement::Member& a, const JsonElement::Member& b) {
        return a.key < b.key;
    }

    Value object(const JsonElement& element) {
        // Indices, not iterators: the members of nested objects join the list while this one is made.
        const std::size_t first = pending_.size();
        if (pending_.capacity() == 0) {
            pending_.reserve(kPendingRoom);  // a small reply's objects then need one allocation for all
        }
        for (const JsonElement::Member member : element.members()) {
            pending_.push_back(member);
        }
        const std::size_t end = pending_.size();
        const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(first);
        const auto stop = pending_.end();
        if (end - first <= kShortObject) {
            for (auto next = begin; next != stop; ++next) {
                const JsonElement::Member member = *next;
                auto place = next;
                for (; place != begin && member.key < (place - 1)->key; --place) {
                    *place = *(place - 1);
                }
                *place = member;
            }
        } else {
            std::stable_sort(begin, stop, keyBefore);
        }
        Value::Dictionary dictionary;
        dictionary.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) {
            if (i + 1 < end && pending_[i + 1].key == pending_[i].key) {
                continue;  // of two equal keys the last wins
            }
            const JsonElement::Member member = pending_[i];
            dictionary.emplace_hint(dictionary.end(), member.key, make(member.value));
        }
        pending_.resize(first);
        return dictionary;
    }

    std::vector<JsonElement::Member> pending_;
};

}  // namespace

std::optional<Value> Json::parse(std::string_view text) {
    const std::optional<JsonDocument> document = JsonDocument::parse(text);
    if (!document) {
        return std::nullopt;
    }
    return value(document->root());
}

Value Json::value(const JsonElement& element) {
    JsonValueBuilder builder;
    return builder.make(element);
}

std::string Json::serialize(const Value& value) {
    return toJson(value, 0).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
