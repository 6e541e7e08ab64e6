// Json::parse on arbitrary bytes, checked three ways: whatever it accepts must serialize and read
// back the same; the JsonDocument it is built from must answer, element by element, what the Value
// holds (the last of equal keys from member()); and it must agree with an independent strict parser
// (nlohmann's) on what is JSON and on the value, except that nesting beyond Json::kMaxDepth is
// refused here and that a raw NUL byte never ends the text early.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using platform::Value;

// nlohmann's document as a Value, numbers kept as the reader keeps them.
Value fromDocument(const nlohmann::json& document) {
    switch (document.type()) {
        case nlohmann::json::value_t::boolean:
            return Value(document.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value(document.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = document.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(INT64_MAX) ? Value(static_cast<double>(u))
                                                             : Value(static_cast<std::int64_t>(u));
        }
        case nlohmann::json::value_t::number_float:
            return Value(document.get<double>());
        case nlohmann::json::value_t::string:
            return Value(document.get<std::string>());
        case nlohmann::json::value_t::array: {
            Value array = Value::array();
            for (const auto& item : document) {
                array.append(fromDocument(item));
            }
            return array;
        }
        case nlohmann::json::value_t::object: {
            Value object = Value::dictionary();
            for (const auto& [key, item] : document.items()) {
                object.set(key, fromDocument(item));
            }
            return object;
        }
        default:
            return Value();
    }
}

// The document's element answers what the Value built from it holds.
bool sameAsElement(const Value& value, const platform::JsonElement& element) {
    using Kind = platform::JsonElement::Kind;
    switch (element.kind()) {
        case Kind::Missing:
            return false;
        case Kind::Null:
            return value.isNull();
        case Kind::Bool:
            return value.asBool() && *value.asBool() == *element.boolean();
        case Kind::Integer:
            return value.isInteger() && *value.asInteger() == *element.integer() &&
                   *element.real() == static_cast<double>(*element.integer());
        case Kind::Real:
            return value.isReal() && fuzz::sameValue(value, Value(*element.real())) && !element.integer();
        case Kind::Text:
            return value.asString() && *value.asString() == *element.text();
        case Kind::Array: {
            if (!value.isArray() || value.size() != element.size()) {
                return false;
            }
            std::size_t i = 0;
            for (const platform::JsonElement item : element.elements()) {
                if (!sameAsElement(value.at(i++), item)) {
                    return false;
                }
            }
            return i == value.size();
        }
        case Kind::Object: {
            if (!value.isDictionary()) {
                return false;
            }
            std::size_t members = 0;
            for (const auto& [key, item] : element.members()) {
                ++members;
                const Value* held = value.find(key);
                if (held == nullptr || !sameAsElement(*held, element.member(key))) {
                    return false;
                }
            }
            return members == element.size() && members >= value.size();
        }
    }
    return false;
}

bool mayNestTooDeep(std::string_view text) {
    std::size_t open = 0;
    for (char c : text) {
        open += c == '[' || c == '{';
    }
    return open > static_cast<std::size_t>(platform::Json::kMaxDepth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Value> value = platform::Json::parse(text);
    const std::optional<platform::JsonDocument> document = platform::JsonDocument::parse(text);
    fuzz::check(document.has_value() == value.has_value());
    fuzz::check(!value || sameAsElement(*value, document->root()));
    if (value) {
        const std::optional<Value> again = platform::Json::parse(platform::Json::serialize(*value));
        fuzz::check(again.has_value() && fuzz::sameValue(*again, *value));
    }
    if (text.find('\0') != std::string_view::npos) {
        // nlohmann takes a NUL byte for the end of the input; here no JSON text holds one raw.
        fuzz::check(!value.has_value());
    } else if (!mayNestTooDeep(text)) {
        const nlohmann::json independent = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        fuzz::check(value.has_value() == !independent.is_discarded());
        fuzz::check(!value || fuzz::sameValue(*value, fromDocument(independent)));
    }
    return 0;
}
