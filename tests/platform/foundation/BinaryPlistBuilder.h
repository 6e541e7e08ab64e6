/*
 * Builds binary property lists byte by byte, so tests can write counts, references and offsets
 * that a real writer would refuse. Each object helper returns the encoding of one object. `array`
 * and `dictionary` take references: indexes into the list later passed to `assemble`, each written
 * `refSize` bytes wide. `assemble` concatenates the objects after the header, records each
 * object's offset, and appends the offset table and the 32-byte trailer.
 */
#pragma once

// Hand-assembled binary property lists for tests of damaged and hostile input.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testplist {

// Writes the low `width` bytes, most significant first. Higher bits are dropped, so
// `bigEndian(0x1234, 1)` gives the single byte 0x34.
inline std::string bigEndian(std::uint64_t value, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// A marker with its count: in the low nibble, or 0xF followed by an integer object.
inline std::string counted(unsigned type, std::uint64_t count) {
    if (count < 15) {
        return std::string(1, static_cast<char>((type << 4) | count));
    }
    std::string out(1, static_cast<char>((type << 4) | 0xF));
    // Chooses the narrowest integer that holds the count. For example, `counted(0xA, 20)` gives
    // 0xAF, 0x10, 0x14, and a count of 300 takes power 1 and two bytes.
    int power = count <= 0xFF ? 0 : count <= 0xFFFF ? 1 : count <= 0xFFFFFFFF ? 2 : 3;
    out += static_cast<char>(0x10 | power);
    out += bigEndian(count, 1 << power);
    return out;
}

inline std::string integer(std::int64_t value) {
    // Always the 8-byte integer form, so negative values are stored in two's complement.
    return "\x13" + bigEndian(static_cast<std::uint64_t>(value), 8);
}
inline std::string ascii(const std::string& text) {
    return counted(0x5, text.size()) + text;
}
inline std::string utf16(const std::vector<std::uint16_t>& units) {
    std::string out = counted(0x6, units.size());
    for (std::uint16_t unit : units) {
        out += bigEndian(unit, 2);
    }
    return out;
}
inline std::string date(double secondsSince2001) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    return "\x33" + bigEndian(bits, 8);
}
inline std::string boolean(bool b) {
    return std::string(1, b ? '\x09' : '\x08');
}
inline std::string uid(std::uint64_t n) {
    // One byte only, so numbers above 255 are cut to their low byte.
    return "\x80" + bigEndian(n, 1);
}
inline std::string array(const std::vector<std::uint64_t>& refs, int refSize = 1) {
    std::string out = counted(0xA, refs.size());
    for (std::uint64_t ref : refs) {
        out += bigEndian(ref, refSize);
    }
    return out;
}
inline std::string dictionary(const std::vector<std::uint64_t>& keys,
                              const std::vector<std::uint64_t>& values, int refSize = 1) {
    // The count comes from the keys alone and all key references precede all value references, so
    // vectors of unequal length produce an inconsistent object on purpose.
    std::string out = counted(0xD, keys.size());
    for (std::uint64_t ref : keys) {
        out += bigEndian(ref, refSize);
    }
    for (std::uint64_t ref : values) {
        out += bigEndian(ref, refSize);
    }
    return out;
}

// "bplist00", the objects, the offset table and the trailer; offsets as narrow as they fit, or
// offsetSize bytes wide.
inline std::string assemble(const std::vector<std::string>& objects, std::uint64_t top, int refSize = 1,
                            int offsetSize = 0) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the data, so the first object sits at 8, just after
        // "bplist00".
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t tableOffset = out.size();
    if (offsetSize == 0) {
        // Every object offset is below `tableOffset`, so a width that fits `tableOffset` fits all
        // of them.
        offsetSize = tableOffset <= 0xFF ? 1 : tableOffset <= 0xFFFF ? 2 : 4;
    }
    for (std::uint64_t offset : offsets) {
        out += bigEndian(offset, offsetSize);
    }
    // The trailer holds six zero bytes, the offset width, the reference width, then the object
    // count, the top object and the table's offset, eight bytes each.
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += bigEndian(objects.size(), 8);
    out += bigEndian(top, 8);
    out += bigEndian(tableOffset, 8);
    return out;
}

}  // namespace testplist
