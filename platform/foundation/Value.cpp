/*
 * Holds the parts of Value that go beyond a plain variant lookup. The readers try the kinds in a
 * fixed order and fall back to 0, false or "". Dictionary and array lookups that miss return the
 * shared null value, so they never fail. set and append first turn a value of another kind into an
 * empty container. describe renders any value, nested ones included, for logs.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <limits>

#include "platform/foundation/NumberText.h"

namespace platform {

namespace {

// Out-of-range values saturate at the int64 limits instead of being cast, since such a cast is
// undefined. NaN gives 0, and other values truncate toward zero (-2.7 gives -2).
std::int64_t truncateToInteger(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

// Appends recursively into one buffer. Dictionary keys come unquoted and in key order, so {"a":
// [1, "x"]} renders as {a: [1, "x"]}.
void describe(const Value& value, std::string& out) {
    switch (value.kind()) {
        case Value::Kind::Null:
            out += "null";
            break;
        case Value::Kind::Bool:
            out += *value.asBool() ? "true" : "false";
            break;
        case Value::Kind::Integer:
        case Value::Kind::Real:
            out += value.stringValue();
            break;
        case Value::Kind::String:
            out += '"';
            out += *value.asString();
            out += '"';
            break;
        case Value::Kind::Data:
            out += "<data " + std::to_string(value.asData()->size()) + " bytes>";
            break;
        case Value::Kind::Date:
            out += "<date " + NumberText::formatDouble(value.asDate()->secondsSince1970) + ">";
            break;
        case Value::Kind::Array: {
            out += '[';
            bool first = true;
            for (const Value& item : *value.asArray()) {
                // Puts the separator before every item but the first.
                out += first ? "" : ", ";
                first = false;
                describe(item, out);
            }
            out += ']';
            break;
        }
        case Value::Kind::Dictionary: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : *value.asDictionary()) {
                out += first ? "" : ", ";
                first = false;
                out += key;
                out += ": ";
                describe(item, out);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::string_view Value::kindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "bool";
        case Kind::Integer:
            return "integer";
        case Kind::Real:
            return "real";
        case Kind::String:
            return "string";
        case Kind::Data:
            return "data";
        case Kind::Date:
            return "date";
        case Kind::Array:
            return "array";
        case Kind::Dictionary:
            return "dictionary";
    }
    // Reached only when a Kind holds a number outside its enumerators.
    return "unknown";
}

const Value& Value::null() {
    // Built once on first use and shared by every lookup that misses, so the references they
    // return never dangle.
    static const Value kNull;
    return kNull;
}

std::int64_t Value::integerValue() const {
    // Booleans count as 1 and 0. A text is read by its leading number through NumberText; all
    // other kinds give 0.
    if (auto b = asBool()) {
        return *b ? 1 : 0;
    }
    if (auto i = asInteger()) {
        return *i;
    }
    if (auto d = asReal()) {
        return truncateToInteger(*d);
    }
    if (auto s = asString()) {
        return NumberText::leadingInteger(*s);
    }
    return 0;
}

// Follows the same order as integerValue, but keeps the fraction of reals and texts.
double Value::doubleValue() const {
    if (auto b = asBool()) {
        return *b ? 1 : 0;
    }
    if (auto i = asInteger()) {
        return static_cast<double>(*i);
    }
    if (auto d = asReal()) {
        return *d;
    }
    if (auto s = asString()) {
        return NumberText::leadingDouble(*s);
    }
    return 0;
}

// Any non-zero number is true; data, dates, arrays and dictionaries are false.
bool Value::boolValue() const {
    if (auto b = asBool()) {
        return *b;
    }
    if (auto i = asInteger()) {
        return *i != 0;
    }
    if (auto d = asReal()) {
        return *d != 0;
    }
    if (auto s = asString()) {
        return NumberText::leadingBool(*s);
    }
    return false;
}

std::string Value::stringValue() const {
    // Texts are returned as they are. Numbers take the decimal forms that stringValue's
    // declaration documents.
    if (auto s = asString()) {
        return *s;
    }
    if (auto b = asBool()) {
        return *b ? "1" : "0";
    }
    if (auto i = asInteger()) {
        return std::to_string(*i);
    }
    if (auto d = asReal()) {
        return NumberText::formatDouble(*d);
    }
    return {};
}

const Value* Value::find(std::string_view key) const {
    const Dictionary* dictionary = asDictionary();
    if (dictionary == nullptr) {
        return nullptr;
    }
    // A binary search over the sorted entries.
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

const Value& Value::operator[](std::string_view key) const {
    const Value* found = find(key);
    return found ? *found : null();
}

void Value::set(std::string key, Value value) {
    // Replaces a value of any other kind: an integer 5 that gets set("a", 1) becomes {a: 1}, and
    // the 5 is lost.
    if (!isDictionary()) {
        storage_ = Dictionary{};
    }
    // Replaces the value already under the key, if there is one.
    asDictionary()->insert_or_assign(std::move(key), std::move(value));
}

bool Value::erase(std::string_view key) {
    // Returns false both for a non-dictionary and for a missing key, and leaves the value
    // unchanged in either case.
    Dictionary* dictionary = asDictionary();
    if (dictionary == nullptr) {
        return false;
    }
    auto it = dictionary->find(key);
    if (it == dictionary->end()) {
        return false;
    }
    dictionary->erase(it);
    return true;
}

const Value& Value::at(std::size_t index) const {
    const Array* array = asArray();
    // Returns null for a non-array or for an index at or past the end, so at(3) on a two-element
    // array gives null.
    return array && index < array->size() ? (*array)[index] : null();
}

void Value::append(Value value) {
    // A text "x" that gets append(1) becomes [1].
    if (!isArray()) {
        storage_ = Array{};
    }
    asArray()->push_back(std::move(value));
}

std::size_t Value::size() const {
    if (auto array = asArray()) {
        return array->size();
    }
    if (auto dictionary = asDictionary()) {
        return dictionary->size();
    }
    // Texts and data also count as size 0, not as their length.
    return 0;
}

std::string Value::description() const {
    std::string out;
    describe(*this, out);
    return out;
}

}  // namespace platform
