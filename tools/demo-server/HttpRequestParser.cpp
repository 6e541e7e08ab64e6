/*
 * Turns the bytes of a connection into HttpRequest values with a stage machine. feed() runs the
 * reader for the current stage until one needs more bytes or the request is done or failed, then
 * erases what was consumed from the caller's buffer. readHead finds the blank line that ends the
 * head and passes it to parseHead, which fills request_, checks the request line and headers,
 * calls parseTarget and chooses the next stage from the body framing. The body and chunk readers
 * then append to request_.body while remaining_ counts down. fail() records an HTTP status and
 * holds the parser in Failed until take() hands the request over and resets the per-request state.
 */
#include "tools/demo-server/HttpRequestParser.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tools/demo-server/RequestFields.h"

namespace marlevo::demo {

namespace {

// A chunk-size line with its extensions.
constexpr std::size_t kMaxChunkLine = 1024;

// The token characters of HTTP methods and field names: ASCII letters, digits and the listed
// punctuation, so spaces, colons and control bytes are excluded.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty name is not a token, so a header line that starts with ':' is refused.
bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// ASCII-only lower-casing that does not depend on the locale; bytes above 0x7f pass through
// unchanged.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Strips only spaces and tabs; a trailing CR is removed separately by lineAt or parseHead.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Percent-decoding; "+" is a space only in the query. A bad escape stays as it is.
std::string decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both following characters must be hex digits (hexDigitValue is negative otherwise). For
        // example, "a%2Fb" gives "a/b", while "%zz" and a trailing "%4" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
            hexDigitValue(text[i + 2]) >= 0) {
            // Any byte can come out of this, including NUL from "%00", which is why parseTarget
            // checks the decoded path.
            out.push_back(static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The line from pos up to the newline at end, without one trailing CR, so "\r\n" and bare "\n"
// endings read the same.
std::string_view lineAt(const std::string& input, std::size_t pos, std::size_t end) {
    std::string_view line(input.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

// After this, feed() returns Failed at once until take() sets the stage back to Head.
HttpRequestParser::Status HttpRequestParser::fail(int status) {
    stage_ = Stage::Failed;
    failure_ = status;
    return Status::Failed;
}

// Reading clears the flag, so the server sends a 100 Continue at most once per request.
bool HttpRequestParser::takeContinue() {
    const bool answer = continue_;
    continue_ = false;
    return answer;
}

HttpRequestParser::Status HttpRequestParser::feed(std::string& input) {
    if (stage_ == Stage::Failed) {
        return Status::Failed;
    }
    // pos counts the bytes consumed in this call. The readers advance it, and the buffer is
    // shortened only once, at the end, so each reader indexes the same unchanged string.
    std::size_t pos = 0;
    bool progress = true;
    // A reader returns false when it needs more input or has failed, which ends the loop; true
    // moves on to the reader for the new stage.
    while (progress && stage_ != Stage::Done && stage_ != Stage::Failed) {
        switch (stage_) {
            case Stage::Head:
                progress = readHead(input, pos);
                break;
            case Stage::Body:
                progress = readBody(input, pos);
                break;
            case Stage::ChunkSize:
                progress = readChunkSize(input, pos);
                break;
            case Stage::ChunkData:
                progress = readChunkData(input, pos);
                break;
            case Stage::ChunkEnd:
                progress = readChunkEnd(input, pos);
                break;
            case Stage::Trailers:
                progress = readTrailers(input, pos);
                break;
            case Stage::Done:
            case Stage::Failed:
                break;
        }
    }
    // Consumed bytes go even on failure. After Done, bytes past pos stay in input and belong to a
    // pipelined next request.
    input.erase(0, pos);
    if (stage_ == Stage::Failed) {
        return Status::Failed;
    }
    return stage_ == Stage::Done ? Status::Done : Status::NeedMore;
}

// failure_ is not reset here; it keeps the last failure's status.
HttpRequest HttpRequestParser::take() {
    HttpRequest done = std::move(request_);
    request_ = HttpRequest();
    stage_ = Stage::Head;
    remaining_ = 0;
    trailerBytes_ = 0;
    headBytes_ = 0;
    started_ = false;
    continue_ = false;
    return done;
}

bool HttpRequestParser::readHead(const std::string& input, std::size_t& pos) {
    // Empty lines before a request are allowed and skipped.
    while (pos < input.size() && (input[pos] == '\r' || input[pos] == '\n') && headBytes_ == 0) {
        ++pos;
    }
    // Only blank lines so far: they are consumed, but started_ stays false, so an idle connection
    // is not treated as mid-request.
    if (pos >= input.size()) {
        return false;
    }
    started_ = true;
    // The head ends with an empty line: "\r\n\r\n" (or bare "\n\n").
    std::size_t searchFrom = pos;
    std::size_t end = std::string::npos;
    std::size_t terminator = 0;
    // Each newline is tested for a following "\n" or "\r\n"; end lands just past the first
    // newline, and terminator is the length of the blank line to skip. For "GET /
    // HTTP/1.1\r\n\r\n", the first '\n' is at 15, so end = 16, terminator = 2 and pos becomes 18.
    for (;;) {
        const std::size_t newline = input.find('\n', searchFrom);
        if (newline == std::string::npos) {
            break;
        }
        if (newline + 1 < input.size() && input[newline + 1] == '\n') {
            end = newline + 1;
            terminator = 1;
            break;
        }
        if (newline + 2 < input.size() && input[newline + 1] == '\r' && input[newline + 2] == '\n') {
            end = newline + 1;
            terminator = 2;
            break;
        }
        searchFrom = newline + 1;
    }
    // No blank line yet. A partial head already over maxHeaderBytes fails with 431 without waiting
    // for more, which bounds what is buffered.
    if (end == std::string::npos) {
        if (input.size() - pos > limits_.maxHeaderBytes) {
            fail(431);
            return false;
        }
        return false;
    }
    if (end - pos > limits_.maxHeaderBytes) {
        fail(431);
        return false;
    }
    const std::string head = input.substr(pos, end - pos);
    // Kept so that a chunked body's trailers count against the same maxHeaderBytes budget as the
    // head.
    headBytes_ = head.size();
    pos = end + terminator;
    // On a parse failure stage_ is already Failed, so returning false ends feed's loop.
    if (!parseHead(head)) {
        return false;
    }
    return true;
}

bool HttpRequestParser::parseHead(const std::string& head) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find('\n', start);
        if (end == std::string::npos) {
            end = head.size();
        }
        std::string_view line(head.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) {
        fail(400);
        return false;
    }
    // The request line: METHOD SP target SP version.
    const std::string_view first = lines.front();
    // The request line needs exactly two spaces: a missing one, or a third one anywhere (such as
    // "GET /a b HTTP/1.1"), is a 400.
    const std::size_t space1 = first.find(' ');
    const std::size_t space2 = space1 == std::string_view::npos ? space1 : first.find(' ', space1 + 1);
    if (space2 == std::string_view::npos || first.find(' ', space2 + 1) != std::string_view::npos) {
        fail(400);
        return false;
    }
    request_.method = std::string(first.substr(0, space1));
    request_.target = std::string(first.substr(space1 + 1, space2 - space1 - 1));
    request_.version = std::string(first.substr(space2 + 1));
    if (!isToken(request_.method) || request_.target.empty() ||
        std::any_of(request_.target.begin(), request_.target.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        fail(400);
        return false;
    }
    // Only 1.0 and 1.1 are taken. An eight-character "HTTP/x.y" such as "HTTP/2.0" gets 505;
    // anything else gets 400.
    if (request_.version != "HTTP/1.1" && request_.version != "HTTP/1.0") {
        const bool looksLikeHttp = request_.version.size() == 8 && request_.version.rfind("HTTP/", 0) == 0;
        fail(looksLikeHttp ? 505 : 400);
        return false;
    }
    // lines.size() - 1 is the number of header lines, without the request line.
    if (lines.size() - 1 > limits_.maxHeaderCount) {
        fail(431);
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        // No folded lines, no white space before the colon.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
            fail(400);
            return false;
        }
        // Blanks around the value are dropped. Inner tabs are allowed, but other control bytes and
        // DEL are a 400.
        const std::string_view value = trim(line.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
            })) {
            fail(400);
            return false;
        }
        // Names are stored lower-cased. Repeated names are all kept in arrival order, and header()
        // returns the first.
        request_.headers.emplace_back(lower(std::string(line.substr(0, colon))), std::string(value));
    }
    if (!parseTarget()) {
        return false;
    }

    // How the body is framed. Both framings at once is how requests get smuggled: refused.
    const bool hasLength = request_.hasHeader("content-length");
    // Transfer-Encoding together with Content-Length is refused. Of the transfer codings, only
    // exactly "chunked" (any case) is accepted, so "gzip, chunked" gets a 501.
    if (request_.hasHeader("transfer-encoding")) {
        if (hasLength) {
            fail(400);
            return false;
        }
        if (lower(request_.header("transfer-encoding")) != "chunked") {
            fail(501);
            return false;
        }
        stage_ = Stage::ChunkSize;
    } else if (hasLength) {
        // Every Content-Length header must be 1 to 18 digits and all must be the same string, so
        // "5" and "05" together are a 400. Eighteen digits keep stoull below 10^18.
        std::string length;
        for (const auto& [name, value] : request_.headers) {
            if (name != "content-length") {
                continue;
            }
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                (!length.empty() && value != length)) {
                fail(400);
                return false;
            }
            length = value;
        }
        remaining_ = static_cast<std::size_t>(std::stoull(length));
        if (remaining_ > limits_.maxBodyBytes) {
            fail(413);
            return false;
        }
        // A zero length finishes the request with its head.
        stage_ = remaining_ == 0 ? Stage::Done : Stage::Body;
    } else {
        stage_ = Stage::Done;
    }
    // An Expect of 100-continue counts only when a body is still to be read.
    if (stage_ != Stage::Done && lower(request_.header("expect")) == "100-continue") {
        continue_ = true;
    }
    if (stage_ != Stage::Done) {
        // For a chunked body remaining_ is still 0 here, so nothing is reserved; a declared length
        // reserves at most maxBodyBytes.
        request_.body.reserve(std::min(remaining_, limits_.maxBodyBytes));
    }
    return true;
}

bool HttpRequestParser::parseTarget() {
    std::string_view target = request_.target;
    // The absolute form names a host; only its path and query count.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.substr(0, scheme.size()) == scheme) {
            const std::size_t slash = target.find_first_of("/?", scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
        }
    }
    // Anything not starting with '/' after that, such as "*" or an authority form, is a 400.
    if (target.empty() || target.front() != '/') {
        fail(400);
        return false;
    }
    const std::size_t question = target.find('?');
    request_.path = decode(target.substr(0, question), false);
    if (request_.path.find('\0') != std::string::npos) {
        fail(400);
        return false;
    }
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        // Parameters are split on '&', and empty pairs such as the middle of "a=1&&b" are skipped.
        // A name without '=' gets an empty value, and '+' decodes to a space. "q=a+b%21&x" gives
        // (q, "a b!") and (x, "").
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            if (!pair.empty()) {
                const std::size_t equals = pair.find('=');
                request_.query.emplace_back(
                    decode(pair.substr(0, equals), true),
                    equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1), true));
            }
            if (amp == std::string_view::npos) {
                break;
            }
            query.remove_prefix(amp + 1);
        }
    }
    return true;
}

