#include "platform/foundation/JsonDocument.h"

#include <simdjson.h>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

struct JsonDocument::Storage {
    simdjson::dom::document document;
    JsonElement::Tape tape;
};

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parser counts the levels of nesting itself and refuses a text deeper than it was set up
// for, but it does not count an innermost empty array or object as a level. Set up for kMaxDepth
// levels (kParserDepth), it lets through only texts that surely nest no deeper than that. A text
// it refuses is parsed again allowing one level more (kDeepParserDepth), and only then is the
// depth counted on the tape, empty containers included (countedDepth).
constexpr std::size_t kParserDepth = JsonDocument::kMaxDepth;
constexpr std::size_t kDeepParserDepth = JsonDocument::kMaxDepth + 1;

// The deepest nesting of arrays and objects on a parsed tape.
int countedDepth(const std::uint64_t* words) {
    const std::size_t end = static_cast<std::uint32_t>(words[0]);  // the closing root word
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 1; i < end; ++i) {
        switch (static_cast<char>(words[i] >> 56)) {
            case '[':
            case '{':
                deepest = std::max(deepest, ++depth);
                break;
            case ']':
            case '}':
                --depth;
                break;
            case 'l':
            case 'u':
            case 'd':
                ++i;  // the number's own word
                break;
            default:
                break;
        }
    }
    return deepest;
}

bool isTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-';
}

// An integer that fits neither 64 bits signed nor (when positive) unsigned.
bool isIntegerBeyond64Bits(std::string_view token) {
    const std::string_view digits = token.starts_with('-') ? token.substr(1) : token;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (token.starts_with('-')) {
        std::int64_t value = 0;
        return std::from_chars(first, last, value).ec == std::errc::result_out_of_range;
    }
    std::uint64_t value = 0;
    return std::from_chars(first, last, value).ec == std::errc::result_out_of_range;
}

// The parser refuses integers beyond 64 bits, which are read here as reals instead (never
// wrapped, never refused): the text again with ".0" after each of them, or std::nullopt when it
// holds none. Texts are stepped over; anything else stays as it is for the parser to judge.
std::optional<std::string> withBigIntegersAsReals(std::string_view text) {
    std::string out;
    bool changed = false;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
            ++i;
        } else if (isTokenCharacter(text[i])) {
            const std::size_t start = i;
            while (i < text.size() && isTokenCharacter(text[i])) {
                ++i;
            }
            if (isIntegerBeyond64Bits(text.substr(start, i - start))) {
                out.append(text.substr(copied, i - copied));
                out += ".0";
                copied = i;
                changed = true;
            }
        } else {
            ++i;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    return out;
}

// One parser is kept per thread and serves one text after another, whatever their size: it grows to
// the longest text it has taken. Grown past kKeptParserLimit it is let go of after its text, so
// that one huge reply does not hold its working buffers (about five bytes per byte of text) for
// the thread's whole life; the next text starts it again at kFirstParserCapacity.
constexpr std::size_t kFirstParserCapacity = 16 * 1024;
constexpr std::size_t kKeptParserLimit = 16 * 1024 * 1024;

simdjson::error_code parseInto(simdjson::dom::document& document, std::string_view text,
                               std::size_t maxDepth) {
    thread_local simdjson::dom::parser kept;
    if (kept.capacity() == 0 || kept.max_depth() != maxDepth) {
        const std::size_t capacity = std::max({kept.capacity(), text.size(), kFirstParserCapacity});
        if (const simdjson::error_code error = kept.allocate(capacity, maxDepth)) {
            kept = simdjson::dom::parser();
            return error;
        }
    }
    const simdjson::error_code error = kept.parse_into_document(document, text.data(), text.size()).error();
    if (kept.capacity() > kKeptParserLimit) {
        kept = simdjson::dom::parser();
    }
    return error;
}

// The text parsed into `document` with its nesting checked against kMaxDepth.
simdjson::error_code parseChecked(simdjson::dom::document& document, std::string_view text) {
    const simdjson::error_code error = parseInto(document, text, kParserDepth);
    if (error != simdjson::DEPTH_ERROR) {
        return error;
    }
    if (const simdjson::error_code deepError = parseInto(document, text, kDeepParserDepth)) {
        return deepError;
    }
    return countedDepth(document.tape.get()) > JsonDocument::kMaxDepth ? simdjson::DEPTH_ERROR
                                                                       : simdjson::SUCCESS;
}

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string_view text) {
    const std::size_t size = text.size();
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    auto storage = std::make_unique<Storage>();
    simdjson::error_code error = parseChecked(storage->document, text);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::optional<std::string> widened = withBigIntegersAsReals(text)) {
            error = parseChecked(storage->document, *widened);
        }
    }
    if (error == simdjson::DEPTH_ERROR) {
        Log::warning("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels refused");
        return std::nullopt;
    }
    if (error != simdjson::SUCCESS) {
        Log::warning("not JSON (" + std::to_string(size) + " bytes: " + simdjson::error_message(error) + ")");
        return std::nullopt;
    }
    storage->tape = {storage->document.tape.get(), storage->document.string_buf.get()};
    return JsonDocument(std::move(storage));
}

JsonDocument::JsonDocument(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonElement JsonDocument::root() const {
    return {&storage_->tape, 1};
}

}  // namespace platform
