#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/Value.h"

namespace marlevo {

// What one field of a record holds: nothing, a number, a text kept in the record's own text
// block, or a value of its own (a text set later, an array, or a reply value of another kind).
// Most fields of a list reply are texts, so most fields cost one view and no allocation.
class RecordValue {
public:
    RecordValue() = default;
    // A value of its own is copied; a kept text is copied as a view, and the record holding the
    // copy keeps the text again in its own block.
    RecordValue(const RecordValue& other);
    RecordValue& operator=(const RecordValue& other);
    RecordValue(RecordValue&&) noexcept = default;
    RecordValue& operator=(RecordValue&&) noexcept = default;
    ~RecordValue() = default;

    bool isAbsent() const { return std::holds_alternative<std::monostate>(held_); }
    void clear() { held_ = std::monostate{}; }

    void setNumber(double number) { held_ = number; }
    // 0 unless the field holds a number.
    double number() const {
        const double* number = std::get_if<double>(&held_);
        return number ? *number : 0;
    }

    // A view of text the holding record keeps alive.
    void setKeptText(std::string_view text) { held_ = text; }
    const std::string_view* keptText() const { return std::get_if<std::string_view>(&held_); }

    // A null value leaves the field absent.
    void setValue(platform::Value value);
    const platform::Value* value() const {
        const auto* owned = std::get_if<std::unique_ptr<platform::Value>>(&held_);
        return owned ? owned->get() : nullptr;
    }

    // The field read as text: absent gives none, a value of another kind its text form.
    std::optional<std::string> text() const;
    // The field as a value: absent is null, a number a real, a kept text a text.
    platform::Value toValue() const;

private:
    std::variant<std::monostate, double, std::string_view, std::unique_ptr<platform::Value>> held_;
};

}  // namespace marlevo