bool HttpRequestParser::readBody(const std::string& input, std::size_t& pos) {
    // Takes no more than remaining_, so a pipelined next request stays in the input. A false
    // return means everything available was consumed and the body is still short.
    const std::size_t take = std::min(remaining_, input.size() - pos);
    request_.body.append(input, pos, take);
    pos += take;
    remaining_ -= take;
    if (remaining_ == 0) {
        stage_ = Stage::Done;
        return true;
    }
    return false;
}

bool HttpRequestParser::readChunkSize(const std::string& input, std::size_t& pos) {
    const std::size_t end = input.find('\n', pos);
    if (end == std::string::npos) {
        // No newline yet: a pending size line longer than kMaxChunkLine is refused rather than
        // buffered.
        if (input.size() - pos > kMaxChunkLine) {
            fail(400);
        }
        return false;
    }
    if (end - pos > kMaxChunkLine) {
        fail(400);
        return false;
    }
    std::string_view line = lineAt(input, pos, end);
    // Chunk extensions after ';' are ignored, and the blanks around the size are trimmed.
    line = trim(line.substr(0, line.find(';')));
    // At most 15 hex digits, so the size stays below 2^60 and the loop below cannot overflow a
    // 64-bit size_t.
    if (line.empty() || line.size() > 15 ||
        !std::all_of(line.begin(), line.end(), [](char c) { return hexDigitValue(c) >= 0; })) {
        fail(400);
        return false;
    }
    std::size_t size = 0;
    for (char c : line) {
        size = size * 16 + static_cast<std::size_t>(hexDigitValue(c));
    }
    pos = end + 1;
    // Written as a subtraction so that it cannot overflow. With a limit of 1000 and 900 bytes
    // already read, chunk "c8" (200) exceeds the 100 left and gets a 413.
    if (size > limits_.maxBodyBytes - request_.body.size()) {
        fail(413);
        return false;
    }
    remaining_ = size;
    // A zero-size chunk is the last one; the trailers follow it.
    stage_ = size == 0 ? Stage::Trailers : Stage::ChunkData;
    return true;
}

