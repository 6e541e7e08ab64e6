#include "platform/foundation/JsonElement.h"

#include <cstring>

namespace platform {

// The tape holds one word per value, its kind in the top byte: a text's word gives where its
// length (4 bytes) and bytes start among the texts; an integer or a real takes a second word, its
// value; an array's or an object's opening word gives the index just past its closing word (low
// 32 bits) and how many elements or members it holds (the next 24 bits, saturated). An object's
// members are key, value, key, value...
namespace {

constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << 56) - 1;
constexpr std::uint32_t kCountMask = 0xFFFFFF;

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

unsigned char tapeKind(std::uint64_t word) {
    return static_cast<unsigned char>(word >> 56);
}

template <typename T>
T secondWord(const JsonElement::Tape& tape, std::size_t index) {
    T value;
    std::memcpy(&value, &tape.words[index + 1], sizeof value);
    return value;
}

std::string_view tapeText(const JsonElement::Tape& tape, std::uint64_t word) {
    const std::uint8_t* start = tape.texts + (word & kPayloadMask);
    std::uint32_t length = 0;
    std::memcpy(&length, start, sizeof length);
    return {reinterpret_cast<const char*>(start + sizeof length), length};
}

}  // namespace

std::uint64_t JsonElement::word() const {
    return tape_->words[index_];
}

std::size_t JsonElement::next() const {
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

std::size_t JsonElement::end() const {
    return static_cast<std::uint32_t>(word()) - 1;
}

JsonElement::Kind JsonElement::kind() const {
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

std::optional<std::string_view> JsonElement::text() const {
    if (tape_ == nullptr || tapeKind(word()) != kTapeText) {
        return std::nullopt;
    }
    return tapeText(*tape_, word());
}

std::optional<std::int64_t> JsonElement::integer() const {
    if (tape_ == nullptr || tapeKind(word()) != kTapeSigned) {
        return std::nullopt;
    }
    return secondWord<std::int64_t>(*tape_, index_);
}

std::optional<double> JsonElement::real() const {
    if (tape_ == nullptr) {
        return std::nullopt;
    }
    switch (tapeKind(word())) {
        case kTapeDouble:
            return secondWord<double>(*tape_, index_);
        case kTapeSigned:
            return static_cast<double>(secondWord<std::int64_t>(*tape_, index_));
        case kTapeUnsigned:
            return static_cast<double>(secondWord<std::uint64_t>(*tape_, index_));
        default:
            return std::nullopt;
    }
}

std::optional<bool> JsonElement::boolean() const {
    if (tape_ == nullptr) {
        return std::nullopt;
    }
    switch (tapeKind(word())) {
        case kTapeTrue:
            return true;
        case kTapeFalse:
            return false;
        default:
            return std::nullopt;
    }
}

JsonElement JsonElement::member(std::string_view key) const {
    JsonElement found;
    for (const Member& member : members()) {
        if (member.key == key) {
            found = member.value;  // a later one of the same name takes its place
        }
    }
    return found;
}

std::size_t JsonElement::size() const {
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Object) {
        return 0;
    }
    const std::uint32_t count = static_cast<std::uint32_t>(word() >> 32) & kCountMask;
    if (count < kCountMask) {
        return count;
    }
    std::size_t counted = 0;  // the count saturated: a very long container
    if (k == Kind::Array) {
        for ([[maybe_unused]] const JsonElement element : elements()) {
            ++counted;
        }
    } else {
        for ([[maybe_unused]] const Member& member : members()) {
            ++counted;
        }
    }
    return counted;
}

JsonElement::ArrayRange JsonElement::elements() const {
    if (kind() != Kind::Array) {
        return {tape_, 0, 0};
    }
    return {tape_, index_ + 1, end()};
}

JsonElement::MemberRange JsonElement::members() const {
    if (kind() != Kind::Object) {
        return {tape_, 0, 0};
    }
    return {tape_, index_ + 1, end()};
}

JsonElement::Member JsonElement::MemberRange::Iterator::operator*() const {
    return {tapeText(*tape_, tape_->words[index_]), JsonElement(tape_, index_ + 1)};
}

}  // namespace platform
