#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonElement.h"
#include "platform/foundation/Value.h"
#include "src/Core/Model/FieldLookup.h"
#include "src/Core/Model/RecordValue.h"

namespace marlevo {

// How a record holds the value of one reply key.
enum class FieldKind {
    Text,      // the reply's value as it came (any kind), read as text; absent when missing or null
    FileText,  // a text that also answers the package record's accessor of the same name
    Number,    // a double, 0 when missing, null or not a number
    Array,     // the reply's value as it came; its elements stay as they are
    Items,     // "DATAS" of an envelope: the item records made from it
};

struct RecordField {
    std::string_view key;
    FieldKind kind;
};

// What every record shares: built from a reply dictionary, written back to one, archived, copied.
// A record class declares its fields in a table (see MARLEVO_RECORD_FIELDS) and this class does
// the reading and writing for all of them.
template <std::size_t>
class RecordSlots;

class Record {
public:
    // No limit on the items an envelope keeps of a reply.
    static constexpr std::size_t kAllItems = static_cast<std::size_t>(-1);

    virtual ~Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // The record under its reply keys: absent texts and arrays left out, numbers always written,
    // array properties always written (empty when absent) with records turned into their own
    // dictionaries.
    platform::Value dictionaryRepresentation() const;
    std::string description() const;

    // The keyed archive of the record, every present value under its reply key.
    std::string archivedData() const;

    // The dictionary's value for the key; nullptr when the key is absent or holds null.
    static const platform::Value* objectOrNilForKey(std::string_view key, const platform::Value& dictionary);

    // The stored value under a reply key as it came (a null value when absent); numbers as reals.
    platform::Value valueForKey(std::string_view key) const;

    std::span<const RecordField> fields() const { return fields_; }

protected:
    explicit Record(std::span<const RecordField> fields);

    // Fills the record from a reply; a value that is not a dictionary leaves it empty.
    void readDictionary(const platform::Value& reply);
    // Fills the record from a parsed reply as readDictionary does from the same text, walking its
    // members once (the last of equal keys wins); an element that is not an object leaves it empty.
    // The guesses are kept from one item of a list to the next. An envelope keeps items of the
    // first itemLimit elements of its list only.
    void readElement(const platform::JsonElement& reply, const FieldLookup& lookup,
                     FieldLookup::Guesses& guesses, std::size_t itemLimit = kAllItems);
    // Fills the record from the dictionary an archive holds; false when it is not one.
    bool readArchivedFields(const platform::Value& archived);
    // The dictionary archivedData() archives.
    platform::Value archivedFields() const;
    // Takes over every reply-key value of a record of the same class; items stay shared.
    void copyFieldsFrom(const Record& other);

    std::optional<std::string> text(std::size_t field) const;
    void setText(std::size_t field, std::optional<std::string> text);
    const platform::Value& raw(std::size_t field) const;
    void setRaw(std::size_t field, platform::Value value);
    double number(std::size_t field) const { return slots_[field].number(); }
    void setNumber(std::size_t field, double value) { slots_[field].setNumber(value); }

    // Envelopes keep their item records themselves.
    virtual void readItems(const platform::Value&, bool /*fromArchive*/) {}
    virtual void readElementItems(const platform::JsonElement&, std::size_t /*itemLimit*/) {}
    virtual platform::Value itemValues(bool /*forArchive*/) const { return platform::Value::Array{}; }
    virtual bool hasItems() const { return false; }
    virtual void copyItemsFrom(const Record&) {}

private:
    // An envelope reads, writes and archives its items through their record shape.
    template <typename, typename>
    friend class Envelope;
    template <std::size_t>
    friend class RecordSlots;

    // Takes the values of the fields, one per field, kept by the record class itself.
    void attachSlots(std::span<RecordValue> slots) { slots_ = slots; }
    // The field as a value, as dictionaryRepresentation and valueForKey give it.
    platform::Value fieldValue(std::size_t field) const;
    // Copies every kept text the fields view (in a parsed reply, or in another record) into one
    // block of this record's own, and points the fields there.
    void keepTexts();

    std::span<const RecordField> fields_;
    std::span<RecordValue> slots_;
    std::unique_ptr<char[]> texts_;
};

// The values of a record's fields, held inside the record object itself, and lent to Record when
// the object is built. Records are never copied or moved, so the
// loan stays valid for the record's life.
template <std::size_t Count>
class RecordSlots {
public:
    explicit RecordSlots(Record& record) { record.attachSlots(values_); }
    RecordSlots(const RecordSlots&) = delete;
    RecordSlots& operator=(const RecordSlots&) = delete;

private:
    std::array<RecordValue, Count> values_;
};

// The shape every record class gets from its own type: made from a reply, copied, unarchived.
template <typename Self>
class RecordOf : public Record {
public:
    static std::shared_ptr<Self> modelObjectWithDictionary(const platform::Value& reply) {
        auto record = std::make_shared<Self>();
        record->readDictionary(reply);
        return record;
    }

