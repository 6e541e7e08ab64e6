#include "platform/foundation/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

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

}  // namespace

std::optional<Value> Json::parse(std::string_view text) {
    const std::optional<JsonDocument> document = JsonDocument::parse(text);
    if (!document) {
        return std::nullopt;
    }
    return value(document->root());
}

Value Json::value(const JsonElement& element) {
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
                array.push_back(value(item));
            }
            return array;
        }
        case JsonElement::Kind::Object: {
            // Replies list their keys in any order: the members are taken as they come, into one
            // reservation, and sorted once; of two equal keys the last wins.
            Value::Dictionary::Entries members;
            members.reserve(element.size());
            for (const auto& [key, item] : element.members()) {
                members.emplace_back(std::string(key), value(item));
            }
            return Value::Dictionary::withLastOfEqualKeys(std::move(members));
        }
        default:
            return Value();
    }
}

std::string Json::serialize(const Value& value) {
    return toJson(value, 0).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