bool HttpRequestParser::readChunkData(const std::string& input, std::size_t& pos) {
    const std::size_t take = std::min(remaining_, input.size() - pos);
    request_.body.append(input, pos, take);
    pos += take;
    remaining_ -= take;
    if (remaining_ == 0) {
        stage_ = Stage::ChunkEnd;
        return true;
    }
    return false;
}

bool HttpRequestParser::readChunkEnd(const std::string& input, std::size_t& pos) {
    // A chunk's data ends with "\n" or "\r\n". With only one byte available, a lone '\r' waits for
    // more, and any other byte fails at once.
    if (pos < input.size() && input[pos] == '\n') {
        ++pos;
        stage_ = Stage::ChunkSize;
        return true;
    }
    if (input.size() - pos < 2) {
        if (pos < input.size() && input[pos] != '\r') {
            fail(400);
        }
        return false;
    }
    if (input.compare(pos, 2, "\r\n") != 0) {
        fail(400);
        return false;
    }
    pos += 2;
    stage_ = Stage::ChunkSize;
    return true;
}

bool HttpRequestParser::readTrailers(const std::string& input, std::size_t& pos) {
    for (;;) {
        const std::size_t end = input.find('\n', pos);
        if (end == std::string::npos) {
            // The trailers share the maxHeaderBytes budget with the head, and an unfinished line
            // counts toward it too.
            if (headBytes_ + trailerBytes_ + (input.size() - pos) > limits_.maxHeaderBytes) {
                fail(431);
            }
            return false;
        }
        trailerBytes_ += end + 1 - pos;
        if (headBytes_ + trailerBytes_ > limits_.maxHeaderBytes) {
            fail(431);
            return false;
        }
        // An empty line ends the message and completes the request.
        const bool empty = lineAt(input, pos, end).empty();
        pos = end + 1;
        if (empty) {
            stage_ = Stage::Done;
            return true;
        }
        // Trailer fields are read past, not kept.
    }
}

}  // namespace marlevo::demo
