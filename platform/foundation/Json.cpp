#include "platform/foundation/Json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"

namespace platform {

namespace {

// Builds Values straight from the parser's events, with no intermediate document, and stops at
// kMaxDepth so hostile nesting cannot exhaust the stack later.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<Value> result;

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override {
        if (u > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return add(Value(static_cast<double>(u)));
        }
        return add(Value(static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return add(Value(d)); }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t& b) override { return add(Value(Value::Bytes(b.begin(), b.end()))); }

    bool start_object(std::size_t) override { return open(Value(Value::Dictionary{})); }
    bool key(string_t& k) override {
        keys_.push_back(std::move(k));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Value::Array{})); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        errorPosition_ = position;
        return false;
    }

    std::size_t errorPosition() const { return errorPosition_; }
    bool tooDeep() const { return tooDeep_; }

private:
    bool open(Value container) {
        if (stack_.size() >= static_cast<std::size_t>(Json::kMaxDepth)) {
            tooDeep_ = true;
            return false;
        }
        stack_.push_back(std::move(container));
        return true;
    }

    bool close() {
        Value done = std::move(stack_.back());
        stack_.pop_back();
        return add(std::move(done));
    }

    bool add(Value value) {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        Value& parent = stack_.back();
        if (auto* dictionary = parent.asDictionary()) {
            // Duplicate keys: the last one wins.
            (*dictionary)[std::move(keys_.back())] = std::move(value);
            keys_.pop_back();
        } else {
            parent.asArray()->push_back(std::move(value));
        }
        return true;
    }

    std::vector<Value> stack_;
    std::vector<std::string> keys_;
    std::size_t errorPosition_ = 0;
    bool tooDeep_ = false;
};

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
    ValueBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                       nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok || !builder.result) {
        if (builder.tooDeep()) {
            Log::warning("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels refused");
        } else {
            Log::warning("not JSON (" + std::to_string(text.size()) + " bytes, error at byte " +
                         std::to_string(builder.errorPosition()) + ")");
        }
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::string Json::serialize(const Value& value) {
    return toJson(value, 0).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
