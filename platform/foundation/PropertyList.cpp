#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyListDetail.h"

// Reading goes through libplist 2.2, which is lenient and trusting: its XML reader takes a
// truncated dictionary for an empty one, a key for a value and "010" for 8; its binary reader
// expands every reference to a shared object anew (so a small file can describe an exponentially
// large tree), recurses once per nesting level and asserts on a key holding NUL. So every input is
// checked first (PropertyListXmlInput.cpp, PropertyListBinaryInput.cpp), by a strict scanner of the subset of
// XML that property lists use or by a walk over the binary object table, and only input that passes (well
// formed, within kMaxDepth, kMaxNodes and kMaxBytes) is handed to libplist. The tree libplist builds must
// then hold exactly the number of values the check counted.
//
// XML is written by libplist (its reals carry 17 significant digits, so they read back exactly),
// from texts cleaned first of the characters XML 1.0 cannot hold, which libplist would write as
// they are; carriage returns are then written as "&#13;", since XML readers turn a bare one into a
// line feed.
// Binary property lists are written by BinaryPropertyListWriter.cpp, since libplist 2.2's binary
// writer takes quadratic time on large lists.
//
// libplist 2.2 keeps dates as a double (seconds since 2001) but its API reads and writes them only
// as 32-bit seconds plus microseconds, and reads pre-2001 fractions with the wrong sign; dates
// therefore go in and out of libplist through a one-object binary property list, where the double
// is stored as it is.

namespace platform {

namespace {

using plistdetail::kBinaryMagic;
using plistdetail::kSecondsFrom1970To2001;
using plistdetail::readBigEndian;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// ---------------------------------------------------------------------------------------------
// Dates, through a one-object binary property list.

PlistPtr makeDateNode(double secondsSince2001) {
    unsigned char bytes[8 + 9 + 1 + 32] = {};
    std::memcpy(bytes, kBinaryMagic.data(), kBinaryMagic.size());
    bytes[8] = 0x33;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        bytes[9 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    bytes[17] = 8;  // the offset table: the object at offset 8
    unsigned char* trailer = bytes + 18;
    trailer[6] = 1;    // offset size
    trailer[7] = 1;    // reference size
    trailer[15] = 1;   // one object
    trailer[31] = 17;  // offset table at 17
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes), sizeof bytes, &node);
    if (node && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        node = nullptr;
    }
    return PlistPtr(node);
}

std::optional<double> readDateNode(plist_t node) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    if (!raw) {
        return std::nullopt;
    }
    std::unique_ptr<char, FreeDeleter> owner(raw);
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw);
    if (length < 8 + 9 + 1 + 32) {
        return std::nullopt;
    }
    const unsigned char* trailer = bytes + length - 32;
    const unsigned offsetSize = trailer[6];
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    const std::uint64_t table = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || table > length - 32 ||
        top >= (length - 32 - table) / offsetSize) {
        return std::nullopt;
    }
    const std::uint64_t offset = readBigEndian(bytes + table + top * offsetSize, offsetSize);
    if (offset + 9 > table || bytes[offset] != 0x33) {
        return std::nullopt;
    }
    const std::uint64_t bits = readBigEndian(bytes + offset + 1, 8);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// ---------------------------------------------------------------------------------------------
// libplist nodes to Values.

class NodeReader {
public:
    std::optional<Value> read(plist_t node, int depth);
    std::size_t nodes() const { return nodes_; }
    const std::string& error() const { return error_; }

private:
    std::nullopt_t fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return std::nullopt;
    }
    std::size_t nodes_ = 0;
    std::string error_;
};

