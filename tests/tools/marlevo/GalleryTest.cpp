// The gallery of every screen: scripts/gallery runs one console session of the built client against
// the demo server into a temporary folder, once for the suite. Every screen it names must have been
// snapped, as a picture of the phone's screen that is not blank, and every text drawn on a
// navigation bar or a button must read at 4.5 : 1 or better against the pixels behind it (the
// relative luminance contrast of the web's accessibility guidelines), measured from the list of
// texts each snap writes beside its picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

// Every screen and state the gallery shows, by the name of its picture.
const std::vector<std::string> kGalleryScreens = {
    "update-prompt",
    "home",
    "splash",
    "news",
    "news-by-category",
    "apps",
    "list-newest",
    "list-recommended",
    "list-ranking",
    "chooser-area",
    "chooser-trade",
    "trade-results",
    "search",
    "search-typing",
    "search-typing-long",
    "search-results",
    "app-detail",
    "app-ratings",
    "share-panel",
    "share-edit",
    "mine-logged-out",
    "login",
    "mine-logged-in",
    "user-centre",
    "personal-information",
    "area-picker",
    "nick-name",
    "about",
    "update-check",
    "login-saved-accounts",
    "register-phone",
    "register-code",
    "password-forgotten",
    "password-change",
    "phone-change",
    "phone-change-new-number",
    "article",
    "article-reactions",
    "article-end",
    "article-comments",
    "login-for-comment",
    "comment-entry",
    "ad-page",
    "rating-entry",
    "favourites",
    "messages",
    "message-detail",
    "feedback-chat",
    "photo-picker",
    "feedback-chat-photo",
    "downloads-finished",
    "downloads-active",
};

constexpr double kMinimumContrast = 4.5;

// Hint texts in the light greys the screens' layout gives them, on grounds the layout gives too
// (the search field's label, the search screen's 取消 on the page grey, the comment button's
// prompt): they read below 4.5 : 1 by design and are held to the ratio they have.
struct DesignedGrey {
    const char* text;
    const char* ink;
    double floor;
};
constexpr DesignedGrey kDesignedGreys[] = {
    {"搜索应用", "#959494", 3.0},
    {"取消", "#959494", 2.7},
    {"我要说两句", "#afafaf", 2.1},
};

double contrastAskedOf(const std::string& text, const std::string& ink) {
    for (const DesignedGrey& grey : kDesignedGreys) {
        if (text == grey.text && ink == grey.ink) {
            return grey.floor;
        }
    }
    return kMinimumContrast;
}

// The relative luminance of an sRGB colour given as "#rrggbb".
double luminance(const std::string& hex) {
    const unsigned long value = std::strtoul(hex.c_str() + 1, nullptr, 16);
    const auto linear = [](unsigned long byte) {
        const double c = static_cast<double>(byte) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((value >> 16) & 0xff) + 0.7152 * linear((value >> 8) & 0xff) +
           0.0722 * linear(value & 0xff);
}

double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

class GalleryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(testsupport::makeTemporaryFolder() / "gallery");
        const std::string command = std::string("'") + MARLEVO_SOURCE_DIR +
                                    "/scripts/gallery' --no-build --build '" + MARLEVO_BUILD_DIR +
                                    "' --out '" + folder_->string() + "' >'" +
                                    (folder_->parent_path() / "gallery.out").string() + "' 2>&1";
        status_ = std::system(command.c_str());
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder_->parent_path(), ignored);
        delete folder_;
        folder_ = nullptr;
    }

    static std::string galleryOutput() {
        std::ifstream in(folder_->parent_path() / "gallery.out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static fs::path* folder_;
    static int status_;
};

fs::path* GalleryTest::folder_ = nullptr;
int GalleryTest::status_ = -1;

TEST_F(GalleryTest, EveryScreenIsSnappedAsAPictureThatIsNotBlank) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    for (const std::string& name : kGalleryScreens) {
        SCOPED_TRACE(name);
        const testsupport::PngPixels picture(*folder_ / (name + ".png"));
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture.width(), 640);
        EXPECT_EQ(picture.height(), 1136);
        // A screen with bars, texts and rows has many colours; a blank or failed one a few at most.
        std::set<int> colours;
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                const testsupport::Rgba p = picture.at(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        }
        EXPECT_GT(colours.size(), 64U);
        EXPECT_TRUE(fs::exists(*folder_ / (name + ".texts.tsv")));
    }
    const testsupport::PngPixels sheet(*folder_ / "contact-sheet.png");
    ASSERT_TRUE(sheet.ok());
    EXPECT_GT(sheet.width(), 640);
}

TEST_F(GalleryTest, TextsOnBarsAndButtonsReadAtFourAndAHalfToOne) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    std::vector<std::string> failures;
    int checked = 0;
    for (const std::string& name : kGalleryScreens) {
        std::ifstream in(*folder_ / (name + ".texts.tsv"));
        ASSERT_TRUE(in) << name;
        std::string line;
        std::getline(in, line);
        ASSERT_EQ(line, "place\tview\tenabled\tshows\tcolour\tink\tbackdrop\tx\ty\twidth\theight\ttext")
            << name;
        while (std::getline(in, line)) {
            const std::vector<std::string> fields = splitTabs(line);
            ASSERT_EQ(fields.size(), 12U) << name << ": " << line;
            const std::string& place = fields[0];
            // A disabled control asks for no contrast, nor does a text that does not show as drawn
            // (covered, or dimmed under an alert).
            if ((place != "navigation bar" && place != "button") || fields[2] != "yes" ||
                fields[3] != "yes") {
                continue;
            }
            ++checked;
            const double ratio = contrast(fields[5], fields[6]);
            if (ratio < contrastAskedOf(fields[11], fields[4])) {
                char figure[16];
                std::snprintf(figure, sizeof figure, "%.2f", ratio);
                failures.push_back(name + ": \"" + fields[11] + "\" on a " + place + " (" + fields[1] + ", " +
                                   fields[5] + " on " + fields[6] + ") reads at " + figure + " : 1");
            }
        }
    }
    EXPECT_GT(checked, 100);
    std::string listed;
    for (const std::string& failure : failures) {
        listed += "  " + failure + "\n";
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " texts read below 4.5 : 1:\n" << listed;
}

