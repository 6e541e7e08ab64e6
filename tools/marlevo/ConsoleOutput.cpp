#include "tools/marlevo/ConsoleOutput.h"

#include "platform/ui/ScreenDescription.h"

namespace marlevo::console {

namespace {

// How many bytes at the end of the text begin a UTF-8 character that is not complete yet.
std::size_t unfinishedCharacter(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back for its lead
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The length of the well-formed UTF-8 character at the start of the text, 0 when it is not one.
std::size_t characterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Bytes that are no UTF-8 character (a lone 0x9B acts as a control on an 8-bit terminal) as
// "\xNN"; the rest as it is.
std::string withBadBytesEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = characterLength(text.substr(at));
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace

ConsoleOutput::ConsoleOutput(std::ostream& target) : std::ostream(nullptr), buffer_(target) {
    rdbuf(&buffer_);
}

ConsoleOutput::~ConsoleOutput() {
    buffer_.writePending(true);
}

std::string ConsoleOutput::escapedLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out += withBadBytesEscaped(platform::ScreenDescription::escaped(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

void ConsoleOutput::Buffer::writePending(bool all) {
    const std::size_t keep = all ? 0 : unfinishedCharacter(pending_);
    if (pending_.size() > keep) {
        target_ << escapedLines(std::string_view(pending_).substr(0, pending_.size() - keep));
        pending_.erase(0, pending_.size() - keep);
    }
    target_.flush();
}

ConsoleOutput::Buffer::int_type ConsoleOutput::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
}

std::streamsize ConsoleOutput::Buffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    // Whole lines go out at once; the rest waits for its end or a flush.
    if (const std::size_t lastEnd = pending_.rfind('\n'); lastEnd != std::string::npos) {
        target_ << escapedLines(std::string_view(pending_).substr(0, lastEnd + 1));
        pending_.erase(0, lastEnd + 1);
    }
    return count;
}

int ConsoleOutput::Buffer::sync() {
    writePending(false);
    return 0;
}

}  // namespace marlevo::console
