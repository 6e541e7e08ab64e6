#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/SortedDictionary.h"

namespace platform {

// A point in time, as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

// The one dynamic value: replies, push payloads, property lists, user defaults and records'
// dictionary forms are all Values. Copies are deep (value semantics); share a Value by holding
// it in a std::shared_ptr where identity matters.
//
// Kinds never change behind the caller's back: the integer 1, the real 1.0, the boolean true and
// the text "1" are four different values. The Foundation-like readers (integerValue, doubleValue,
// boolValue, stringValue) convert on request and never fail.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };

    using Array = std::vector<Value>;
    // Sorted by key in byte order, one entry per key; answers as a std::map of them would.
    using Dictionary = SortedDictionary<Value>;
    using Bytes = std::vector<std::uint8_t>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T i)
        : storage_(static_cast<std::int64_t>(i)) {}
    template <typename T>
    requires std::is_floating_point_v<T> Value(T d) : storage_(static_cast<double>(d)) {}
    Value(const char* s) : storage_(std::in_place_type<std::string>, s) {}
    Value(std::string s) : storage_(std::in_place_type<std::string>, std::move(s)) {}
    Value(std::string_view s) : storage_(std::in_place_type<std::string>, s) {}
    Value(Bytes data) : storage_(std::move(data)) {}
    Value(Date date) : storage_(date) {}
    Value(Array array) : storage_(std::move(array)) {}
    Value(Dictionary dictionary) : storage_(std::move(dictionary)) {}

    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<Dictionary::value_type> entries = {}) {
        return Value(Dictionary(entries));
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    static std::string_view kindName(Kind kind);

    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    // A number in the platform's sense: integer, real or boolean.
    bool isNumber() const { return isInteger() || isReal() || isBool(); }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }

    // Strict access: nullptr when the value is of another kind.
    const bool* asBool() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage_); }
    const double* asReal() const { return std::get_if<double>(&storage_); }
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const Bytes* asData() const { return std::get_if<Bytes>(&storage_); }
    const Date* asDate() const { return std::get_if<Date>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    Array* asArray() { return std::get_if<Array>(&storage_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&storage_); }

    // Foundation-like readers. Numbers convert; texts are read by their beginning (NumberText);
    // every other kind reads as 0 / NO / "".
    std::int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const;
    // The text form: a text as it is, an integer in decimal, a real in its shortest decimal form,
    // a boolean as "1" or "0"; "" for every other kind.
    std::string stringValue() const;

    // Makes this value the text, reusing its own storage when it holds a text already.
    void assignString(std::string_view text) {
        if (std::string* string = std::get_if<std::string>(&storage_)) {
            string->assign(text);
        } else {
            storage_.emplace<std::string>(std::string(text));
        }
    }

    // Dictionary access. find() gives nullptr when this is not a dictionary or has no such key.
    const Value* find(std::string_view key) const;
    // The value under the key, or a null value.
    const Value& operator[](std::string_view key) const;
    // Makes this value an empty dictionary first when it is not a dictionary.
    void set(std::string key, Value value);
    bool erase(std::string_view key);

    // Array access. at() gives a null value outside the array.
    const Value& at(std::size_t index) const;
    // Makes this value an empty array first when it is not an array.
    void append(Value value);

    // Elements of an array or entries of a dictionary; 0 for other kinds.
    std::size_t size() const;

    bool operator==(const Value& other) const { return storage_ == other.storage_; }

    // A readable rendering for logs and test failures (texts quoted, data as its length).
    std::string description() const;

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date, Array, Dictionary>
        storage_;
};

}  // namespace platform