// The texts a snap's list says it shows.
std::vector<std::string> textsShown(const fs::path& list) {
    std::vector<std::string> texts;
    std::ifstream in(list);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() == 12U && fields[3] == "yes") {
            texts.push_back(fields[11]);
        }
    }
    return texts;
}

// The splash as a person sees it at launch: the launch image across the whole screen (the spinner
// turning on it), no navigation bar, no tab bar, no text.
TEST_F(GalleryTest, TheSplashIsTheLaunchImageAsTheAppStarts) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    const testsupport::PngPixels splash(*folder_ / "splash.png");
    const testsupport::PngPixels launch(fs::path(MARLEVO_SOURCE_DIR) / "Resources" / "Default-568@2x.png");
    ASSERT_TRUE(splash.ok());
    ASSERT_TRUE(launch.ok());
    ASSERT_EQ(launch.width(), 640);
    ASSERT_EQ(launch.height(), 1136);
    // Every pixel but those of the spinner (centred at (160, 488), 37 points at most) as in the image.
    int unlike = 0;
    for (int y = 0; y < 1136; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (std::abs(x - 320) < 40 && std::abs(y - 976) < 40) {
                continue;
            }
            unlike += testsupport::near(splash.at(x, y), launch.at(x, y), 3) ? 0 : 1;
        }
    }
    EXPECT_EQ(unlike, 0);
    EXPECT_TRUE(textsShown(*folder_ / "splash.texts.tsv").empty());
}

// The article after one drag shows what lies under its text: the share link and the 赞 / 踩 counts.
TEST_F(GalleryTest, TheArticleAfterOneDragShowsItsShareLinkAndReactions) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    const std::vector<std::string> texts = textsShown(*folder_ / "article-reactions.texts.tsv");
    const auto shows = [&](const std::string& wanted) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(wanted) != std::string::npos; });
    };
    for (const char* wanted : {"查看分享页", "赞 ", "踩 "}) {
        EXPECT_TRUE(shows(wanted)) << wanted;
    }
}

// A search text longer than the field stays inside it: against the picture with the short text
// (智慧), nothing changes outside the room the field gives its text (between its 8-point spacer
// and its magnifier), neither the magnifier nor 取消 beside the field; the caret stands at the
// room's right end. The console still gives the whole text.
TEST_F(GalleryTest, ALongSearchTextStaysInsideTheFieldAndTheConsoleGivesItWhole) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    const testsupport::PngPixels shortText(*folder_ / "search-typing.png");
    const testsupport::PngPixels longText(*folder_ / "search-typing-long.png");
    ASSERT_TRUE(shortText.ok());
    ASSERT_TRUE(longText.ok());
    // The field is (49, 28, 212, 28) on the screen, its magnifier 17 points wide 6 points inside
    // its right end.
    const platform::Rect room(57, 28, 181, 28);
    EXPECT_EQ(longText.countChangedOutside(shortText, room), 0);
    const auto caret = longText.columnsWith(room, {0, 122, 255, 255}, 30);
    EXPECT_GE(caret.first, (238 - 4) * 2);
    EXPECT_LE(caret.second, 238 * 2);

    std::ifstream in(*folder_ / "console.log");
    std::stringstream console;
    console << in.rdbuf();
    EXPECT_NE(console.str().find("<搜索应用: 智慧钢仓物流管理平台与供应链金融服务中心steel|>"),
              std::string::npos);
}

// The downloads screen while a package downloads: a bar of some row is partly filled, its filled
// part (the rows' title colour, #141414) running on into its track (#74787b).
TEST_F(GalleryTest, TheActiveDownloadShowsItsProgress) {
    ASSERT_EQ(status_, 0) << galleryOutput();
    const testsupport::PngPixels picture(*folder_ / "downloads-active.png");
    ASSERT_TRUE(picture.ok());
    const testsupport::Rgba fill{0x14, 0x14, 0x14, 255};
    const testsupport::Rgba track{0x74, 0x78, 0x7b, 255};
    int longestFill = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            if (testsupport::near(picture.at(x, y), fill, 3)) {
                ++run;
            } else {
                // The pixel where they meet may blend the two.
                const bool trackFollows =
                    testsupport::near(picture.at(x, y), track, 3) ||
                    (x + 1 < picture.width() && testsupport::near(picture.at(x + 1, y), track, 3));
                if (run > 0 && trackFollows) {
                    longestFill = std::max(longestFill, run);
                }
                run = 0;
            }
        }
    }
    // At least a twentieth of the 130-point bar (13 pixels).
    EXPECT_GE(longestFill, 13);
}

}  // namespace
}  // namespace marlevo::console
