/*
 * Checks the text of an XML property list before libplist reads it, without building any value.
 * XmlScanner reads the text once from left to right, keeping only a stack of open arrays and
 * dictionaries and a few flags for where it stands in the document. scan dispatches on each "<" to
 * comments, processing instructions, the DOCTYPE, closeElement or openElement. openElement reads
 * each scalar to its closing tag with readText, which resolves entities into content_, and then
 * checks that text with the free validators (isIntegerText, isRealText, isDateText, isBase64Text).
 * valueDone then records the finished value or key. checkXml returns the first error, with its
 * byte offset, or the number of values read.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListDetail.h"

// The check that every XML property list passes before libplist 2.2 reads it (see PropertyList.cpp
// for why): a strict scanner of the XML that property lists use.

namespace platform::plistdetail {

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Strips the four XML white-space characters from both ends. The integer and real checks call it,
// so spaces around a number are accepted; the date and base64 checks do not.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isXmlDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isXmlDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Only called on characters that isHexDigit accepted. Setting bit 0x20 lowercases an ASCII letter,
// so 'F' and 'f' both give 15.
int hexValue(char c) {
    return isXmlDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Encodes one code point as UTF-8 in one to four bytes. readEntity calls it only with values from
// 1 to 0x10FFFF, surrogates excluded, so every sequence written is well formed.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// <integer> text as libplist reads it (strtoull/strtoll with base 0), restricted to what means the
// same everywhere: decimal without leading zeros or 0x-hexadecimal, within int64.
bool isIntegerText(std::string_view text) {
    // A sign comes off first, so "-0x10" and "+7" are read by the same digit loops, and a lone
    // sign fails on the empty check.
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    // The magnitude may reach 2^63 for a negative number, 2^63 - 1 otherwise.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    // "0x" needs at least one digit after it; a bare "0x" falls through to the decimal path, where
    // the leading-zero rule refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        for (char c : text) {
            // Testing magnitude > limit >> 4 before the shift keeps the shift from losing bits.
            // The value after the last digit may still pass the limit, so the final comparison
            // below is needed.
            if (!isHexDigit(c) || magnitude > (limit >> 4)) {
                return false;
            }
            magnitude = (magnitude << 4) | static_cast<std::uint64_t>(hexValue(c));
        }
        return magnitude <= limit;
    }
    // A lone "0" is accepted, but "007" is refused.
    if (text.size() > 1 && text[0] == '0') {
        return false;  // libplist would read it as octal
    }
    for (char c : text) {
        if (!isXmlDigit(c)) {
            return false;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Guards magnitude * 10 + digit <= limit without overflow. With "9223372036854775808" and
        // no sign, the last step has magnitude 922337203685477580 against (limit - 8) / 10 =
        // 922337203685477579 and fails. With a leading "-", the bound is 922337203685477580 and
        // the text is accepted as -2^63.
        if (magnitude > (limit - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// Folds case by setting bit 0x20 on both sides. Every word compared here is made only of letters,
// for which that fold is exact.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// <real> text: a decimal number (what libplist and others write), or nan / inf / infinity with an
// optional sign. No hexadecimal floats, no locale-specific commas.
bool isRealText(std::string_view text) {
    text = trimmed(text);
    // The sign is dropped before the nan and inf words are compared, so "-inf" and "+NaN" pass.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (equalsIgnoringCase(text, "nan") || equalsIgnoringCase(text, "inf") ||
        equalsIgnoringCase(text, "infinity")) {
        return true;
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isXmlDigit(text[i])) {
        ++i;
        ++digits;
    }
    // The integer and fraction digits are counted together, so "5.", ".5" and "5" all pass, but
    // "." alone fails the digits check.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isXmlDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    // An exponent must have at least one digit after its optional sign: "1e" and "1e+" are
    // refused.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < text.size() && isXmlDigit(text[i])) {
            ++i;
        }
        if (i == exponentStart) {
            return false;
        }
    }
    return i == text.size();
}

// <date> text as written by libplist and others: Y-MM-DDTHH:MM:SSZ with a year of one to four
// digits.
bool isDateText(std::string_view text) {
    // The text is not trimmed, so white space around a date is refused. There is no sign, so year
    // 0 passes this check.
    std::size_t yearDigits = 0;
    while (yearDigits < text.size() && isXmlDigit(text[yearDigits])) {
        ++yearDigits;
    }
    if (yearDigits < 1 || yearDigits > 4) {
        return false;
    }
    const std::string_view rest = text.substr(yearDigits);
    // Each 'd' stands for one digit, and every other character must match exactly. After a year of
    // four digits, "2001-01-01T00:00:00Z" leaves the 16-character rest "-01-01T00:00:00Z".
    constexpr std::string_view pattern = "-dd-ddTdd:dd:ddZ";
    if (rest.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd' ? !isXmlDigit(rest[i]) : rest[i] != pattern[i]) {
            return false;
        }
    }
    // Reads the two digits at rest[at] and rest[at + 1]. In the rest, the month is at 1, the day
    // at 4, the hour at 7, the minute at 10 and the second at 13.
    const auto two = [&](std::size_t at) { return (rest[at] - '0') * 10 + (rest[at + 1] - '0'); };
    const int month = two(1);
    const int day = two(4);
    // Only ranges are checked: the day may be up to 31 in any month, and the second may be 60.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && two(7) <= 23 && two(10) <= 59 &&
           two(13) <= 60;
}

// <data> text: padded base64, with white space anywhere.
bool isBase64Text(std::string_view text) {
    // count includes the '=' characters but not white space. "QQ==" gives count 4 and padding 2
    // and passes, and empty content passes with count 0.
    std::size_t count = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (isXmlSpace(c)) {
            continue;
        }
        const bool alphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isXmlDigit(c) || c == '+' || c == '/';
        if (c == '=') {
            ++padding;
        } else if (!alphabet || padding > 0) {
            return false;
        }
        ++count;
    }
    return count % 4 == 0 && padding <= 2;
}

// ---------------------------------------------------------------------------------------------
// The XML check.

// Scans an XML property list without building anything: one value (optionally inside <plist>),
// preceded by at most an XML declaration, processing instructions, a DOCTYPE without internal
// subset and comments, followed by nothing but comments. Dictionaries alternate <key> and a value,
// with no key twice; scalar texts follow their kind's syntax. Iterative, so any nesting is safe to
// scan.
class XmlScanner {
public:
    explicit XmlScanner(std::string_view text) : text_(text) {}

    bool scan();
    const std::string& error() const { return error_; }
    std::size_t values() const { return values_; }

private:
    enum class Tag { Plist, Array, Dict, Key, String, Integer, Real, Date, Data, True, False, Unknown };

    // One open array or dictionary. keys holds the keys seen so far in a dictionary, so that a
    // repeated key can be refused.
    struct Frame {
        Tag tag;
        bool awaitingValue = false;  // a dictionary whose last key has no value yet
        std::set<std::string, std::less<>> keys;
    };

    static Tag tagNamed(std::string_view name);
    static std::string_view nameOf(Tag tag);

    // Only the first message is kept, with the byte offset where it happened. Later failures,
    // including fallback messages from callers, do not overwrite it.
    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message) + " (at byte " + std::to_string(pos_) + ")";
        }
        return false;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    bool startsWith(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }
    void skipSpace() {
        while (!atEnd() && isXmlSpace(text_[pos_])) {
            ++pos_;
        }
    }

    bool skipComment();
    bool skipProcessingInstruction();
    bool skipDoctype();
    std::string_view readName();
    bool readPlistAttributes();
    bool readTagEnd(bool& selfClosing);
    bool readClosingTag(Tag tag);
    bool readText(Tag tag, bool markupAllowed);
    bool readEntity();

    bool openElement();
    bool closeElement();
    bool valueDone(Tag tag);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
    std::size_t values_ = 0;
    // Holds only arrays and dictionaries; plist is tracked by the flags below. Its size is the
    // current nesting depth.
    std::vector<Frame> stack_;  // open arrays and dictionaries
    std::string content_;       // the current scalar's content_, entities resolved
    bool sawDoctype_ = false;
    bool inPlist_ = false;
    bool sawPlist_ = false;
    bool sawRoot_ = false;
};

XmlScanner::Tag XmlScanner::tagNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Tag> kTags[] = {
        {"plist", Tag::Plist},   {"array", Tag::Array},     {"dict", Tag::Dict},   {"key", Tag::Key},
        {"string", Tag::String}, {"integer", Tag::Integer}, {"real", Tag::Real},   {"date", Tag::Date},
        {"data", Tag::Data},     {"true", Tag::True},       {"false", Tag::False},
    };
    for (const auto& [tagName, tag] : kTags) {
        if (tagName == name) {
            return tag;
        }
    }
    return Tag::Unknown;
}

std::string_view XmlScanner::nameOf(Tag tag) {
    switch (tag) {
        case Tag::Plist:
            return "plist";
        case Tag::Array:
            return "array";
        case Tag::Dict:
            return "dict";
        case Tag::Key:
            return "key";
        case Tag::String:
            return "string";
        case Tag::Integer:
            return "integer";
        case Tag::Real:
            return "real";
        case Tag::Date:
            return "date";
        case Tag::Data:
            return "data";
        case Tag::True:
            return "true";
        case Tag::False:
            return "false";
        case Tag::Unknown:
            break;
    }
    return "?";
}

bool XmlScanner::skipComment() {
    // The search begins after "<!--", so that "<!-->" is not taken as a whole comment.
    const std::size_t end = text_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) {
        return fail("unterminated comment");
    }
    pos_ = end + 3;
    return true;
}

// Like libplist, a double-quoted part may hold "?>".
bool XmlScanner::skipProcessingInstruction() {
    // Steps past "<?". Double-quoted parts are skipped whole, so a "?>" inside them does not end
    // the instruction. Single quotes get no special treatment.
    pos_ += 2;
    while (!atEnd()) {
        if (text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) {
                return fail("unterminated quote in a processing instruction");
            }
            pos_ = close + 1;
        } else if (startsWith("?>")) {
            pos_ += 2;
            return true;
        } else {
            ++pos_;
        }
    }
    return fail("unterminated processing instruction");
}

bool XmlScanner::skipDoctype() {
    // Both quote kinds are skipped whole. Any "[" or "<" outside quotes is refused, so no internal
    // subset can declare entities, and readEntity only has to know the predefined five.
    pos_ += 9;  // <!DOCTYPE
    while (!atEnd()) {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            const std::size_t close = text_.find(c, pos_ + 1);
            if (close == std::string_view::npos) {
                return fail("unterminated quote in the DOCTYPE");
            }
            pos_ = close + 1;
        } else if (c == '[' || c == '<') {
            return fail("DOCTYPE with an internal subset");
        } else if (c == '>') {
            ++pos_;
            return true;
        } else {
            ++pos_;
        }
    }
    return fail("unterminated DOCTYPE");
}

// ASCII letters only. The result may be empty, which tagNamed maps to Unknown.
std::string_view XmlScanner::readName() {
    const std::size_t start = pos_;
    while (!atEnd() &&
           ((text_[pos_] >= 'a' && text_[pos_] <= 'z') || (text_[pos_] >= 'A' && text_[pos_] <= 'Z'))) {
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
}

// Attributes of <plist>, double-quoted (version="1.0"), up to and including the ">".
bool XmlScanner::readPlistAttributes() {
    while (true) {
        const std::size_t before = pos_;
        skipSpace();
        if (atEnd()) {
            return fail("unterminated <plist> tag");
        }
        if (text_[pos_] == '>') {
            ++pos_;
            return true;
        }
        // Each attribute must follow white space. This refuses "<plist/>" as well as attributes
        // run together, such as version="1.0"x="y".
        if (pos_ == before) {
            return fail("malformed <plist> tag");
        }
        if (readName().empty()) {
            return fail("malformed attribute in <plist>");
        }
        skipSpace();
        if (atEnd() || text_[pos_] != '=') {
            return fail("malformed attribute in <plist>");
        }
        ++pos_;
        skipSpace();
        if (atEnd() || text_[pos_] != '"') {
            return fail("malformed attribute in <plist>");
        }
        const std::size_t close = text_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            return fail("unterminated attribute in <plist>");
        }
        const std::string_view value = text_.substr(pos_ + 1, close - pos_ - 1);
        // The value is only checked, never used; quotes must be double and the value may not hold
        // markup characters.
        if (value.find_first_of("<>&") != std::string_view::npos) {
            return fail("malformed attribute in <plist>");
        }
        pos_ = close + 1;
    }
}

// After an element name: optional white space, then ">" or "/>".
bool XmlScanner::readTagEnd(bool& selfClosing) {
    // Elements other than plist take no attributes, only optional white space before ">" or "/>".
    skipSpace();
    if (startsWith("/>")) {
        pos_ += 2;
        selfClosing = true;
        return true;
    }
    if (startsWith(">")) {
        ++pos_;
        selfClosing = false;
        return true;
    }
    return fail("malformed tag");
}

// At "</": the name must be the given tag's.
bool XmlScanner::readClosingTag(Tag tag) {
    // Steps past "</". White space is allowed only between the name and ">".
    pos_ += 2;
    const std::string_view name = readName();
    if (name != nameOf(tag)) {
        return fail("</" + std::string(name) + "> closes <" + std::string(nameOf(tag)) + ">");
    }
    skipSpace();
    if (atEnd() || text_[pos_] != '>') {
        return fail("malformed closing tag");
    }
    ++pos_;
    return true;
}

// At "&": the five XML entities and character references (at most 8 characters between "&" and
// ";", as libplist allows), which must name a Unicode scalar value other than NUL.
bool XmlScanner::readEntity() {
    const std::size_t semicolon = text_.find(';', pos_ + 1);
    // Refuses a missing ";", an empty name ("&;") and names longer than 8 characters. Since the
    // search looks at the whole rest of the text, a stray "&" fails here rather than further on.
    if (semicolon == std::string_view::npos || semicolon - pos_ - 1 > 8 || semicolon == pos_ + 1) {
        return fail("malformed entity");
    }
    const std::string_view name = text_.substr(pos_ + 1, semicolon - pos_ - 1);
    pos_ = semicolon + 1;
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
    };
    for (const auto& [entity, c] : kEntities) {
        if (name == entity) {
            content_ += c;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return fail("unknown entity &" + std::string(name) + ";");
    }
    // "&#65;" gives 'A' and "&#x1F600;" gives a four-byte UTF-8 sequence. Checking the limit after
    // every digit keeps the uint32 from overflowing, since the largest intermediate value is
    // 0x10FFFF * 16 + 15.
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return fail("malformed character reference");
    }
    std::uint32_t codePoint = 0;
    for (char c : digits) {
        if (hex ? !isHexDigit(c) : !isXmlDigit(c)) {
            return fail("malformed character reference");
        }
        codePoint = codePoint * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? hexValue(c) : c - '0');
        if (codePoint > 0x10FFFF) {
            return fail("character reference beyond Unicode");
        }
    }
    if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return fail("character reference to a non-character");
    }
    appendUtf8(content_, codePoint);
    return true;
}

// The content of a scalar element up to and including its closing tag. Keys and strings may hold
// entities, CDATA sections and comments; the others only plain content_.
bool XmlScanner::readText(Tag tag, bool markupAllowed) {
    content_.clear();
    while (true) {
        // The explicit length 3 puts the NUL byte in the search set. A plain "<&\0" literal would
        // make a view that ends before it.
        const std::size_t stop = text_.find_first_of(std::string_view("<&\0", 3), pos_);
        if (stop == std::string_view::npos) {
            pos_ = text_.size();
            return fail("unterminated <" + std::string(nameOf(tag)) + ">");
        }
        // content_ keeps the resolved text after the return; openElement checks it and valueDone
        // uses it for keys.
        content_.append(text_.substr(pos_, stop - pos_));
        pos_ = stop;
        const char c = text_[pos_];
        if (c == '\0') {
            return fail("NUL byte in XML text");
        }
        if (c == '&') {
            if (!markupAllowed) {
                return fail("entity inside <" + std::string(nameOf(tag)) + ">");
            }
            if (!readEntity()) {
                return false;
            }
            continue;
        }
        if (startsWith("</")) {
            return readClosingTag(tag);
        }
        // A comment inside a key or a string adds nothing to its content. CDATA content is taken
        // as it stands, NUL excepted; 9 is the length of "<![CDATA[".
        if (markupAllowed && startsWith("<!--")) {
            if (!skipComment()) {
                return false;
            }
            continue;
        }
        if (markupAllowed && startsWith("<![CDATA[")) {
            const std::size_t end = text_.find("]]>", pos_ + 9);
            if (end == std::string_view::npos) {
                return fail("unterminated CDATA section");
            }
            const std::string_view cdata = text_.substr(pos_ + 9, end - pos_ - 9);
            if (cdata.find('\0') != std::string_view::npos) {
                return fail("NUL byte in XML text");
            }
            content_.append(cdata);
            pos_ = end + 3;
            continue;
        }
        // Any other "<", such as a nested element, is refused. In the other scalars, so is any
        // "&".
        return fail("markup inside <" + std::string(nameOf(tag)) + ">");
    }
}

bool XmlScanner::valueDone(Tag tag) {
    if (tag == Tag::Key) {
        // openElement accepts a key only when the innermost frame is a dictionary, so back() is
        // that dictionary. Keys do not count as values.
        Frame& dict = stack_.back();
        if (!dict.keys.insert(content_).second) {
            // The message quotes at most the first 40 bytes of the key.
            return fail("key \"" + content_.substr(0, 40) + "\" appears twice in one dictionary");
        }
        dict.awaitingValue = true;
        return true;
    }
    if (++values_ > PropertyList::kMaxNodes) {
        return fail("more than " + std::to_string(PropertyList::kMaxNodes) + " values");
    }
    if (stack_.empty()) {
        sawRoot_ = true;
    } else {
        // A finished value inside a dictionary completes its key. Inside an array the flag is
        // already false and nothing changes.
        stack_.back().awaitingValue = false;
    }
    return true;
}

bool XmlScanner::openElement() {
    // Steps past "<". Any "<!" other than a comment or DOCTYPE yields an empty name and fails as
    // an unknown element.
    ++pos_;  // <
    const std::string_view name = readName();
    const Tag tag = tagNamed(name);
    if (tag == Tag::Unknown) {
        return fail("unknown element <" + std::string(name) + ">");
    }
    if (tag == Tag::Plist) {
        // plist may appear once, at the top and before any value. Its closing tag is matched in
        // closeElement.
        if (sawPlist_ || sawRoot_ || !stack_.empty()) {
            return fail("misplaced <plist>");
        }
        sawPlist_ = inPlist_ = true;
        return readPlistAttributes();
    }
    if (sawRoot_ && stack_.empty()) {
        return fail("more than one value at the top");
    }
    if (sawPlist_ && !inPlist_) {
        return fail("value after </plist>");
    }
    if (!stack_.empty() && stack_.back().tag == Tag::Dict) {
        // In a dictionary, a key must come when no value is awaited, and a value must come only
        // after a key.
        if (stack_.back().awaitingValue == (tag == Tag::Key)) {
            return fail(tag == Tag::Key ? "key without a value" : "dictionary value without a key");
        }
    } else if (tag == Tag::Key) {
        return fail("<key> outside a dictionary");
    }

    bool selfClosing = false;
    if (!readTagEnd(selfClosing)) {
        return false;
    }
    switch (tag) {
        case Tag::Array:
        case Tag::Dict:
            // "<array/>" and "<dict/>" are empty containers and count as one value at once. An
            // open container counts only when closeElement pops it.
            if (selfClosing) {
                return valueDone(tag);
            }
            if (stack_.size() >= static_cast<std::size_t>(PropertyList::kMaxDepth)) {
                return fail("nested deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
            }
            stack_.push_back(Frame{tag, false, {}});
            return true;
        case Tag::True:
        case Tag::False:
            // Only white space may sit between <true> and </true>. Entities are refused there.
            if (!selfClosing && !(readText(tag, false) && trimmed(content_).empty())) {
                return fail("content inside <" + std::string(nameOf(tag)) + ">");
            }
            return valueDone(tag);
        case Tag::Key:
        case Tag::String:
            if (selfClosing) {
                if (tag == Tag::Key) {
                    return fail("<key/> without a name");  // libplist refuses it
                }
                // "<string/>" is the empty string.
                content_.clear();
                return valueDone(tag);
            }
            return readText(tag, true) && valueDone(tag);
        case Tag::Data:
            if (selfClosing) {
                return valueDone(tag);
            }
            if (!readText(tag, false)) {
                return false;
            }
            if (!isBase64Text(content_)) {
                return fail("malformed base64 in <data>");
            }
            return valueDone(tag);
        case Tag::Integer:
        case Tag::Real:
        case Tag::Date: {
            // When readText fails, its own message stays, because fail keeps the first one;
            // "empty" is reported only for a self-closing tag.
            if (selfClosing || !readText(tag, false)) {
                return fail("empty <" + std::string(nameOf(tag)) + ">");
            }
            const bool ok = tag == Tag::Integer ? isIntegerText(content_)
                            : tag == Tag::Real  ? isRealText(content_)
                                                : isDateText(content_);
            if (!ok) {
                return fail("malformed <" + std::string(nameOf(tag)) + "> text \"" + content_.substr(0, 40) +
                            "\"");
            }
            return valueDone(tag);
        }
        case Tag::Plist:
        case Tag::Unknown:
            break;
    }
    return fail("unexpected element");
}

bool XmlScanner::closeElement() {
    // With no open container, the only closing tag allowed is </plist>, and only after its one
    // value, so "<plist></plist>" is refused.
    if (stack_.empty()) {
        if (inPlist_ && sawRoot_) {
            if (!readClosingTag(Tag::Plist)) {
                return false;
            }
            inPlist_ = false;
            return true;
        }
        return fail("unexpected closing tag");
    }
    const Frame& frame = stack_.back();
    if (!readClosingTag(frame.tag)) {
        return false;
    }
    // A dictionary may not close between a key and its value.
    if (frame.awaitingValue) {
        return fail("key without a value");
    }
    const Tag tag = frame.tag;
    // The container is finished only now. valueDone counts it after its contents and updates its
    // parent or sets sawRoot_.
    stack_.pop_back();
    return valueDone(tag);
}

bool XmlScanner::scan() {
    while (true) {
        skipSpace();
        if (atEnd()) {
            break;
        }
        if (text_[pos_] != '<') {
            return fail("text outside any element");
        }
        // Processing instructions and the DOCTYPE may only come before plist or the first value;
        // comments may come anywhere between elements.
        const bool inBody = sawRoot_ || !stack_.empty() || inPlist_;
        if (startsWith("<!--")) {
            if (!skipComment()) {
                return false;
            }
        } else if (startsWith("<?")) {
            if (inBody) {
                return fail("processing instruction inside the property list");
            }
            if (!skipProcessingInstruction()) {
                return false;
            }
        } else if (startsWith("<!DOCTYPE")) {
            if (inBody || sawDoctype_) {
                return fail("misplaced DOCTYPE");
            }
            sawDoctype_ = true;
            if (!skipDoctype()) {
                return false;
            }
        } else if (startsWith("</")) {
            if (!closeElement()) {
                return false;
            }
        } else if (!openElement()) {
            return false;
        }
    }
    if (!stack_.empty() || inPlist_) {
        return fail("truncated property list");
    }
    if (!sawRoot_) {
        return fail("no value");
    }
    return true;
}
}  // namespace

// values is set only on success and error only on failure; the caller's other argument is left
// untouched.
bool checkXml(std::string_view text, std::size_t& values, std::string& error) {
    XmlScanner scanner(text);
    if (!scanner.scan()) {
        error = scanner.error();
        return false;
    }
    values = scanner.values();
    return true;
}

}  // namespace platform::plistdetail
