/*
 * Fills the lookup's hash slots once from a record's field table.
 */
#include "src/Core/Model/FieldLookup.h"

#include "src/Core/Model/Record.h"

namespace marlevo {

FieldLookup::FieldLookup(std::span<const RecordField> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::size_t slot = hash(fields[i].key) & kMask;
        // A taken slot sends the key onward, wrapping at kMask; a table may hold at most
        // kMaxFields keys.
        while (slots_[slot].field != kNone) {
            slot = (slot + 1) & kMask;
        }
        slots_[slot] = Slot{fields[i].key, i};
        keys_[i] = fields[i].key;
    }
}

}  // namespace marlevo
