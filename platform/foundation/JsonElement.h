#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform {

// One value of a JsonDocument: a cheap view (two words, copied freely), valid while its document
// lives. A member that is not there, or a default element, is Missing; every accessor answers
// nothing for the wrong kind rather than converting.
class JsonElement {
public:
    enum class Kind { Missing, Null, Bool, Integer, Real, Text, Array, Object };

    // Where a document keeps its parsed values: one 64-bit word or two per value, in text order,
    // and the decoded texts. Filled by JsonDocument, read only here.
    struct Tape {
        const std::uint64_t* words = nullptr;
        const std::uint8_t* texts = nullptr;
    };

    class Member;
    class ArrayRange;
    class MemberRange;

    JsonElement() = default;
    JsonElement(const Tape* tape, std::size_t index) : tape_(tape), index_(index) {}

    // The few readers a walk over a long reply calls for every value are written here, inline.
    Kind kind() const {
        if (tape_ == nullptr) {
            return Kind::Missing;
        }
        switch (tapeKind(word())) {
            case kTapeArray:
                return Kind::Array;
            case kTapeObject:
                return Kind::Object;
            case kTapeText:
                return Kind::Text;
            case kTapeSigned:
                return Kind::Integer;
            case kTapeUnsigned:  // past int64: a real, never wrapped
            case kTapeDouble:
                return Kind::Real;
            case kTapeTrue:
            case kTapeFalse:
                return Kind::Bool;
            default:
                return Kind::Null;
        }
    }
    bool exists() const { return tape_ != nullptr; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNull() const { return kind() == Kind::Null; }

    // Text only.
    std::optional<std::string_view> text() const {
        if (tape_ == nullptr || tapeKind(word()) != kTapeText) {
            return std::nullopt;
        }
        return tapeText(*tape_, word());
    }
    std::optional<std::int64_t> integer() const;  // Integer only
    std::optional<double> real() const;           // Real or Integer
    std::optional<bool> boolean() const;          // Bool only

    // The last member of that name (of two equal keys the last wins); Missing when there is none
    // or this is not an object.
    JsonElement member(std::string_view key) const;
    // Elements of an array, members of an object, otherwise 0.
    std::size_t size() const;

    // In text order; empty for anything but an array (elements) or an object (members, equal keys
    // each visited).
    ArrayRange elements() const;
    MemberRange members() const;

private:
    friend class ArrayRange;
    friend class MemberRange;

    // The tape holds one word per value, its kind in the top byte: a text's word gives where its
    // length (4 bytes) and bytes start among the texts; an integer or a real takes a second word,
    // its value; an array's or an object's opening word gives the index just past its closing
    // word (low 32 bits) and how many elements or members it holds (the next 24 bits, saturated).
    // An object's members are key, value, key, value...
    static constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << 56) - 1;
    static constexpr std::uint32_t kCountMask = 0xFFFFFF;
    enum TapeKind : unsigned char {
        kTapeArray = '[',
        kTapeObject = '{',
        kTapeText = '"',
        kTapeSigned = 'l',
        kTapeUnsigned = 'u',
        kTapeDouble = 'd',
        kTapeTrue = 't',
        kTapeFalse = 'f',
        kTapeNull = 'n',
    };

    static unsigned char tapeKind(std::uint64_t word) { return static_cast<unsigned char>(word >> 56); }
    static std::string_view tapeText(const Tape& tape, std::uint64_t word) {
        const std::uint8_t* start = tape.texts + (word & kPayloadMask);
        std::uint32_t length = 0;
        std::memcpy(&length, start, sizeof length);
        return {reinterpret_cast<const char*>(start + sizeof length), length};
    }

    std::uint64_t word() const { return tape_->words[index_]; }
    // The index just past this value on the tape.
    std::size_t next() const {
        const std::uint64_t w = word();
        switch (tapeKind(w)) {
            case kTapeArray:
            case kTapeObject:
                return static_cast<std::uint32_t>(w);
            case kTapeSigned:
            case kTapeUnsigned:
            case kTapeDouble:
                return index_ + 2;
            default:
                return index_ + 1;
        }
    }
    // The index of a container's closing word.
    std::size_t end() const { return static_cast<std::uint32_t>(word()) - 1; }

    const Tape* tape_ = nullptr;
    std::size_t index_ = 0;
};

class JsonElement::Member {
public:
    std::string_view key;
    JsonElement value;
};

class JsonElement::ArrayRange {
public:
    class Iterator {
    public:
        Iterator(const Tape* tape, std::size_t index) : tape_(tape), index_(index) {}
        JsonElement operator*() const { return JsonElement(tape_, index_); }
        Iterator& operator++() {
            index_ = JsonElement(tape_, index_).next();
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const Tape* tape_;
        std::size_t index_;
    };

    ArrayRange(const Tape* tape, std::size_t first, std::size_t end)
        : tape_(tape), first_(first), end_(end) {}
    Iterator begin() const { return {tape_, first_}; }
    Iterator end() const { return {tape_, end_}; }

private:
    const Tape* tape_;
    std::size_t first_;
    std::size_t end_;
};

class JsonElement::MemberRange {
public:
    class Iterator {
    public:
        Iterator(const Tape* tape, std::size_t index) : tape_(tape), index_(index) {}
        Member operator*() const {
            return {tapeText(*tape_, tape_->words[index_]), JsonElement(tape_, index_ + 1)};
        }
        Iterator& operator++() {
            index_ = JsonElement(tape_, index_ + 1).next();
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const Tape* tape_;
        std::size_t index_;  // the key's
    };

    MemberRange(const Tape* tape, std::size_t first, std::size_t end)
        : tape_(tape), first_(first), end_(end) {}
    Iterator begin() const { return {tape_, first_}; }
    Iterator end() const { return {tape_, end_}; }

private:
    const Tape* tape_;
    std::size_t first_;
    std::size_t end_;
};

}  // namespace platform