std::optional<Value> NodeReader::read(plist_t node, int depth) {
    if (++nodes_ > PropertyList::kMaxNodes) {
        return fail("too many values");
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            const std::string_view view = text ? std::string_view(text, length) : std::string_view();
            if (!plistdetail::isPlainUtf8(view)) {
                return fail("text that is not UTF-8 or holds NUL");
            }
            return Value(view);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
            return Value(bytes ? Value::Bytes(begin, begin + length) : Value::Bytes{});
        }
        case PLIST_DATE: {
            const std::optional<double> since2001 = readDateNode(node);
            if (!since2001) {
                return fail("unreadable date");
            }
            const double since1970 = *since2001 + kSecondsFrom1970To2001;
            if (!plistdetail::isSupportedDate(since1970)) {
                return fail("a date outside the years 1 to 9999");
            }
            return Value(Date{since1970});
        }
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            if (uid > std::numeric_limits<std::uint32_t>::max()) {
                return fail("UID beyond 32 bits");
            }
            return plistdetail::makeUid(uid);
        }
        case PLIST_ARRAY: {
            if (depth >= PropertyList::kMaxDepth) {
                return fail("nested too deep");
            }
            Value::Array array;
            array.reserve(plist_array_get_size(node));
            plist_array_iter iter = nullptr;
            plist_array_new_iter(node, &iter);
            std::unique_ptr<void, FreeDeleter> iterOwner(iter);
            while (true) {
                plist_t item = nullptr;
                plist_array_next_item(node, iter, &item);
                if (!item) {
                    break;
                }
                std::optional<Value> value = read(item, depth + 1);
                if (!value) {
                    return std::nullopt;
                }
                array.push_back(std::move(*value));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            if (depth >= PropertyList::kMaxDepth) {
                return fail("nested too deep");
            }
            Value::Dictionary::Entries entries;
            entries.reserve(plist_dict_get_size(node));
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            std::unique_ptr<void, FreeDeleter> iterOwner(iter);
            while (true) {
                char* rawKey = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &rawKey, &item);
                std::unique_ptr<char, FreeDeleter> key(rawKey);
                if (!item) {
                    break;
                }
                const std::string_view keyText = key ? std::string_view(key.get()) : std::string_view();
                if (!plistdetail::isPlainUtf8(keyText)) {
                    return fail("key that is not UTF-8");
                }
                std::optional<Value> value = read(item, depth + 1);
                if (!value) {
                    return std::nullopt;
                }
                entries.emplace_back(std::string(keyText), std::move(*value));
            }
            // In the file's order, which need not be sorted: sorted once.
            return Value(Value::Dictionary::withLastOfEqualKeys(std::move(entries)));
        }
        case PLIST_KEY:
        case PLIST_NONE:
            break;
    }
    return fail("unexpected node kind");
}

// ---------------------------------------------------------------------------------------------
// Values to libplist nodes.

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length of the character at text[at] that XML 1.0 cannot hold, or 0: a C0 control other
// than tab, line feed and carriage return, U+FFFE or U+FFFF. The text is UTF-8 already (so it
// holds no surrogates, and 0xEF starts a character).
std::size_t nonXmlCharacterAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20) {
        return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    }
    if (c == 0xEF && text.size() - at >= 3 && text[at + 1] == '\xBF' &&
        (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
        return 3;
    }
    return 0;
}

// Values to libplist nodes, for libplist's XML writer. Texts and keys holding characters XML
// cannot hold are written with U+FFFD in their place; a key that then names an entry already
// there (an untouched key, or an earlier cleaned one) is left out.
class NodeWriter : public plistdetail::WriterBase {
public:
    PlistPtr write(const Value& value, int depth);
    // How many texts and keys were cleaned, and how many entries left out.
    std::size_t cleaned() const { return cleaned_; }
    std::size_t leftOut() const { return leftOut_; }

private:
    std::string xmlText(const std::string& text);

    std::size_t cleaned_ = 0;
    std::size_t leftOut_ = 0;
};

std::string NodeWriter::xmlText(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && nonXmlCharacterAt(text, at) == 0) {
        ++at;
    }
    if (at == text.size()) {
        return text;
    }
    ++cleaned_;
    std::string out = text.substr(0, at);
    while (at < text.size()) {
        if (const std::size_t length = nonXmlCharacterAt(text, at)) {
            out += kReplacementCharacter;
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

PlistPtr NodeWriter::write(const Value& value, int depth) {
    if (!check(value, depth)) {
        return nullptr;
    }
    switch (value.kind()) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Bool:
            return PlistPtr(plist_new_bool(*value.asBool() ? 1 : 0));
        case Value::Kind::Integer:
            return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*value.asInteger())));
        case Value::Kind::Real:
            return PlistPtr(plist_new_real(*value.asReal()));
        case Value::Kind::String:
            return PlistPtr(plist_new_string(xmlText(*value.asString()).c_str()));
        case Value::Kind::Data: {
            static const char kNothing = 0;
            const Value::Bytes& bytes = *value.asData();
            const char* begin = bytes.empty() ? &kNothing : reinterpret_cast<const char*>(bytes.data());
            return PlistPtr(plist_new_data(begin, bytes.size()));
        }
        case Value::Kind::Date: {
            // The XML form holds whole seconds; round down here, since libplist would truncate
            // towards 2001.
            PlistPtr node =
                makeDateNode(std::floor(value.asDate()->secondsSince1970 - kSecondsFrom1970To2001));
            if (!node) {
                fail("libplist could not make a date");
            }
            return node;
        }
        case Value::Kind::Array: {
            PlistPtr array(plist_new_array());
            std::size_t index = 0;
            for (const Value& item : *value.asArray()) {
                PlistPtr child = write(item, depth + 1);
                if (!child) {
                    failedBelow("[" + std::to_string(index) + "]");
                    return nullptr;
                }
                plist_array_append_item(array.get(), child.release());
                ++index;
            }
            return array;
        }
        case Value::Kind::Dictionary: {
            PlistPtr dictionary(plist_new_dict());
            const Value::Dictionary& entries = *value.asDictionary();
            for (const auto& [key, item] : entries) {
                const std::string name = xmlText(key);
                if (name != key &&
                    (entries.contains(name) || plist_dict_get_item(dictionary.get(), name.c_str()))) {
                    ++leftOut_;
                    continue;
                }
                PlistPtr child = write(item, depth + 1);
                if (!child) {
                    failedBelow("/" + key);
                    return nullptr;
                }
                plist_dict_set_item(dictionary.get(), name.c_str(), child.release());
            }
            return dictionary;
        }
    }
    return nullptr;
}

