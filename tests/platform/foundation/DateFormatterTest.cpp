/*
 * Checks that DateFormatter turns seconds since 1970 into text by a pattern of yyyy, MM, dd, HH,
 * mm and ss fields and reads such text back, in the time zone current at each call. Each test sets
 * the zone through a ScopedTimeZone given a POSIX TZ string. It then compares formatted text,
 * parsed seconds or both. Parts a pattern leaves out are filled from 2000-01-01 00:00:00 when
 * parsing. Fields such as hh, yy or MMM make the formatter invalid: it formats to an empty string
 * and parses to nothing.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScopedTimeZone.h"

using platform::Date;
using platform::DateFormatter;
using testsupport::ScopedTimeZone;

namespace {

// Eight hours east of UTC, no summer time.
constexpr const char* kChina = "CST-8";
constexpr const char* kUtc = "UTC0";
// Five hours west of UTC, summer time from the second Sunday of March to the first of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

struct FormatCase {
    const char* zone;
    const char* pattern;
    double seconds;
    const char* text;
};

}  // namespace

TEST(DateFormatter, FormatsAndReadsBackTheAppsPatterns) {
    // The New York rows 1710053999 and 1710054000 are one second apart, yet the clock goes from
    // 01:59:59 straight to 03:00:00, the start of summer time. In UTC, 951868799 is 2000-02-29
    // 23:59:59; in China, eight hours later, it is already 1 March.
    const std::vector<FormatCase> cases = {
        {kChina, "yyyy/MM/dd HH:mm:ss", 1797237237, "2026/12/14 16:33:57"},
        {kChina, "MM-dd HH:mm:ss", 1797237237, "12-14 16:33:57"},
        {kChina, "yyyy-MM-dd", 1797237237, "2026-12-14"},
        {kChina, "yyyy/MM/dd HH:mm:ss", 951868799, "2000/03/01 07:59:59"},
        {kChina, "yyyy/MM/dd HH:mm:ss", 0, "1970/01/01 08:00:00"},
        {kUtc, "yyyy/MM/dd HH:mm:ss", 1797237237, "2026/12/14 08:33:57"},
        {kUtc, "yyyy/MM/dd HH:mm:ss", 951868799, "2000/02/29 23:59:59"},
        {kUtc, "yyyy/MM/dd HH:mm:ss", -1, "1969/12/31 23:59:59"},
        {kUtc, "yyyy-MM-dd", 978278400, "2000-12-31"},
        {kNewYork, "yyyy/MM/dd HH:mm:ss", 1797237237, "2026/12/14 03:33:57"},
        {kNewYork, "yyyy/MM/dd HH:mm:ss", 1710053999, "2024/03/10 01:59:59"},
        {kNewYork, "yyyy/MM/dd HH:mm:ss", 1710054000, "2024/03/10 03:00:00"},
        {kNewYork, "MM-dd HH:mm:ss", 1710054000, "03-10 03:00:00"},
    };
    ScopedTimeZone zone(kUtc);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.pattern + " " + c.text);
        zone.set(c.zone);
        const DateFormatter formatter(c.pattern);
        EXPECT_TRUE(formatter.isValid());
        EXPECT_EQ(formatter.format(Date{c.seconds}), c.text);
        const std::optional<Date> read = formatter.parse(c.text);
        ASSERT_TRUE(read.has_value());
        // The round trip is compared as text, not as seconds. "MM-dd HH:mm:ss" reads 12-14 back in
        // 2000, and "yyyy-MM-dd" reads back midnight, so only the fields the pattern shows
        // survive.
        EXPECT_EQ(formatter.format(*read), c.text);
    }
}

// Parsed seconds are checked exactly here, one second before 1970 included. With "MM-dd HH:mm:ss"
// the year is 2000, so 02-29 is accepted.
TEST(DateFormatter, FullPatternsRoundTripTheDateAndPartialOnesFillFrom2000) {
    ScopedTimeZone zone(kChina);
    struct ReadCase {
        const char* pattern;
        const char* text;
        double seconds;
    };
    const std::vector<ReadCase> cases = {
        {"yyyy/MM/dd HH:mm:ss", "2026/12/14 16:33:57", 1797237237},
        {"yyyy/MM/dd HH:mm:ss", "1970/01/01 07:59:59", -1},
        {"yyyy-MM-dd", "2026-12-14", 1797177600},         // midnight in the zone: 2026-12-13 16:00 UTC
        {"MM-dd HH:mm:ss", "12-31 23:59:59", 978278399},  // in 2000
        {"MM-dd HH:mm:ss", "02-29 12:00:00", 951796800},  // 2000 has a 29 February
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        const std::optional<Date> read = DateFormatter(c.pattern).parse(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->secondsSince1970, c.seconds);
    }
    // A fraction of a second is dropped, towards the past.
    EXPECT_EQ(DateFormatter("yyyy/MM/dd HH:mm:ss").format(Date{1797237237.9}), "2026/12/14 16:33:57");
    // -0.5 gives 07:59:59 rather than 08:00:00, so seconds are floored, not truncated toward zero.
    EXPECT_EQ(DateFormatter("yyyy/MM/dd HH:mm:ss").format(Date{-0.5}), "1970/01/01 07:59:59");
}

// The formatter is built once and the zone changed under it, so each format and parse call must
// use the zone current at that call.
TEST(DateFormatter, FollowsAChangeOfTimeZone) {
    ScopedTimeZone zone(kChina);
    const DateFormatter formatter("yyyy/MM/dd HH:mm:ss");
    EXPECT_EQ(formatter.format(Date{1797237237}), "2026/12/14 16:33:57");
    EXPECT_EQ(formatter.parse("2026/12/14 16:33:57")->secondsSince1970, 1797237237);

    zone.set(kUtc);
    EXPECT_EQ(formatter.format(Date{1797237237}), "2026/12/14 08:33:57");
    // Read as UTC, the same text is eight hours later than in China: 1797237237 + 8 × 3600 =
    // 1797266037.
    EXPECT_EQ(formatter.parse("2026/12/14 16:33:57")->secondsSince1970, 1797266037);

    zone.set(kNewYork);
    EXPECT_EQ(formatter.format(Date{1797237237}), "2026/12/14 03:33:57");
    // In New York winter time it is 13 hours later than in China: 1797237237 + 13 × 3600 =
    // 1797284037.
    EXPECT_EQ(formatter.parse("2026/12/14 16:33:57")->secondsSince1970, 1797284037);
    // Summer time: four hours west of UTC in July.
    EXPECT_EQ(formatter.parse("2026/07/01 12:00:00")->secondsSince1970, 1782921600);
    // 02:30 does not exist on 2024-03-10 there; it reads as 03:30 summer time.
    EXPECT_EQ(formatter.parse("2024/03/10 02:30:00")->secondsSince1970, 1710055800);
}

// Each field must be exactly as wide as its letters, digits only, with no sign and nothing before
// or after, not even a NUL byte. The date must also exist: 29 February only in leap years, so 1900
// fails and 2024 passes. Hours run 0 to 23, minutes and seconds 0 to 59.
TEST(DateFormatter, RejectsTextThatDoesNotMatchOrNamesNoRealTime) {
    ScopedTimeZone zone(kUtc);
    const DateFormatter full("yyyy/MM/dd HH:mm:ss");
    const std::vector<std::string> bad = {
        "",
        "2026/12/14",
        "2026/12/14 16:33:57 ",
        " 2026/12/14 16:33:57",
        "2026-12-14 16:33:57",
        "2026/12/14 16:33:5",
        "2026/1/14 16:33:57",
        "20261/12/14 16:33:57",
        "2026/12/14 16:33:5x",
        "2026/+1/14 16:33:57",
        "2026/13/14 16:33:57",
        "2026/00/14 16:33:57",
        "2026/12/00 16:33:57",
        "2026/12/32 16:33:57",
        "2026/04/31 16:33:57",
        "2026/02/29 16:33:57",
        "1900/02/29 16:33:57",
        "2026/12/14 24:00:00",
        "2026/12/14 16:60:57",
        "2026/12/14 16:33:60",
        std::string("2026/12/14 16:33:57\0", 20),
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(full.parse(text).has_value());
    }
    EXPECT_TRUE(full.parse("2024/02/29 16:33:57").has_value());
    // The year filled in is 2000, a leap year, yet 30 February still names no day.
    EXPECT_FALSE(DateFormatter("MM-dd HH:mm:ss").parse("02-30 00:00:00").has_value());
}

// Each of these patterns holds a field outside the supported set, so the whole formatter is
// invalid.
TEST(DateFormatter, UnknownFieldsAndImpossibleDatesGiveNothing) {
    ScopedTimeZone zone(kUtc);
    for (const char* pattern : {"yyyy/MM/dd hh:mm:ss", "yy-MM-dd", "MMM dd", "yyyy-MM-dd'T'HH"}) {
        SCOPED_TRACE(pattern);
        const DateFormatter formatter(pattern);
        EXPECT_FALSE(formatter.isValid());
        EXPECT_EQ(formatter.format(Date{1797237237}), "");
        EXPECT_FALSE(formatter.parse("2026/12/14 16:33:57").has_value());
    }
    const DateFormatter formatter("yyyy-MM-dd");
    EXPECT_EQ(formatter.format(Date{std::numeric_limits<double>::quiet_NaN()}), "");
    EXPECT_EQ(formatter.format(Date{std::numeric_limits<double>::infinity()}), "");
    // NaN, infinity and 1e300 seconds all format to an empty string, although this pattern is
    // valid.
    EXPECT_EQ(formatter.format(Date{1e300}), "");
    // A pattern of literals only reads back only itself.
    const DateFormatter plain("--");
    // A pattern of literals alone is valid and formats to itself, whatever the date.
    EXPECT_TRUE(plain.isValid());
    EXPECT_EQ(plain.format(Date{0}), "--");
    EXPECT_EQ(plain.parse("--")->secondsSince1970, 946684800);  // 2000-01-01 00:00:00 UTC
}
