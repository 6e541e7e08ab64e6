#include "src/Core/Model/Record.h"

#include <algorithm>

#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace marlevo {

using platform::Value;

Record::Record(std::span<const RecordField> fields) : fields_(fields) {}

void Record::attachSlots(std::span<Value> slots) {
    slots_ = slots;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == FieldKind::Number) {
            slots_[i] = Value(0.0);
        }
    }
}

const Value* Record::objectOrNilForKey(std::string_view key, const Value& dictionary) {
    const Value* found = dictionary.find(key);
    return found && !found->isNull() ? found : nullptr;
}

const Value& Record::valueForKey(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key == key) {
            return slots_[i];
        }
    }
    return Value::null();
}

void Record::readDictionary(const Value& reply) {
    if (!reply.isDictionary()) {
        return;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string_view key = fields_[i].key;
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
            case FieldKind::Array:
                if (const Value* value = objectOrNilForKey(key, reply)) {
                    slots_[i] = *value;
                }
                break;
            case FieldKind::Number:
                // The number rule: numbers and booleans give their value, a text the number its
                // beginning spells; anything else 0.
                if (const Value* value = objectOrNilForKey(key, reply);
                    value && (value->isNumber() || value->isString())) {
                    slots_[i] = Value(value->doubleValue());
                }
                break;
            case FieldKind::Items:
                readItems(reply[key], false);
                break;
        }
    }
}

namespace {

// The number rule of readDictionary for a parsed value.
double elementNumber(const platform::JsonElement& element) {
    using Kind = platform::JsonElement::Kind;
    switch (element.kind()) {
        case Kind::Bool:
            return *element.boolean() ? 1 : 0;
        case Kind::Integer:
        case Kind::Real:
            return *element.real();
        case Kind::Text:
            return platform::NumberText::leadingDouble(*element.text());
        default:
            return 0;
    }
}

}  // namespace

void Record::readElement(const platform::JsonElement& reply, const FieldLookup& lookup) {
    if (!reply.isObject()) {
        return;
    }
    // An envelope's items are there, empty, when the reply has none.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == FieldKind::Items) {
            readElementItems(platform::JsonElement());
        }
    }
    // Each member sets its field, so a later equal key (a null one too) replaces an earlier one.
    for (const auto& [key, value] : reply.members()) {
        const std::size_t i = lookup.find(key);
        if (i == FieldLookup::kNone) {
            continue;
        }
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
            case FieldKind::Array:
                if (const std::optional<std::string_view> text = value.text()) {
                    slots_[i].assignString(*text);
                } else {
                    slots_[i] = platform::Json::value(value);
                }
                break;
            case FieldKind::Number:
                slots_[i] = Value(elementNumber(value));
                break;
            case FieldKind::Items:
                readElementItems(value);
                break;
        }
    }
}

bool Record::readArchivedFields(const Value& archived) {
    if (!archived.isDictionary()) {
        return false;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Value* value = objectOrNilForKey(fields_[i].key, archived);
        if (value == nullptr) {
            continue;
        }
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
            case FieldKind::Array:
                slots_[i] = *value;
                break;
            case FieldKind::Number:
                if (value->isNumber()) {
                    slots_[i] = Value(value->doubleValue());
                }
                break;
            case FieldKind::Items:
                readItems(*value, true);
                break;
        }
    }
    return true;
}

namespace {

// Array properties are written with every record element turned into its dictionary; the
// elements of a plain array (such as a list of trade names) stay as they are.
Value arrayRepresentation(const Value& value) {
    return value.isArray() ? value : Value(Value::Array{});
}

}  // namespace

Value Record::dictionaryRepresentation() const {
    Value::Dictionary out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string key(fields_[i].key);
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
                if (!slots_[i].isNull()) {
                    out.emplace(std::move(key), slots_[i]);
                }
                break;
            case FieldKind::Number:
                out.emplace(std::move(key), slots_[i]);
                break;
            case FieldKind::Array:
                out.emplace(std::move(key), arrayRepresentation(slots_[i]));
                break;
            case FieldKind::Items:
                out.emplace(std::move(key), itemValues(false));
                break;
        }
    }
    return Value(std::move(out));
}

std::string Record::description() const {
    return dictionaryRepresentation().description();
}

Value Record::archivedFields() const {
    Value::Dictionary out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == FieldKind::Items) {
            if (hasItems()) {
                out.emplace(std::string(fields_[i].key), itemValues(true));
            }
        } else if (!slots_[i].isNull()) {
            out.emplace(std::string(fields_[i].key), slots_[i]);
        }
    }
    return Value(std::move(out));
}

std::string Record::archivedData() const {
    return platform::KeyedArchive::archive(archivedFields());
}

std::optional<Value> unarchiveRecordFields(std::string_view bytes) {
    auto archived = platform::KeyedArchive::unarchive(bytes);
    if (!archived || !archived->isDictionary()) {
        platform::Log::warning("record archive cannot be read");
        return std::nullopt;
    }
    return archived;
}

void Record::copyFieldsFrom(const Record& other) {
    std::copy(other.slots_.begin(), other.slots_.end(), slots_.begin());
    copyItemsFrom(other);
}

std::optional<std::string> Record::text(std::size_t field) const {
    const Value& value = slots_[field];
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.stringValue();
}

void Record::setText(std::size_t field, std::optional<std::string> text) {
    slots_[field] = text ? Value(std::move(*text)) : Value();
}

void Record::setRaw(std::size_t field, Value value) {
    slots_[field] = std::move(value);
}

}  // namespace marlevo