    // The same record made straight from a parsed reply; an envelope keeps items of the first
    // itemLimit elements of its list only.
    static std::shared_ptr<Self> modelObjectWithElement(const platform::JsonElement& reply,
                                                        std::size_t itemLimit = kAllItems) {
        FieldLookup::Guesses guesses;
        auto record = std::make_shared<Self>();
        record->readElement(reply, fieldLookup(), guesses, itemLimit);
        return record;
    }
    // One of the items of a list, each made with the same guesses.
    static std::shared_ptr<Self> modelObjectWithElement(const platform::JsonElement& reply,
                                                        FieldLookup::Guesses& guesses) {
        auto record = std::make_shared<Self>();
        record->readElement(reply, fieldLookup(), guesses);
        return record;
    }

    // A new record with the same reply values; the item records of an envelope are shared.
    std::shared_ptr<Self> copy() const {
        auto record = std::make_shared<Self>();
        record->copyFieldsFrom(*this);
        return record;
    }

    // nullptr when the bytes are not a keyed archive of a record.
    static std::shared_ptr<Self> unarchive(std::string_view bytes);

protected:
    RecordOf() : Record(Self::kFields) {}

private:
    static const FieldLookup& fieldLookup() {
        static_assert(std::size(Self::kFields) <= FieldLookup::kMaxFields);
        static const FieldLookup lookup(Self::kFields);
        return lookup;
    }
};

// Reads a record back from the keyed archive of its fields.
std::optional<platform::Value> unarchiveRecordFields(std::string_view bytes);

template <typename Self>
std::shared_ptr<Self> RecordOf<Self>::unarchive(std::string_view bytes) {
    auto archived = unarchiveRecordFields(bytes);
    if (!archived) {
        return nullptr;
    }
    auto record = std::make_shared<Self>();
    if (!record->readArchivedFields(*archived)) {
        return nullptr;
    }
    return record;
}

}  // namespace marlevo

// Declares a record's fields from one table. Each row of the table is
//     FIELD(Kind, getter, SetterSuffix, "REPLY_KEY")
// and gives the getter `getter()` and the setter `setSetterSuffix(...)`:
//     Text, FileText  std::optional<std::string>   (a number under a text key reads as its decimal text)
//     Number          double
//     Array           const platform::Value&       (null when absent)
//     Items           declared by the envelope, not here
#define MARLEVO_RECORD_FIELDS(TABLE)                                                         \
public:                                                                                      \
    enum FieldIndex : std::size_t { TABLE(MARLEVO_RECORD_FIELD_INDEX) kFieldCount };         \
    static constexpr ::marlevo::RecordField kFields[] = {TABLE(MARLEVO_RECORD_FIELD_ENTRY)}; \
    TABLE(MARLEVO_RECORD_FIELD_ACCESSORS)                                                    \
                                                                                             \
private:                                                                                     \
    ::marlevo::RecordSlots<kFieldCount> recordSlots_{*this};                                 \
                                                                                             \
public:

#define MARLEVO_RECORD_FIELD_INDEX(kind, getter, Setter, key) k_##getter,
#define MARLEVO_RECORD_FIELD_ENTRY(kind, getter, Setter, key) {key, ::marlevo::FieldKind::kind},
#define MARLEVO_RECORD_FIELD_ACCESSORS(kind, getter, Setter, key) \
    MARLEVO_RECORD_ACCESSORS_##kind(getter, Setter)

#define MARLEVO_RECORD_ACCESSORS_Text(getter, Setter)    \
    std::optional<std::string> getter() const {          \
        return text(k_##getter);                         \
    }                                                    \
    void set##Setter(std::optional<std::string> value) { \
        setText(k_##getter, std::move(value));           \
    }
#define MARLEVO_RECORD_ACCESSORS_FileText(getter, Setter)         \
    std::optional<std::string> getter() const override {          \
        return text(k_##getter);                                  \
    }                                                             \
    void set##Setter(std::optional<std::string> value) override { \
        setText(k_##getter, std::move(value));                    \
    }
#define MARLEVO_RECORD_ACCESSORS_Number(getter, Setter) \
    double getter() const {                             \
        return number(k_##getter);                      \
    }                                                   \
    void set##Setter(double value) {                    \
        setNumber(k_##getter, value);                   \
    }
#define MARLEVO_RECORD_ACCESSORS_Array(getter, Setter) \
    const ::platform::Value& getter() const {          \
        return raw(k_##getter);                        \
    }                                                  \
    void set##Setter(::platform::Value value) {        \
        setRaw(k_##getter, std::move(value));          \
    }
#define MARLEVO_RECORD_ACCESSORS_Items(getter, Setter)
