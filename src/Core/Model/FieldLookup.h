#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // Which field the member at each place of the last object read matched. The items of one list
    // reply give their keys in the same order, so a walk that keeps its guesses from item to item
    // matches most members with one comparison. A wrong guess costs one comparison more.
    class Guesses {
    public:
        Guesses() { fields_.fill(kUnknown); }

    private:
        friend class FieldLookup;
        static constexpr std::size_t kPlaces = 64;
        static constexpr std::uint8_t kUnknown = 0xFF;
        static constexpr std::uint8_t kNoField = 0xFE;
        std::array<std::uint8_t, kPlaces> fields_;
    };

    explicit FieldLookup(std::span<const RecordField> fields);

    // find() for the member at `place` of its object, trying the field guessed for that place
    // first and remembering the answer.
    std::size_t find(std::string_view key, std::size_t place, Guesses& guesses) const {
        if (place >= Guesses::kPlaces) {
            return find(key);
        }
        std::uint8_t& guess = guesses.fields_[place];
        if (guess < kMaxFields && sameKey(keys_[guess], key)) {
            return guess;
        }
        const std::size_t field = find(key);
        guess = field == kNone ? Guesses::kNoField : static_cast<std::uint8_t>(field);
        return field;
    }

    // The index of the field read from the key; kNone when no field is.
    std::size_t find(std::string_view key) const {
        for (std::size_t slot = hash(key) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& entry = slots_[slot];
            if (entry.field == kNone || sameKey(entry.key, key)) {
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

    // Keys are short: compared in place, two overlapping words from each end, never past either.
    static bool sameKey(std::string_view a, std::string_view b) {
        const std::size_t size = a.size();
        if (size != b.size()) {
            return false;
        }
        if (size >= 8) {
            return size > 16 ? std::memcmp(a.data(), b.data(), size) == 0
                             : word<std::uint64_t>(a, 0) == word<std::uint64_t>(b, 0) &&
                                   word<std::uint64_t>(a, size - 8) == word<std::uint64_t>(b, size - 8);
        }
        if (size >= 4) {
            return word<std::uint32_t>(a, 0) == word<std::uint32_t>(b, 0) &&
                   word<std::uint32_t>(a, size - 4) == word<std::uint32_t>(b, size - 4);
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    template <typename Word>
    static Word word(std::string_view text, std::size_t at) {
        Word value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    }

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
    std::array<std::string_view, kMaxFields> keys_{};  // by field
};

}  // namespace marlevo
