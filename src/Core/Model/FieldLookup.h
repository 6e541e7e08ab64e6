#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace marlevo {

struct RecordField;

// A record class's fields by reply key, made once from its table (which names each key once): a
// reply's members are matched to their fields as they are walked, one look-up each.
class FieldLookup {
public:
    static constexpr std::size_t kNone = SIZE_MAX;
    // The most fields a table may have.
    static constexpr std::size_t kMaxFields = 48;

    explicit FieldLookup(std::span<const RecordField> fields);

    // The index of the field read from the key; kNone when no field is.
    std::size_t find(std::string_view key) const {
        for (std::size_t slot = hash(key) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& entry = slots_[slot];
            if (entry.field == kNone || entry.key == key) {
                return entry.field;
            }
        }
    }

private:
    static constexpr std::size_t kSlots = 128;  // a power of two, well over twice kMaxFields
    static constexpr std::size_t kMask = kSlots - 1;

    struct Slot {
        std::string_view key;
        std::size_t field = kNone;
    };

    // Cheap and good enough for the few keys of one table: the length and three of the bytes.
    static std::size_t hash(std::string_view key) {
        if (key.empty()) {
            return 0;
        }
        const auto byte = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(key[i]));
        };
        return ((key.size() * 131 + byte(0)) * 131 + byte(key.size() - 1)) * 131 + byte(key.size() / 2);
    }

    std::array<Slot, kSlots> slots_{};
};

}  // namespace marlevo
