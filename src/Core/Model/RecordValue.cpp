/*
 * Copies, sets and reads one record field, which holds nothing, a double, a view of kept text, or
 * a Value of its own. Copying makes a new copy of an owned Value but copies a kept text only as a
 * view, so the holding record must keep that text in its own block.
 */
#include "src/Core/Model/RecordValue.h"

namespace marlevo {

using platform::Value;

// Delegates to assignment, starting from the default absent state.
RecordValue::RecordValue(const RecordValue& other) {
    *this = other;
}

RecordValue& RecordValue::operator=(const RecordValue& other) {
    if (this == &other) {
        return *this;
    }
    // An owned Value is copied into a new allocation, so the two records never share it.
    if (const Value* owned = other.value()) {
        held_ = std::make_unique<Value>(*owned);
    } else if (const std::string_view* text = other.keptText()) {
        held_ = *text;
    } else if (const double* number = std::get_if<double>(&other.held_)) {
        held_ = *number;
    } else {
        held_ = std::monostate{};
    }
    return *this;
}

void RecordValue::setValue(Value value) {
    // Null counts as absent, so text() then gives none rather than the null's text form.
    if (value.isNull()) {
        clear();
    } else {
        held_ = std::make_unique<Value>(std::move(value));
    }
}

std::optional<std::string> RecordValue::text() const {
    if (const std::string_view* text = keptText()) {
        return std::string(*text);
    }
    if (const Value* owned = value()) {
        return owned->stringValue();
    }
    if (const double* number = std::get_if<double>(&held_)) {
        return Value(*number).stringValue();
    }
    return std::nullopt;
}

Value RecordValue::toValue() const {
    if (const std::string_view* text = keptText()) {
        return Value(*text);
    }
    if (const Value* owned = value()) {
        return *owned;
    }
    if (const double* number = std::get_if<double>(&held_)) {
        return Value(*number);
    }
    return Value();
}

}  // namespace marlevo
