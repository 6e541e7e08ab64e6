/*
 * Reads and writes a record's fields, one slot per entry of its field table, each handled by its
 * kind. A record is filled from a decoded reply dictionary, from a parsed element walked once with
 * a FieldLookup, or from its own archive dictionary; Items fields go to the readItems and
 * readElementItems hooks an envelope overrides. It is written out reply-shaped or as the archive
 * dictionary KeyedArchive turns into bytes. Texts met in an element walk view the reply until
 * keepTexts copies them into one owned buffer.
 */
#include "src/Core/Model/Record.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace marlevo {

using platform::Value;

Record::Record(std::span<const RecordField> fields) : fields_(fields) {}

// A null value counts as missing, so readDictionary and readArchivedFields leave that field as it
// was.
const Value* Record::objectOrNilForKey(std::string_view key, const Value& dictionary) {
    const Value* found = dictionary.find(key);
    return found && !found->isNull() ? found : nullptr;
}

// Linear scan of the table; a key no field reads gives the null Value.
Value Record::valueForKey(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key == key) {
            return fieldValue(i);
        }
    }
    return Value();
}

Value Record::fieldValue(std::size_t field) const {
    return fields_[field].kind == FieldKind::Number ? Value(number(field)) : slots_[field].toValue();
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
                // Fields whose key is missing keep their earlier values; nothing is cleared.
                if (const Value* value = objectOrNilForKey(key, reply)) {
                    slots_[i].setValue(*value);
                }
                break;
            case FieldKind::Number:
                // The number rule: numbers and booleans give their value, a text the number its
                // beginning spells; anything else 0.
                if (const Value* value = objectOrNilForKey(key, reply);
                    value && (value->isNumber() || value->isString())) {
                    slots_[i].setNumber(value->doubleValue());
                }
                break;
            case FieldKind::Items:
                // Called whether the key is there or not, so an envelope always ends with an item
                // list.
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
            // Integers are read through real(), as a double.
            return *element.real();
        case Kind::Text:
            // A text such as "42" gives 42.
            return platform::NumberText::leadingDouble(*element.text());
        default:
            return 0;
    }
}

}  // namespace

void Record::readElement(const platform::JsonElement& reply, const FieldLookup& lookup,
                         FieldLookup::Guesses& guesses, std::size_t itemLimit) {
    if (!reply.isObject()) {
        return;
    }
    // An envelope's items are there, empty, when the reply has none (a record has one items field
    // at most, and only an envelope reads it).
    readElementItems(platform::JsonElement(), itemLimit);
    // Each member sets its field, so a later equal key (a null one too) replaces an earlier one.
    std::size_t place = 0;
    for (const auto& [key, value] : reply.members()) {
        // place counts every member, matched or not, so the guesses stay lined up with member
        // positions across items.
        const std::size_t i = lookup.find(key, place++, guesses);
        if (i == FieldLookup::kNone) {
            continue;
        }
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
                // A text is viewed in the reply until the walk ends, then kept with the others.
                if (const std::optional<std::string_view> text = value.text()) {
                    slots_[i].setKeptText(*text);
                } else {
                    // A non-text member (a number, null, object) is stored as the Value
                    // Json::value gives for it.
                    slots_[i].setValue(platform::Json::value(value));
                }
                break;
            case FieldKind::Array:
                slots_[i].setValue(platform::Json::value(value));
                break;
            case FieldKind::Number:
                slots_[i].setNumber(elementNumber(value));
                break;
            case FieldKind::Items:
                readElementItems(value, itemLimit);
                break;
        }
    }
    // Must run before the reply's text goes away, since until now each text slot only views it.
    keepTexts();
}

// Copies every kept text into one new buffer: "ab" and "cde" give a 5-byte buffer "abcde" with
// views at offsets 0 and 2.
void Record::keepTexts() {
    std::size_t total = 0;
    for (const RecordValue& slot : slots_) {
        if (const std::string_view* text = slot.keptText()) {
            total += text->size();
        }
    }
    // No kept text, or only empty ones, allocates nothing.
    std::unique_ptr<char[]> texts = total ? std::make_unique_for_overwrite<char[]>(total) : nullptr;
    char* at = texts.get();
    for (RecordValue& slot : slots_) {
        if (const std::string_view* text = slot.keptText()) {
            const std::size_t size = text->size();
            if (size) {
                std::memcpy(at, text->data(), size);
            }
            slot.setKeptText(std::string_view(size ? at : "", size));
            at += size;
        }
    }
    // The old buffer is released only after every view was moved off it, so texts that pointed
    // into it are read before it goes.
    texts_ = std::move(texts);
}

// Returns false only for a non-dictionary input, which an envelope takes as a cue to drop the
// item.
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
                slots_[i].setValue(*value);
                break;
            case FieldKind::Number:
                // Stricter than readDictionary: a text in a Number field is ignored here.
                if (value->isNumber()) {
                    slots_[i].setNumber(value->doubleValue());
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
    // A non-array value, or an absent one, is written as an empty array.
    return value.isArray() ? value : Value(Value::Array{});
}

}  // namespace

// Absent texts are left out, while Number, Array and Items keys are always written.
Value Record::dictionaryRepresentation() const {
    Value::Dictionary out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string key(fields_[i].key);
        switch (fields_[i].kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
                if (!slots_[i].isAbsent()) {
                    out.emplace(std::move(key), fieldValue(i));
                }
                break;
            case FieldKind::Number:
                out.emplace(std::move(key), fieldValue(i));
                break;
            case FieldKind::Array:
                out.emplace(std::move(key), arrayRepresentation(raw(i)));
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

// What readArchivedFields reads back: items only when a list exists, Numbers always, other kinds
// only when present.
Value Record::archivedFields() const {
    Value::Dictionary out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == FieldKind::Items) {
            if (hasItems()) {
                out.emplace(std::string(fields_[i].key), itemValues(true));
            }
        } else if (fields_[i].kind == FieldKind::Number || !slots_[i].isAbsent()) {
            out.emplace(std::string(fields_[i].key), fieldValue(i));
        }
    }
    return Value(std::move(out));
}

std::string Record::archivedData() const {
    return platform::KeyedArchive::archive(archivedFields());
}

// Yields nothing, with a warning, when the bytes cannot be unarchived or their root is not a
// dictionary.
std::optional<Value> unarchiveRecordFields(std::string_view bytes) {
    auto archived = platform::KeyedArchive::unarchive(bytes);
    if (!archived || !archived->isDictionary()) {
        platform::Log::warning("record archive cannot be read");
        return std::nullopt;
    }
    return archived;
}

// other must be of this record's class: slots are copied index by index, and an envelope casts
// other to its own type.
void Record::copyFieldsFrom(const Record& other) {
    std::copy(other.slots_.begin(), other.slots_.end(), slots_.begin());
    // Copied text slots still view other's buffer; re-keeping gives this record its own copy.
    keepTexts();
    copyItemsFrom(other);
}

std::optional<std::string> Record::text(std::size_t field) const {
    return slots_[field].text();
}

void Record::setText(std::size_t field, std::optional<std::string> text) {
    if (text) {
        slots_[field].setValue(Value(std::move(*text)));
    } else {
        // Clearing makes the field absent, so it is then left out of both written forms.
        slots_[field].clear();
    }
}

const Value& Record::raw(std::size_t field) const {
    const Value* value = slots_[field].value();
    return value ? *value : Value::null();
}

void Record::setRaw(std::size_t field, Value value) {
    slots_[field].setValue(std::move(value));
}

}  // namespace marlevo
