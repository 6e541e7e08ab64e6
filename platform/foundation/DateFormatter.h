#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

// Turns dates into text and back in a fixed pattern, in the local time zone: the one the process
// has at the moment of the call (TZ, read again on every call), so a changed zone is followed at
// once. Main thread only, like everything that reads the zone.
//
// Pattern fields: "yyyy" year, "MM" month, "dd" day, "HH" hour (00-23), "mm" minute, "ss" second,
// each written with exactly that many digits (a year past 9999 with more). Every character that is
// not a letter stands for itself. Any other run of letters makes the pattern invalid: it is logged
// once, formats as "" and parses nothing.
//
// Parsing is strict: the text must match the pattern to its end, every field with exactly its
// number of digits, and name a real calendar date and time of day. Fields the pattern lacks read as
// 2000-01-01 00:00:00, so "MM-dd HH:mm:ss" places a date in the year 2000. A local time that the
// zone skips when its clocks go forward reads as that much later (02:30 in a skipped hour as
// 03:30).
class DateFormatter {
public:
    explicit DateFormatter(std::string pattern);

    const std::string& pattern() const { return pattern_; }
    bool isValid() const { return valid_; }

    // Whole seconds, the fraction dropped (towards the past). "" for an invalid pattern or a date
    // the system cannot express (not finite, out of range).
    std::string format(Date date) const;
    // The date the text names, or nothing (with no log line: bad text is an expected input).
    std::optional<Date> parse(std::string_view text) const;

private:
    enum class Field { Literal, Year, Month, Day, Hour, Minute, Second };
    struct Piece {
        Field field = Field::Literal;
        std::string text;  // a literal's characters
        int digits = 0;    // a field's width
    };

    std::string pattern_;
    std::vector<Piece> pieces_;
    bool valid_ = true;
};

}  // namespace platform
