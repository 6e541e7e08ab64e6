/*
 * Serialises a Value tree into binary property-list bytes in two passes. add walks the tree depth
 * first and appends one Object per distinct item to objects_, with scalars deduplicated through
 * scalars_ keyed on their full encoding. Each container takes its slot before its children, so the
 * root always lands at index 0. write then emits every object's bytes followed by its references
 * at one shared width, an offset table, and a 32-byte trailer of widths, object count, top index
 * and table offset. Errors are recorded through the WriterBase helpers check and failedBelow, and
 * writeBinary reports them.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/PropertyListDetail.h"

namespace platform::plistdetail {

namespace {

// Values to a binary property list, written here: libplist 2.2's binary writer takes quadratic
// time on large lists of dictionaries (its table of written objects has 4096 buckets and hashes
// containers poorly): 40,000 records took 0.5 s, and as a keyed archive 4.7 s. This writer stores
// equal scalars once (texts, numbers, dates, data, UIDs), containers each once, dates as the
// exact double, and picks the narrowest of 1, 2, 4 or 8 bytes for references and offsets.
class BinaryWriter : public WriterBase {
public:
    explicit BinaryWriter(bool writeUids) : writeUids_(writeUids) {}

    bool write(const Value& root, std::string& out);

private:
    struct Object {
        std::string bytes;                // a scalar's whole encoding, or a container's marker
        std::vector<std::uint64_t> refs;  // a container's references (a dictionary: keys, then values)
    };

    bool add(const Value& value, int depth, std::uint64_t& index);
    std::uint64_t addScalar(std::string bytes);
    static std::string encodeText(const std::string& text);

    bool writeUids_;
    std::vector<Object> objects_;
    // Keyed on the whole encoding, marker included, so integer 1 and real 1.0 never share an entry
    // while two equal texts do.
    std::unordered_map<std::string, std::uint64_t> scalars_;
};

// Fills from the last byte backward, so 0x1234 at width 2 becomes 0x12 0x34; bits above the width
// are dropped.
std::string bigEndianBytes(std::uint64_t value, int width) {
    std::string out(static_cast<std::size_t>(width), '\0');
    for (int i = width - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

int widthFor(std::uint64_t value) {
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
}

// A marker with its count: in the low nibble, or 0xF followed by an integer object.
std::string markerWithCount(unsigned char type, std::uint64_t count) {
    // Counts under 15 fit in the marker: an array of 3 gives 0xA3, while 20 gives 0xAF, 0x10,
    // 0x14.
    if (count < 15) {
        return std::string(1, static_cast<char>((type << 4) | count));
    }
    const int width = widthFor(count);
    // power is log2 of the width, the form the integer marker's low nibble takes.
    const int power = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    return std::string(1, static_cast<char>((type << 4) | 0x0F)) + static_cast<char>(0x10 | power) +
           bigEndianBytes(count, width);
}

std::string doubleObject(unsigned char marker, double value) {
    std::uint64_t bits = 0;
    // memcpy copies the double's bit pattern without conversion, so the value round-trips exactly.
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<char>(marker) + bigEndianBytes(bits, 8);
}

// ASCII as it is; anything else as UTF-16 (big-endian), as the format wants.
std::string BinaryWriter::encodeText(const std::string& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // For ASCII the count is the byte length; the UTF-16 branch counts code units instead.
        return markerWithCount(0x5, text.size()) + text;
    }
    std::string units;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The text is well-formed UTF-8 (checked before).
        std::uint32_t codePoint = s[i];
        std::size_t length = 1;
        if (codePoint >= 0xF0) {
            codePoint &= 0x07;
            length = 4;
        } else if (codePoint >= 0xE0) {
            codePoint &= 0x0F;
            length = 3;
        } else if (codePoint >= 0xC0) {
            codePoint &= 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Each continuation byte adds six bits: "é" is C3 A9, giving 0x03 then (0x03 << 6) |
            // 0x29 = 0xE9.
            codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
        }
        i += length;
        if (codePoint >= 0x10000) {
            // Code points beyond the 16-bit range become a surrogate pair: U+1F600 becomes 0xF600,
            // then 0xD83D and 0xDE00, and counts as two units.
            codePoint -= 0x10000;
            units += bigEndianBytes(0xD800 + (codePoint >> 10), 2);
            units += bigEndianBytes(0xDC00 + (codePoint & 0x3FF), 2);
            count += 2;
        } else {
            units += bigEndianBytes(codePoint, 2);
            count += 1;
        }
    }
    return markerWithCount(0x6, count) + units;
}

std::uint64_t BinaryWriter::addScalar(std::string bytes) {
    // A new encoding is filed under the next free index and stored; a repeat returns the index
    // first given to it.
    const auto [found, added] = scalars_.try_emplace(std::move(bytes), objects_.size());
    if (added) {
        objects_.push_back(Object{found->first, {}});
    }
    return found->second;
}

bool BinaryWriter::add(const Value& value, int depth, std::uint64_t& index) {
    if (!check(value, depth)) {
        return false;
    }
    switch (value.kind()) {
        case Value::Kind::Null:
            return false;
        case Value::Kind::Bool:
            index = addScalar(*value.asBool() ? "\x09" : "\x08");
            return true;
        case Value::Kind::Integer: {
            // Non-negative values in the fewest of 1, 2, 4 or 8 bytes; negative ones in 8, where
            // the format reads them as signed.
            const std::int64_t integer = *value.asInteger();
            const auto bits = static_cast<std::uint64_t>(integer);
            // -1 becomes all-ones bits in 8 bytes, while 200 fits in 1 byte as 0x10 0xC8.
            const int width = integer < 0 ? 8 : widthFor(bits);
            const int power = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
            index = addScalar(static_cast<char>(0x10 | power) + bigEndianBytes(bits, width));
            return true;
        }
        case Value::Kind::Real:
            index = addScalar(doubleObject(0x23, *value.asReal()));
            return true;
        case Value::Kind::Date:
            // The stored double counts from the later epoch the constant names, not from 1970.
            index = addScalar(doubleObject(0x33, value.asDate()->secondsSince1970 - kSecondsFrom1970To2001));
            return true;
        case Value::Kind::Data: {
            const Value::Bytes& bytes = *value.asData();
            index = addScalar(markerWithCount(0x4, bytes.size()) + std::string(bytes.begin(), bytes.end()));
            return true;
        }
        case Value::Kind::String:
            index = addScalar(encodeText(*value.asString()));
            return true;
        case Value::Kind::Array: {
            const Value::Array& items = *value.asArray();
            // The slot is claimed before the children are added; it is reached again by index
            // afterwards because the recursive push_backs may reallocate objects_.
            index = objects_.size();
            objects_.push_back(Object{markerWithCount(0xA, items.size()), {}});
            std::vector<std::uint64_t> refs;
            refs.reserve(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                std::uint64_t child = 0;
                if (!add(items[i], depth + 1, child)) {
                    // The failing element's position is recorded as a path segment, and the result
                    // of failedBelow is returned up the recursion.
                    return failedBelow("[" + std::to_string(i) + "]");
                }
                refs.push_back(child);
            }
            objects_[index].refs = std::move(refs);
            return true;
        }
        case Value::Kind::Dictionary: {
            if (writeUids_) {
                if (const std::optional<std::uint64_t> uid = uidOf(value)) {
                    const int width = widthFor(*uid);
                    // The UID marker carries width minus one: 0x80 for 1 byte, 0x81 for 2, 0x83
                    // for 4, 0x87 for 8.
                    index = addScalar(static_cast<char>(0x80 | (width - 1)) + bigEndianBytes(*uid, width));
                    return true;
                }
            }
            const Value::Dictionary& entries = *value.asDictionary();
            index = objects_.size();
            objects_.push_back(Object{markerWithCount(0xD, entries.size()), {}});
            std::vector<std::uint64_t> keys;
            std::vector<std::uint64_t> values;
            keys.reserve(entries.size());
            values.reserve(entries.size());
            for (const auto& [key, item] : entries) {
                // Each key is added as a scalar text before its value, so repeated keys across
                // dictionaries share one object.
                keys.push_back(addScalar(encodeText(key)));
                std::uint64_t child = 0;
                if (!add(item, depth + 1, child)) {
                    return failedBelow("/" + key);
                }
                values.push_back(child);
            }
            // References are laid out as all keys, then all values in the same order.
            keys.insert(keys.end(), values.begin(), values.end());
            objects_[index].refs = std::move(keys);
            return true;
        }
    }
    return false;
}

bool BinaryWriter::write(const Value& root, std::string& out) {
    std::uint64_t top = 0;
    if (!add(root, 0, top)) {
        return false;
    }
    // The widest reference is the last index: 300 objects give index 299 and 2-byte references.
    const int refSize = widthFor(objects_.size() - 1);
    // out is assigned only after the whole tree was added, so a failed add leaves it as the caller
    // passed it.
    out = kBinaryMagic;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
        offsets.push_back(out.size());
        out += object.bytes;
        for (std::uint64_t ref : object.refs) {
            out += bigEndianBytes(ref, refSize);
        }
    }
    const std::uint64_t tableOffset = out.size();
    // Offsets only grow, so the last one is the largest and sets the table's width.
    const int offsetSize = widthFor(offsets.back());
    for (std::uint64_t offset : offsets) {
        out += bigEndianBytes(offset, offsetSize);
    }
    // The trailer is 6 zero bytes, the two widths, then three 8-byte fields: 32 bytes in total.
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += bigEndianBytes(objects_.size(), 8);
    out += bigEndianBytes(top, 8);
    out += bigEndianBytes(tableOffset, 8);
    return true;
}

}  // namespace

bool writeBinary(const Value& value, bool writeUids, std::string& out, std::string& error) {
    // A fresh writer per call, since objects_ and scalars_ keep everything added to them.
    BinaryWriter writer(writeUids);
    if (!writer.write(value, out)) {
        error = writer.error();
        return false;
    }
    return true;
}

}  // namespace platform::plistdetail
