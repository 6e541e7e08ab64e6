#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListDetail.h"

// The check that every binary property list passes before libplist 2.2 reads it (see
// PropertyList.cpp for why): a walk over the objects of a binary property list.

namespace platform::plistdetail {

namespace {

// ---------------------------------------------------------------------------------------------
// The binary check.

// Walks the objects reachable from the top object of a binary property list: the trailer and the
// offset table must be consistent, every object must lie between the header and the offset table,
// be of a known kind (no 128-bit integers) and, for containers, refer to existing objects without
// a cycle; dictionary keys must be strings and UTF-16 text well formed. Counts the values of the
// tree that expanding every reference gives, and its depth, without expanding anything.
class BinaryScanner {
public:
    explicit BinaryScanner(std::string_view bytes)
        : bytes_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

    bool scan();
    const std::string& error() const { return error_; }
    std::size_t values() const { return values_; }

private:
    enum class State : std::uint8_t { Unseen, OnPath, Done };
    struct Object {
        unsigned char type = 0;
        std::uint64_t count = 0;    // elements, entries or bytes / UTF-16 units
        std::uint64_t payload = 0;  // offset of what follows the marker and count
    };

    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }
    bool readObject(std::uint64_t index, Object& object);
    bool checkText(const Object& object);
    std::uint64_t ref(const Object& object, std::uint64_t i) const {
        return readBigEndian(bytes_ + object.payload + i * refSize_, refSize_);
    }
    bool measure(std::uint64_t index, int enclosing, std::uint64_t& weight);

    const unsigned char* bytes_;
    std::size_t size_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::string error_;
    std::size_t values_ = 0;
    std::vector<State> state_;
    std::vector<std::uint64_t> weight_;
    std::vector<std::uint16_t> height_;
};

// Offsets, references and UIDs take 1 to 8 bytes (libplist writes 3-byte ones too).
bool isIntegerWidth(unsigned n) {
    return n >= 1 && n <= 8;
}

bool BinaryScanner::scan() {
    constexpr std::size_t kTrailer = 32;
    if (size_ < kBinaryMagic.size() + 2 + kTrailer) {
        return fail("binary property list too short");
    }
    const unsigned char* trailer = bytes_ + size_ - kTrailer;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objectCount_ = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    tableOffset_ = readBigEndian(trailer + 24, 8);
    const std::uint64_t end = size_ - kTrailer;
    if (!isIntegerWidth(offsetSize_) || !isIntegerWidth(refSize_)) {
        return fail("bad offset or reference size in the trailer");
    }
    if (objectCount_ == 0 || objectCount_ > 2 * PropertyList::kMaxNodes + 1 || top >= objectCount_) {
        return fail("bad object count or top object in the trailer");
    }
    if (tableOffset_ <= kBinaryMagic.size() || tableOffset_ > end ||
        (end - tableOffset_) / offsetSize_ < objectCount_) {
        return fail("offset table outside the file");
    }
    state_.assign(objectCount_, State::Unseen);
    weight_.assign(objectCount_, 0);
    height_.assign(objectCount_, 0);
    std::uint64_t weight = 0;
    if (!measure(top, 0, weight)) {
        return false;
    }
    values_ = static_cast<std::size_t>(weight);
    return true;
}

bool BinaryScanner::readObject(std::uint64_t index, Object& object) {
    const std::uint64_t offset = readBigEndian(bytes_ + tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < kBinaryMagic.size() || offset >= tableOffset_) {
        return fail("object offset outside the object area");
    }
    const std::uint64_t end = tableOffset_;
    const unsigned char marker = bytes_[offset];
    object.type = marker >> 4;
    const unsigned info = marker & 0x0F;
    std::uint64_t position = offset + 1;
    const auto fits = [&](std::uint64_t length) { return length <= end - position; };

    std::uint64_t unit = 0;  // bytes per counted item, for the kinds that have a count
    switch (object.type) {
        case 0x0:  // false, true
            if (info != 0x8 && info != 0x9) {
                return fail("unsupported binary object marker");
            }
            return true;
        case 0x1:  // integer of 2^info bytes; 16-byte integers do not fit a Value
            if (info > 3 || !fits(std::uint64_t{1} << info)) {
                return fail(info > 3 ? "integer wider than 64 bits" : "truncated integer");
            }
            return true;
        case 0x2:  // real of 4 or 8 bytes
            if ((info != 2 && info != 3) || !fits(std::uint64_t{1} << info)) {
                return fail("malformed real");
            }
            return true;
        case 0x3:  // date
            if (info != 3 || !fits(8)) {
                return fail("malformed date");
            }
            return true;
        case 0x8:  // UID of info + 1 bytes
            if (!isIntegerWidth(info + 1) || !fits(info + 1)) {
                return fail("malformed UID");
            }
            return true;
        case 0x4:  // data
        case 0x5:  // ASCII text
            unit = 1;
            break;
        case 0x6:  // UTF-16 text
            unit = 2;
            break;
        case 0xA:  // array
        case 0xC:  // set
            unit = refSize_;
            break;
        case 0xD:  // dictionary: keys, then values
            unit = 2 * static_cast<std::uint64_t>(refSize_);
            break;
        default:
            return fail("unsupported binary object marker");
    }
    object.count = info;
    if (info == 0x0F) {
        if (!fits(1)) {
            return fail("truncated object");
        }
        const unsigned char countMarker = bytes_[position];
        const unsigned width = 1u << (countMarker & 0x0F);
        if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3 || !fits(1 + width)) {
            return fail("malformed object length");
        }
        object.count = readBigEndian(bytes_ + position + 1, width);
        position += 1 + width;
    }
    if (object.count > (end - position) / unit) {
        return fail("object runs past the object area");
    }
    object.payload = position;
    return true;
}