std::string describeFormat(std::string_view bytes) {
    return bytes.starts_with(kBinaryMagic) ? "binary property list" : "XML property list";
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace plistdetail {

std::optional<std::uint64_t> uidOf(const Value& value) {
    const Value::Dictionary* dictionary = value.asDictionary();
    if (!dictionary || dictionary->size() != 1) {
        return std::nullopt;
    }
    const auto& [key, uid] = *dictionary->begin();
    const std::int64_t* n = uid.asInteger();
    if (key != kUidKey || !n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*n);
}

Value makeUid(std::uint64_t uid) {
    return Value::dictionary({{std::string(kUidKey), Value(static_cast<std::int64_t>(uid))}});
}

bool isPlainUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c == 0) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (n - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<Value> parse(std::string_view bytes, std::string& error) {
    if (bytes.size() > PropertyList::kMaxBytes) {
        error = "property list of " + std::to_string(bytes.size()) + " bytes is over the limit";
        return std::nullopt;
    }
    const bool binary = bytes.starts_with(kBinaryMagic);
    std::size_t expectedValues = 0;
    plist_t raw = nullptr;
    if (binary) {
        if (!checkBinary(bytes, expectedValues, error)) {
            error = "damaged binary property list: " + error;
            return std::nullopt;
        }
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    } else {
        if (bytes.starts_with(kUtf8Bom)) {
            bytes.remove_prefix(kUtf8Bom.size());
        }
        if (!checkXml(bytes, expectedValues, error)) {
            error = "damaged XML property list: " + error;
            return std::nullopt;
        }
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    }
    PlistPtr root(raw);
    const std::string kind = describeFormat(bytes);
    if (!root) {
        error = "libplist could not read the " + kind;
        return std::nullopt;
    }
    NodeReader reader;
    std::optional<Value> value = reader.read(root.get(), 0);
    if (!value) {
        error = "damaged " + kind + ": " + reader.error();
        return std::nullopt;
    }
    if (reader.nodes() != expectedValues) {
        error = "damaged " + kind + ": libplist read " + std::to_string(reader.nodes()) + " values where " +
                std::to_string(expectedValues) + " were expected";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> serialize(const Value& value, PropertyList::Format format, bool writeUids,
                                     std::string& error) {
    if (format == PropertyList::Format::Binary) {
        std::string bytes;
        if (!writeBinary(value, writeUids, bytes, error)) {
            return std::nullopt;
        }
        return bytes;
    }
    // In XML a UID is spelled as the dictionary {"CF$UID": n} anyway.
    NodeWriter writer;
    PlistPtr root = writer.write(value, 0);
    if (!root) {
        error = writer.error();
        return std::nullopt;
    }
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &raw, &length);
    if (!raw) {
        error = "libplist could not write the property list";
        return std::nullopt;
    }
    // libplist lays out its markup with line feeds and tabs only, so every carriage return is one
    // of a text or a key.
    const std::string_view written(raw, length);
    std::string bytes;
    bytes.reserve(written.size());
    std::size_t from = 0;
    for (std::size_t cr = written.find('\r'); cr != std::string_view::npos; cr = written.find('\r', from)) {
        bytes.append(written.substr(from, cr - from));
        bytes.append("&#13;");
        from = cr + 1;
    }
    bytes.append(written.substr(from));
    plist_to_xml_free(raw);
    if (writer.cleaned() > 0) {
        // Counts only: the texts are the user's.
        Log::warning("XML property list: " + std::to_string(writer.cleaned()) +
                     (writer.cleaned() == 1 ? " text or key" : " texts or keys") +
                     " held characters XML cannot hold, written as U+FFFD" +
                     (writer.leftOut() > 0 ? "; " + std::to_string(writer.leftOut()) +
                                                 " entries whose keys then met others left out"
                                           : ""));
    }
    return bytes;
}

}  // namespace plistdetail

std::optional<Value> PropertyList::parse(std::string_view bytes) {
    std::string error;
    std::optional<Value> value = plistdetail::parse(bytes, error);
    if (!value) {
        Log::warning("property list refused: " + error);
    }
    return value;
}

std::optional<std::string> PropertyList::serialize(const Value& value, Format format) {
    std::string error;
    std::optional<std::string> bytes = plistdetail::serialize(value, format, false, error);
    if (!bytes) {
        Log::warning("cannot write a property list: " + error);
    }
    return bytes;
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = Files::read(path);
    if (!bytes) {
        return std::nullopt;
    }
    std::string error;
    std::optional<Value> value = plistdetail::parse(*bytes, error);
    if (!value) {
        Log::warning("property list " + path.string() + " refused: " + error);
    }
    return value;
}

bool PropertyList::writeFile(const std::filesystem::path& path, const Value& value, Format format) {
    std::string error;
    const std::optional<std::string> bytes = plistdetail::serialize(value, format, false, error);
    if (!bytes) {
        Log::warning("property list " + path.string() + " not written: " + error);
        return false;
    }
    return Files::writeAtomically(path, *bytes);
}

Value PropertyList::withoutNulls(const Value& value) {
    if (const Value::Array* array = value.asArray()) {
        Value::Array kept;
        kept.reserve(array->size());
        for (const Value& item : *array) {
            if (!item.isNull()) {
                kept.push_back(withoutNulls(item));
            }
        }
        return Value(std::move(kept));
    }
    if (const Value::Dictionary* dictionary = value.asDictionary()) {
        Value::Dictionary kept;
        for (const auto& [key, item] : *dictionary) {
            if (!item.isNull()) {
                kept.emplace_hint(kept.end(), key, withoutNulls(item));
            }
        }
        return Value(std::move(kept));
    }
    return value;
}

namespace {

// Builds the storable copy, counting what it had to change.
class StorableCopy {
public:
    std::size_t changed = 0;

    // std::nullopt when the value is left out.
    std::optional<Value> copy(const Value& value, int depth) {
        switch (value.kind()) {
            case Value::Kind::Null:
                ++changed;
                return std::nullopt;
            case Value::Kind::String:
                return text(*value.asString());
            case Value::Kind::Date:
                if (!plistdetail::isSupportedDate(value.asDate()->secondsSince1970)) {
                    ++changed;
                    return std::nullopt;
                }
                return value;
            case Value::Kind::Array:
            case Value::Kind::Dictionary:
                if (depth >= PropertyList::kMaxDepth) {
                    ++changed;
                    return std::nullopt;
                }
                return value.isArray() ? array(*value.asArray(), depth)
                                       : dictionary(*value.asDictionary(), depth);
            default:
                return value;
        }
    }

private:
    std::optional<std::string> text(const std::string& original) {
        if (original.find('\0') == std::string::npos) {
            if (plistdetail::isPlainUtf8(original)) {
                return original;
            }
            ++changed;
            return std::nullopt;
        }
        std::string cleaned = original;
        std::erase(cleaned, '\0');
        ++changed;
        if (!plistdetail::isPlainUtf8(cleaned)) {
            return std::nullopt;
        }
        return cleaned;
    }

    Value array(const Value::Array& items, int depth) {
        Value::Array kept;
        kept.reserve(items.size());
        for (const Value& item : items) {
            if (std::optional<Value> copied = copy(item, depth + 1)) {
                kept.push_back(std::move(*copied));
            }
        }
        return Value(std::move(kept));
    }

    Value dictionary(const Value::Dictionary& entries, int depth) {
        Value::Dictionary kept;
        // Clean keys first, so that an untouched key wins over one that only matches once cleaned.
        for (const auto& [key, item] : entries) {
            if (key.find('\0') == std::string::npos && plistdetail::isPlainUtf8(key)) {
                if (std::optional<Value> copied = copy(item, depth + 1)) {
                    kept.emplace(key, std::move(*copied));
                }
            }
        }
        for (const auto& [key, item] : entries) {
            if (key.find('\0') == std::string::npos && plistdetail::isPlainUtf8(key)) {
                continue;
            }
            std::optional<std::string> cleaned = text(key);
            if (!cleaned || kept.contains(*cleaned)) {
                continue;
            }
            if (std::optional<Value> copied = copy(item, depth + 1)) {
                kept.emplace(std::move(*cleaned), std::move(*copied));
            }
        }
        return Value(std::move(kept));
    }
};

}  // namespace

Value PropertyList::storable(const Value& value, std::string_view what, int level) {
    StorableCopy copier;
    std::optional<Value> copied = copier.copy(value, level);
    if (copier.changed > 0) {
        Log::warning(std::string(what) + ": " + std::to_string(copier.changed) +
                     (copier.changed == 1 ? " value" : " values") +
                     " a property list cannot hold cleaned or left out");
    }
    return copied ? std::move(*copied) : Value();
}

}  // namespace platform
