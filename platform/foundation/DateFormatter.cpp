/*
 * Compiles a date pattern once into a list of pieces, literal text or fixed-width numeric fields,
 * which format and parse then walk in order. format breaks a date into local calendar fields with
 * localtime_r and writes each field zero-padded to its width. parse reads each field as exactly
 * that many digits, checks the calendar and rebuilds a time with mktime. Both call tzset first, so
 * every call reads the current zone. An unknown run of letters leaves the formatter with no pieces
 * and invalid, and both directions then return nothing.
 */
#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

namespace {

// Beyond this many seconds either side of 1970 a date is not worth a calendar reading (and would
// not fit every field of the system's broken-down time).
constexpr double kLargestSeconds = 1e14;

// Only ASCII letters can start a field; every other byte, digits and non-ASCII bytes included, is
// literal.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12 because it indexes the table; parse checks the range before it calls this.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

DateFormatter::DateFormatter(std::string pattern) : pattern_(std::move(pattern)) {
    static const std::pair<std::string_view, Field> kFields[] = {
        {"yyyy", Field::Year}, {"MM", Field::Month},  {"dd", Field::Day},
        {"HH", Field::Hour},   {"mm", Field::Minute}, {"ss", Field::Second},
    };
    const std::string_view text = pattern_;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i])) {
            // Consecutive literal characters share one piece, so "yyyy-MM-dd" becomes Year, "-",
            // Month, "-", Day.
            if (pieces_.empty() || pieces_.back().field != Field::Literal) {
                pieces_.push_back(Piece{});
            }
            pieces_.back().text += text[i];
            ++i;
            continue;
        }
        std::size_t end = i;
        // A run is the longest repeat of one letter, so "MMM" or "yyy" matches no field and makes
        // the pattern invalid, while "yyyyMM" splits into "yyyy" and "MM".
        while (end < text.size() && text[end] == text[i]) {
            ++end;
        }
        const std::string_view run = text.substr(i, end - i);
        bool known = false;
        for (const auto& [name, field] : kFields) {
            if (run == name) {
                // The run length is the width: the zero-pad width in format and the exact digit
                // count in parse.
                pieces_.push_back(Piece{field, {}, static_cast<int>(run.size())});
                known = true;
            }
        }
        if (!known) {
            valid_ = false;
            Log::warning("DateFormatter: \"" + std::string(run) + "\" in the pattern \"" + pattern_ +
                         "\" is not a date field; nothing is formatted or read with it");
            // Cleared so an invalid formatter keeps no partial pieces; valid_ already stops format
            // and parse.
            pieces_.clear();
            return;
        }
        i = end;
    }
}

std::string DateFormatter::format(Date date) const {
    // floor goes towards the past, so -0.5 becomes -1, one second before 1970 rather than 1970
    // itself.
    const double seconds = std::floor(date.secondsSince1970);
    if (!valid_ || !std::isfinite(seconds) || std::fabs(seconds) > kLargestSeconds) {
        return {};
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    tzset();
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    std::string out;
    for (const Piece& piece : pieces_) {
        long long value = 0;
        switch (piece.field) {
            case Field::Literal:
                out += piece.text;
                continue;
            case Field::Year:
                value = static_cast<long long>(local.tm_year) + 1900;
                break;
            case Field::Month:
                value = local.tm_mon + 1;
                break;
            case Field::Day:
                value = local.tm_mday;
                break;
            case Field::Hour:
                value = local.tm_hour;
                break;
            case Field::Minute:
                value = local.tm_min;
                break;
            case Field::Second:
                value = local.tm_sec;
                break;
        }
        char buffer[32];
        // %0*lld pads to at least the width but never cuts: month 3 under "MM" gives "03", and
        // year 12345 under "yyyy" gives all five digits.
        std::snprintf(buffer, sizeof buffer, "%0*lld", piece.digits, value);
        out += buffer;
    }
    return out;
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    if (!valid_) {
        return std::nullopt;
    }
    // Defaults for fields the pattern lacks; 2000 is a leap year, so "MM-dd" accepts "02-29".
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::size_t at = 0;
    for (const Piece& piece : pieces_) {
        if (piece.field == Field::Literal) {
            if (text.substr(at, piece.text.size()) != piece.text) {
                return std::nullopt;
            }
            at += piece.text.size();
            continue;
        }
        const auto digits = static_cast<std::size_t>(piece.digits);
        // at never passes text.size(), because a literal advances only after a full match and a
        // field only after this check, so the subtraction cannot wrap.
        if (text.size() - at < digits) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            const char c = text[at + k];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            // At most four digits are read, so value stays far from int overflow and is never
            // negative.
            value = value * 10 + (c - '0');
        }
        at += digits;
        switch (piece.field) {
            case Field::Literal:
                break;
            case Field::Year:
                year = value;
                break;
            case Field::Month:
                month = value;
                break;
            case Field::Day:
                day = value;
                break;
            case Field::Hour:
                hour = value;
                break;
            case Field::Minute:
                minute = value;
                break;
            case Field::Second:
                second = value;
                break;
        }
    }
    // Checked after every piece is read, so the day is judged against the final year and month:
    // 2023-02-29 fails, 2024-02-29 passes.
    if (at != text.size() || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // the zone decides whether summer time applies
    tzset();
    const std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1)) {
        // Also one second before 1970 in UTC; tell that apart from a failure by reading it back.
        std::tm back{};
        const std::time_t minusOne = -1;
        if (localtime_r(&minusOne, &back) == nullptr || back.tm_year != year - 1900 ||
            back.tm_mon != month - 1 || back.tm_mday != day || back.tm_hour != hour ||
            back.tm_min != minute || back.tm_sec != second) {
            return std::nullopt;
        }
    }
    return Date{static_cast<double>(time)};
}

}  // namespace platform