// Text without NUL (libplist 2.2 asserts on a key holding one) and, in UTF-16, without unpaired
// surrogates.
bool BinaryScanner::checkText(const Object& object) {
    if (object.type == 0x5) {
        if (std::memchr(bytes_ + object.payload, 0, object.count) != nullptr) {
            return fail("NUL in text");
        }
        return true;
    }
    for (std::uint64_t i = 0; i < object.count; ++i) {
        const auto unit = static_cast<std::uint16_t>(readBigEndian(bytes_ + object.payload + 2 * i, 2));
        if (unit == 0) {
            return fail("NUL in text");
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const std::uint16_t next =
                i + 1 < object.count
                    ? static_cast<std::uint16_t>(readBigEndian(bytes_ + object.payload + 2 * (i + 1), 2))
                    : 0;
            if (next < 0xDC00 || next > 0xDFFF) {
                return fail("malformed UTF-16 text");
            }
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return fail("malformed UTF-16 text");
        }
    }
    return true;
}

// enclosing: the number of containers around this object on the current path.
bool BinaryScanner::measure(std::uint64_t index, int enclosing, std::uint64_t& weight) {
    if (state_[index] == State::Done) {
        if (enclosing + height_[index] > PropertyList::kMaxDepth) {
            return fail("nested deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
        }
        weight = weight_[index];
        return true;
    }
    if (state_[index] == State::OnPath) {
        return fail("reference cycle");
    }
    Object object;
    if (!readObject(index, object)) {
        return false;
    }
    if ((object.type == 0x5 || object.type == 0x6) && !checkText(object)) {
        return false;
    }
    const bool container = object.type == 0xA || object.type == 0xC || object.type == 0xD;
    if (!container) {
        state_[index] = State::Done;
        weight_[index] = weight = 1;
        return true;
    }
    if (enclosing + 1 > PropertyList::kMaxDepth) {
        return fail("nested deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
    }
    state_[index] = State::OnPath;
    std::uint64_t total = 1;
    int height = 1;
    const bool dictionary = object.type == 0xD;
    for (std::uint64_t i = 0; i < object.count; ++i) {
        if (dictionary) {
            const std::uint64_t key = ref(object, i);
            Object keyObject;
            if (key >= objectCount_ || !readObject(key, keyObject)) {
                return fail(error_.empty() ? "reference to a missing object" : error_);
            }
            if (keyObject.type != 0x5 && keyObject.type != 0x6) {
                return fail("dictionary key that is not a string");
            }
            if (!checkText(keyObject)) {
                return false;
            }
        }
        const std::uint64_t child = ref(object, dictionary ? object.count + i : i);
        if (child >= objectCount_) {
            return fail("reference to a missing object");
        }
        std::uint64_t childWeight = 0;
        if (!measure(child, enclosing + 1, childWeight)) {
            return false;
        }
        total += childWeight;
        if (total > PropertyList::kMaxNodes) {
            return fail("more than " + std::to_string(PropertyList::kMaxNodes) +
                        " values once shared objects expand");
        }
        height = std::max(height, 1 + height_[child]);
    }
    state_[index] = State::Done;
    weight_[index] = weight = total;
    height_[index] = static_cast<std::uint16_t>(height);
    return true;
}

}  // namespace

bool checkBinary(std::string_view bytes, std::size_t& values, std::string& error) {
    BinaryScanner scanner(bytes);
    if (!scanner.scan()) {
        error = scanner.error();
        return false;
    }
    values = scanner.values();
    return true;
}

}  // namespace platform::plistdetail
