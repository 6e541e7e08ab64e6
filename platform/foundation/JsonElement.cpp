/*
 * Reads values off the tape that JsonDocument fills: numbers from the word after their kind word,
 * booleans from the kind byte alone, and member lookups and sizes by walking the ranges the header
 * defines. A null tape pointer (Missing) answers nothing, and the ranges of anything but a
 * container are empty, so member and size come out as Missing and 0.
 */
#include "platform/foundation/JsonElement.h"

#include <cstring>

namespace platform {

namespace {

// Copies the raw bits of the word after index into T; memcpy reinterprets the stored uint64 as
// int64, uint64 or double without breaking strict-aliasing rules.
template <typename T>
T secondWord(const JsonElement::Tape& tape, std::size_t index) {
    T value;
    std::memcpy(&value, &tape.words[index + 1], sizeof value);
    return value;
}

}  // namespace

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
            // An unsigned word holds an integer past int64, and it may round on conversion: 2^64-1
            // becomes 2^64 as a double.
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
    // A linear scan that does not stop at the first match, so the cost grows with the object's
    // size.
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

}  // namespace platform
