// What the sample content answers and how users' actions show in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tools/demo-server/WebText.h"

namespace {

using demotest::DemoServerHarness;
using demotest::stateOf;
using demotest::textOf;
using marlevo::OperationId;
using platform::Value;
namespace fs = std::filesystem;

// Every test starts with a harness built from environment_ and with a device registered in SetUp,
// so a test can send requests that need no login at once.
class DemoContentTest : public testsupport::EnvironmentTest {
protected:
    void SetUp() override { harness_.registerDevice(); }

    // The "ID"s of the reply's "DATAS", in order.
    static std::vector<std::string> ids(const std::optional<Value>& reply, const char* key = "ID") {
        // A reply that is absent or has no DATAS gives an empty list. key picks another field of
        // each row, so the same helper also collects contents, scores, user names or links.
        std::vector<std::string> out;
        if (reply && reply->find("DATAS") != nullptr) {
            for (const Value& item : *reply->find("DATAS")->asArray()) {
                out.push_back(textOf(item, key));
            }
        }
        return out;
    }

    // Built from the environment_ member of the base class, which C++ constructs before this
    // member.
    DemoServerHarness harness_{environment_};
};

TEST_F(DemoContentTest, TheUpdateCheckComparesTheClientsVersion) {
    // Each case pairs a client version with the expected UPDATEFLG. Versions at or above 1.0.0
    // give A, those from 0.9.0 up to 1.0.0 give B, and those below 0.9.0 give C. Short versions
    // are expected to compare as if padded with zeros, so 1.0 acts like 1.0.0 and 0.9 like 0.9.0.
    struct Case {
        const char* version;
        const char* flag;
    };
    // The sample data: newest 1.0.0, oldest still allowed 0.9.0.
    for (const Case& c : {Case{"1.0.0", "A"}, Case{"1.0", "A"}, Case{"1.2.1", "A"}, Case{"0.9.5", "B"},
                          Case{"0.9", "B"}, Case{"0.8.9", "C"}}) {
        SCOPED_TRACE(c.version);
        const auto reply = harness_.send(OperationId::MT1002, {{"VERSION", c.version}});
        EXPECT_EQ(textOf(*reply, "UPDATEFLG"), c.flag);
    }
    const auto reply = harness_.send(OperationId::MT1002, {{"VERSION", "1.0.0"}});
    // The download address is built on the harness's base URL, so it points at this server's own
    // download page.
    EXPECT_EQ(textOf(*reply, "DOWNURL"), harness_.baseUrl() + "download");
}

TEST_F(DemoContentTest, NewsListsPageByTime) {
    // Newest first; "PRE" brings rows newer than the mark, "NEXT" older ones.
    auto reply = harness_.send(OperationId::KVR4105, {{"QUERY_TYPE", "PRE"},
                                                      {"LAST_TIME", ""},
                                                      {"CATALOGUE", "行业动态"},
                                                      {"COUNT", "2"},
                                                      {"TOTAL_COUNT", "0"}});
    // PRE with an empty LAST_TIME gives the newest rows, COUNT 2 of them. TOTAL_COUNT counts the
    // whole catalogue, 46 rows, not just this page.
    EXPECT_EQ(ids(reply), (std::vector<std::string>{"n1001", "n1005"}));
    EXPECT_EQ(textOf(*reply, "TOTAL_COUNT"), "46");
    reply = harness_.send(OperationId::KVR4105, {{"QUERY_TYPE", "NEXT"},
                                                 {"LAST_TIME", "2026-12-09 17:30:00"},
                                                 {"CATALOGUE", "行业动态"},
                                                 {"COUNT", "1"},
                                                 {"TOTAL_COUNT", "46"}});
    // NEXT with a mark gives the row just older than it; COUNT 1 limits it to one.
    EXPECT_EQ(ids(reply), (std::vector<std::string>{"n1009"}));
    reply = harness_.send(OperationId::KVR4105, {{"QUERY_TYPE", "PRE"},
                                                 {"LAST_TIME", "2026-12-12 09:30:00"},
                                                 {"CATALOGUE", "行业动态"},
                                                 {"TOTAL_COUNT", "3"}});
    // With a mark that no row of the catalogue is newer than, PRE gives an empty list even though
    // no COUNT is sent.
    EXPECT_TRUE(ids(reply).empty());

    reply = harness_.send(OperationId::KVR4112, {{"LAST_TIME", "2026-12-10 14:00:00"}});
    EXPECT_EQ(ids(reply), (std::vector<std::string>{"n1001", "n1002", "n1003"}));
    // KVR4115 pages by position, with START_POS and COUNT instead of a time mark.
    reply = harness_.send(OperationId::KVR4115, {{"START_POS", "4"}, {"COUNT", "1"}});
    EXPECT_EQ(ids(reply), (std::vector<std::string>{"n1008"}));
}

TEST_F(DemoContentTest, ReactionsShowInCountersAndTheUsersState) {
    const std::string token = harness_.createAccount("13500000001", "secret-1");
    // Reads the three counters of n1002 afresh on each call. The sample starts at 96 supports, 2
    // tramples and 1 comment.
    auto counters = [&] {
        const auto reply = harness_.send(OperationId::KVR4113, {{"OBJ_ID", "n1002"}});
        return std::vector<std::string>{textOf(*reply, "SUPPORT_COUNT"), textOf(*reply, "TRAMPLE_COUNT"),
                                        textOf(*reply, "COMMENT_COUNT")};
    };
    EXPECT_EQ(counters(), (std::vector<std::string>{"96", "2", "1"}));

    harness_.send(OperationId::KVR4101, {{"OBJ_ID", "n1002"}, {"TYPE", "A"}}, token);
    harness_.send(OperationId::KVR4101, {{"OBJ_ID", "n1002"}, {"TYPE", "A"}}, token);  // once per user
    harness_.send(OperationId::KVR4101, {{"OBJ_ID", "n1002"}, {"TYPE", "B"}});         // anyone may vote
    harness_.send(OperationId::KVR4103, {{"OBJ_ID", "n1002"}, {"CONTENT", "很实用"}}, token);
    // 96 plus one support (the repeat is not counted), 2 plus the anonymous trample and 1 plus the
    // new comment give 97, 3 and 2.
    EXPECT_EQ(counters(), (std::vector<std::string>{"97", "3", "2"}));

    // A favourite with KVR4108 and following a catalogue with KVR4109, both with TYPE A. KVR4117
    // then reads the user's state on the article, including the article's own catalogue in TYPE.
    harness_.send(OperationId::KVR4108, {{"OBJ_ID", "n1002"}, {"TYPE", "A"}}, token);
    harness_.send(OperationId::KVR4109, {{"CATALOGUE", "交易指南"}, {"TYPE", "A"}}, token);
    auto state = harness_.send(OperationId::KVR4117, {{"ID", "n1002"}}, token);
    EXPECT_EQ(textOf(*state, "SUPPORT_STATUS"), "A");
    EXPECT_EQ(textOf(*state, "FAVORITE_STATUS"), "A");
    EXPECT_EQ(textOf(*state, "FOCUS"), "Y");
    EXPECT_EQ(textOf(*state, "TYPE"), "交易指南");
    // Logged out: nobody's state.
    state = harness_.send(OperationId::KVR4117, {{"ID", "n1002"}});
    EXPECT_EQ(textOf(*state, "FAVORITE_STATUS"), "B");
    EXPECT_EQ(textOf(*state, "FOCUS"), "N");

    const auto comments =
        harness_.send(OperationId::KVR4107, {{"OBJ_ID", "n1002"}, {"START_POS", "0"}}, token);
    // The new comment comes first, under the user's phone number with the middle four digits
    // masked.
    EXPECT_EQ(ids(comments, "CONTENT").front(), "很实用");
    EXPECT_EQ(ids(comments, "USER_NAME").front(), "135****0001");
    EXPECT_EQ(ids(harness_.send(OperationId::KVR4116, {}, token)), (std::vector<std::string>{"n1002"}));

    // TYPE B takes the favourite away again, which leaves the user's favourite list empty.
    harness_.send(OperationId::KVR4108, {{"OBJ_ID", "n1002"}, {"TYPE", "B"}}, token);
    EXPECT_TRUE(ids(harness_.send(OperationId::KVR4116, {}, token)).empty());
}

TEST_F(DemoContentTest, RatingsCommentsDownloadsAndAppFavourites) {
    const std::string token = harness_.createAccount("13500000002", "secret-1");
    auto statistics = harness_.send(OperationId::KVR3106, {{"OBJ_ID", "p2005"}});
    EXPECT_EQ(statistics->find("COMMENT_COUNT")->integerValue(), 140);
    // SCORE5 is a rounded percentage: 60 of 140 comments is 42.9 %, shown as 43.
    EXPECT_EQ(statistics->find("SCORE5")->integerValue(), 43);  // 60 of 140

    harness_.send(OperationId::KVR3101, {{"OBJ_ID", "p2005"}, {"CONTENT", "放款很快"}, {"SCORE", "10"}},
                  token);
    // A second rating by the same user does not add a comment. The count goes from 140 to 141 for
    // both sends, and the list still shows the first text with its score of 10.
    harness_.send(OperationId::KVR3101, {{"OBJ_ID", "p2005"}, {"SCORE", "2"}}, token);  // a new mind, no text
    statistics = harness_.send(OperationId::KVR3106, {{"OBJ_ID", "p2005"}});
    EXPECT_EQ(statistics->find("COMMENT_COUNT")->integerValue(), 141);
    // 6 of 141 is 4.3 %, rounded to 4.
    EXPECT_EQ(statistics->find("SCORE1")->integerValue(), 4);  // 6 of 141
    const auto comments = harness_.send(OperationId::KVR3103, {{"OBJ_ID", "p2005"}});
    EXPECT_EQ(ids(comments, "CONTENT"), (std::vector<std::string>{"放款很快"}));
    EXPECT_EQ(ids(comments, "SCORE"), (std::vector<std::string>{"10"}));

    // KVR3113 counts a download without a login, and the detail then shows 3021.
    harness_.send(OperationId::KVR3113, {{"OBJ_ID", "p2005"}});
    auto detail = harness_.send(OperationId::KVR3102, {{"OBJ_ID", "p2005"}}, token);
    EXPECT_EQ(textOf(*detail, "DOWNLOAD_COUNT"), "3021");
    EXPECT_EQ(textOf(*detail, "FAVORITE_STATUS"), "B");
    // Favouring the app with TYPE A turns its FAVORITE_STATUS from B to A and puts it in the
    // user's app favourites.
    harness_.send(OperationId::KVR3112, {{"OBJ_ID", "p2005"}, {"TYPE", "A"}}, token);
    detail = harness_.send(OperationId::KVR3102, {{"OBJ_ID", "p2005"}}, token);
    EXPECT_EQ(textOf(*detail, "FAVORITE_STATUS"), "A");
    EXPECT_EQ(ids(harness_.send(OperationId::KVR3111, {}, token)), (std::vector<std::string>{"p2005"}));
}

TEST_F(DemoContentTest, TheAppSamplesGiveCommentsAddressesAndAppsWithoutScreensOrDescription) {
    // Over 20 comments, long and short, of every grade: the first 20 come.
    const auto comments = harness_.send(OperationId::KVR3103, {{"OBJ_ID", "p2001"}, {"COUNT", "20"}});
    const auto texts = ids(comments, "CONTENT");
    EXPECT_EQ(texts.size(), 20u);
    std::set<std::string> grades;
    for (const std::string& score : ids(comments, "SCORE")) {
        grades.insert(score);
    }
    // The twenty comments must show at least eight distinct scores.
    EXPECT_GE(grades.size(), 8u);
    // size() counts bytes. Over 90 bytes is a long comment, and at most 6 is a short one, which is
    // two Chinese characters in UTF-8.
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.size() > 90; }));
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.size() <= 6; }));

    struct Case {
        const char* id;
        std::string url;
    };
    // A package file of the sample becomes a path under packages/ on this server, a full address
    // is passed on as it stands, and the itms-services link keeps its scheme with a manifest on
    // this server.
    const Case cases[] = {
        {"p2001", harness_.baseUrl() + "packages/p2001.ipa"},
        {"p2002", "ftp://downloads.marlevo.example/p2002.ipa"},
        {"p2003",
         "itms-services://?action=download-manifest&url=" + harness_.baseUrl() + "manifests/p2003.plist"},
    };
    for (const Case& c : cases) {
        const auto detail = harness_.send(OperationId::KVR3102, {{"OBJ_ID", c.id}});
        EXPECT_EQ(textOf(*detail, "URL"), c.url) << c.id;
    }
    // p2006 sends an empty PRINT_SCREENS list. p2008 leaves out DESC altogether but still has
    // screens.
    const auto noScreens = harness_.send(OperationId::KVR3102, {{"OBJ_ID", "p2006"}});
    EXPECT_EQ(noScreens->find("PRINT_SCREENS")->size(), 0u);
    const auto noDesc = harness_.send(OperationId::KVR3102, {{"OBJ_ID", "p2008"}});
    EXPECT_EQ(noDesc->find("DESC"), nullptr);
    EXPECT_NE(noDesc->find("PRINT_SCREENS")->size(), 0u);
}

TEST_F(DemoContentTest, ListsSearchAreasAndTrades) {
    // Ranking by downloads, newest by update date.
    auto ranking = ids(harness_.send(OperationId::KVR3105, {{"START_POS", "0"}, {"TYPE", "2"}}));
    EXPECT_EQ(ranking.front(), "p3006");
    auto newest = ids(harness_.send(OperationId::KVR3105, {{"START_POS", "0"}, {"TYPE", "3"}}));
    EXPECT_EQ(newest.front(), "p2008");
    EXPECT_EQ(ids(harness_.send(OperationId::KVR3105, {{"START_POS", "40"}, {"TYPE", "3"}})).size(), 8u);

    // APP_NAME matches part of a name. KEY AREA with KEYID filters by area, and KEY TRADE with
    // TRADE_NAME filters by trade; each list comes in the ID order expected here.
    EXPECT_EQ(ids(harness_.send(OperationId::KVR3107, {{"APP_NAME", "钢"}, {"COUNT", "5"}})),
              (std::vector<std::string>{"p2001", "p3001", "p3003", "p3014", "p3015"}));
    EXPECT_EQ(ids(harness_.send(OperationId::KVR3107,
                                {{"KEYID", "310000"}, {"KEY", "AREA"}, {"APP_NAME", ""}, {"COUNT", "20"}})),
              (std::vector<std::string>{"p2001", "p2006", "p3002", "p3008", "p3014", "p3020", "p3026",
                                        "p3032", "p3038"}));
    EXPECT_EQ(ids(harness_.send(OperationId::KVR3107,
                                {{"TRADE_NAME", "金融服务"}, {"KEY", "TRADE"}, {"COUNT", "20"}})),
              (std::vector<std::string>{"p2005", "p2008", "p3016", "p3030", "p3035", "p3040"}));

    // Each area and trade row carries the COUNT of its apps: the second area counts 9 and the
    // first trade 24.
    const auto areas = harness_.send(OperationId::KVR3108, {{"OBJ_ID", ""}});
    EXPECT_EQ(textOf(areas->find("DATAS")->asArray()->at(1), "COUNT"), "9");  // 上海
    const auto trades = harness_.send(OperationId::KVR3109, {});
    EXPECT_EQ(trades->find("DATAS")->asArray()->at(0).find("COUNT")->integerValue(), 24);  // 钢铁冶金
}

TEST_F(DemoContentTest, TheFeedbackConversationBelongsToTheDevice) {
    harness_.send(OperationId::KVR7102, {{"CONTENT", "忘记密码怎么办"}});
    auto reply = harness_.send(OperationId::KVR7101, {});
    // Newest first: the assistant's answer, the message, the greeting.
    EXPECT_EQ(ids(reply, "TYPE"), (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_NE(ids(reply, "CONTENT").front().find("忘记密码"), std::string::npos);
    // The device's own message sits between the answer and the greeting.
    EXPECT_EQ(ids(reply, "CONTENT").at(1), "忘记密码怎么办");

    // Registering a second device gives it a conversation of its own, which holds only the
    // greeting.
    harness_.registerDevice("another-device");
    reply = harness_.send(OperationId::KVR7101, {});
    EXPECT_EQ(ids(reply, "TYPE"), (std::vector<std::string>{"1"}));
}

TEST_F(DemoContentTest, ImagesAndPagesAreServed) {
    const auto banners = harness_.send(OperationId::KVR4111, {{"TYPE", "2"}});
    const auto detail = harness_.send(OperationId::KVR3102, {{"OBJ_ID", "p2001"}});
    // Image addresses come from three places: banner SRC, the app's logo and code image, and each
    // of its screens.
    std::vector<std::string> images = ids(banners, "SRC");
    images.push_back(textOf(*detail, "LOGO"));
    images.push_back(textOf(*detail, "TWO_DIMENSION_CODE"));
    for (const Value& screen : *detail->find("PRINT_SCREENS")->asArray()) {
        images.push_back(screen.stringValue());
    }
    ASSERT_EQ(images.size(), 8u);  // three banners, logo, code, three screens
    for (const std::string& url : images) {
        SCOPED_TRACE(url);
        // rfind at position 0 tests that the URL starts with the base URL. That prefix is then cut
        // off to make the path for rawGet.
        ASSERT_EQ(url.rfind(harness_.baseUrl(), 0), 0u) << "points at the server itself";
        const auto png = harness_.rawGet("/" + url.substr(harness_.baseUrl().size()));
        EXPECT_EQ(png.status, 200);
        EXPECT_EQ(png.contentType, "image/png");
        // The first eight bytes must be the PNG file signature.
        EXPECT_EQ(png.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
    EXPECT_EQ(harness_.rawGet("/images/logo-unknown.png").status, 404);
    // A percent-encoded slash in an image name is expected to get 404 rather than the data file.
    EXPECT_EQ(harness_.rawGet("/images/..%2Fdemo.json").status, 404);

    // The article page carries its title and its comments; the share form also links the download
    // page.
    const auto article = harness_.rawGet("/article_view?id=n1001");
    EXPECT_EQ(article.status, 200);
    EXPECT_EQ(article.contentType.substr(0, 9), "text/html");
    EXPECT_NE(article.body.find("现货电子交易平台年末成交额再创新高"), std::string::npos);
    EXPECT_NE(article.body.find("海东贸易"), std::string::npos);  // its comments
    const auto shared = harness_.rawGet("/article_view?id=n1001&share=Y&source=iPhone");
    EXPECT_NE(shared.body.find(harness_.baseUrl() + "download"), std::string::npos);
    const auto app = harness_.rawGet("/appShareAction?id=p2001");
    EXPECT_EQ(app.status, 200);
    EXPECT_NE(app.body.find("钢易通"), std::string::npos);
    EXPECT_EQ(harness_.rawGet("/download").status, 200);
    // The page the client's Mine tab shares is the same page.
    const auto jsp = harness_.rawGet("/download.jsp");
    EXPECT_EQ(jsp.status, 200);
    EXPECT_EQ(jsp.body, harness_.rawGet("/download").body);
    // An unknown ID, an encoded tag as ID, an empty ID and an unknown path each give 404.
    for (const char* missing :
         {"/article_view?id=n0", "/article_view?id=%3Cscript%3E", "/appShareAction?id=", "/nothing-here"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(harness_.rawGet(missing).status, 404);
    }
}

TEST_F(DemoContentTest, BannersLinkThePagesOfWhatTheyOpen) {
    // Banners of places 0 and 2 are checked. Each ACTION must be this server's app share page when
    // ACTION_TYPE is "1" and its article page otherwise, with OBJ_ID as the id, and it must load.
    for (const char* place : {"0", "2"}) {
        const auto banners = harness_.send(OperationId::KVR4111, {{"TYPE", place}});
        const std::vector<std::string> links = ids(banners, "ACTION");
        const std::vector<std::string> objects = ids(banners, "OBJ_ID");
        const std::vector<std::string> kinds = ids(banners, "ACTION_TYPE");
        ASSERT_FALSE(links.empty());
        for (std::size_t i = 0; i < links.size(); ++i) {
            SCOPED_TRACE(links[i]);
            const std::string page = kinds[i] == "1" ? "appShareAction?id=" : "article_view?id=";
            EXPECT_EQ(links[i], harness_.baseUrl() + page + objects[i]);
            EXPECT_EQ(harness_.rawGet("/" + links[i].substr(harness_.baseUrl().size())).status, 200);
        }
    }
}

TEST(DemoServerText, IdsArePercentEncodedInUrls) {
    using marlevo::demo::WebText;
    struct Case {
        const char* id;
        const char* encoded;
    };
    for (const Case& c : {Case{"n1001", "n1001"}, Case{"a b&c=d", "a%20b%26c%3Dd"}, Case{"../x", "..%2Fx"},
                          Case{"资讯", "%E8%B5%84%E8%AE%AF"}, Case{"~_-.", "~_-."}}) {
        // Unreserved characters stay as they are. Every other byte of the UTF-8 text becomes %XX
        // in upper-case hex, so a space is %20, & is %26, = is %3D and / is %2F.
        EXPECT_EQ(WebText::percentEncode(c.id), c.encoded);
    }
}

TEST_F(DemoContentTest, ReadingAnArticlePageCountsARead) {
    // Fetches the page and cuts the text from "阅读 " up to the next tag, giving for example "阅读
    // 981". Each fetch counts one read, so two fetches in a row differ by one.
    auto reads = [&] {
        const std::string page = harness_.rawGet("/article_view?id=n1010").body;
        const std::size_t at = page.find("阅读 ");
        return page.substr(at, page.find('<', at) - at);
    };
    EXPECT_EQ(reads(), "阅读 981");
    EXPECT_EQ(reads(), "阅读 982");
}

TEST(DemoServerData, NamesInUrlsArePercentEncoded) {
    // The data file differs from the default only in one FILE_NAME, which is given Chinese
    // characters, a space and an &.
    testsupport::TestEnvironment environment;
    const fs::path data = testsupport::makeTemporaryFolder();
    std::ifstream in(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const std::string plain = "\"FILE_NAME\": \"p2001.ipa\"";
    ASSERT_NE(json.find(plain), std::string::npos);
    json.replace(json.find(plain), plain.size(), "\"FILE_NAME\": \"钢易通 3&a.ipa\"");
    std::ofstream(data / "demo.json") << json;
    {
        // Memory mode, so the altered file is read but nothing is written back into the folder.
        DemoServerHarness harness(environment, data, true);
        harness.registerDevice();
        const auto detail = harness.send(OperationId::KVR3102, {{"OBJ_ID", "p2001"}});
        const std::string url = textOf(*detail, "URL");
        // Each UTF-8 byte of the name, the space and the & are percent-encoded in the address.
        // Fetching that address leads back to the package, whose body begins with a marker naming
        // p2001.
        EXPECT_EQ(url, harness.baseUrl() + "packages/%E9%92%A2%E6%98%93%E9%80%9A%203%26a.ipa");
        const auto package = harness.rawGet("/" + url.substr(harness.baseUrl().size()));
        EXPECT_EQ(package.status, 200);
        EXPECT_EQ(package.body.rfind("MARLEVO DEMO PACKAGE p2001", 0), 0u);
        // The share page links the same encoded address.
        EXPECT_NE(
            harness.rawGet("/appShareAction?id=p2001").body.find("%E9%92%A2%E6%98%93%E9%80%9A%203%26a.ipa"),
            std::string::npos);
    }
    fs::remove_all(data);
}

TEST(DemoServerData, AMissingOrBrokenDataFileStopsTheStartWithAReason) {
    const fs::path data = testsupport::makeTemporaryFolder();
    struct Case {
        const char* what;
        const char* contents;  // nullptr: no file
        const char* reason;
    };
    // Each case writes one bad data file, or none. Starting the server must throw
    // std::runtime_error whose message contains the case's reason; a server that starts counts as
    // a failure.
    const Case cases[] = {
        {"no file", nullptr, "cannot read"},
        {"not JSON", "{\"ARTICLES\": [", "not a JSON object"},
        {"a list of another kind", "{\"CATEGORIES\": 3}", "CATEGORIES"},
        {"a flag of another kind",
         "{\"CATEGORIES\": [{\"ID\": \"c1\", \"NAME\": \"a\"}], \"ARTICLES\": [{\"ID\": \"n1\", "
         "\"CATEGORY\": \"a\", \"TITLE\": \"t\", \"SUB_TITLE\": \"s\", \"SOURCE\": \"s\", \"OWNER\": \"o\", "
         "\"AUTHOR\": \"a\", \"CREATE_TIME\": \"2026-12-01 08:00:00\", \"IMAGE\": \"article-1.png\", "
         "\"HOME\": \"yes\"}]}",
         "demo data"},
        {"an id that is a path", "{\"CATEGORIES\": [{\"ID\": \"../x\", \"NAME\": \"a\"}]}", "\"ID\" must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the previous case is removed first, so that each case sees only its own
        // contents.
        fs::remove(data / "demo.json");
        if (c.contents != nullptr) {
            std::ofstream(data / "demo.json") << c.contents;
        }
        marlevo::demo::ServerOptions options;
        options.dataDir = data;
        options.memory = true;
        try {
            marlevo::demo::DemoServer server(options, nullptr);
            ADD_FAILURE() << "the server started";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    fs::remove_all(data);
}

TEST(DemoServerOptions, TheCommandLine) {
    using marlevo::demo::ServerOptions;
    std::string error;
    auto options = ServerOptions::parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->host, "127.0.0.1");
    EXPECT_EQ(options->port, 8080);
    EXPECT_EQ(options->dataDir, ServerOptions::defaultDataDir());
    EXPECT_FALSE(options->memory);

    // Port 0 is accepted, and each flag takes the next argument as its value.
    options = ServerOptions::parse({"--port", "0", "--data", "/tmp/d", "--memory", "--host", "::1"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_TRUE(options->memory);
    EXPECT_EQ(options->host, "::1");

    // Refused: a flag without a value, port 65536, a minus sign, trailing letters, an unknown flag
    // and an empty data folder. Each refusal leaves a reason in error.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port"},
                                                {"--port", "65536"},
                                                {"--port", "-1"},
                                                {"--port", "80a"},
                                                {"--verbose"},
                                                {"--data", ""}}) {
        EXPECT_FALSE(ServerOptions::parse(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

// The greys of the pages' small print (bylines, comment authors and dates, versions) against the
// white of the page: the colour its style sheet gives ".meta", at 4.5 : 1 or better.
double relativeLuminance(unsigned long rgb) {
    // WCAG relative luminance. Each 8-bit channel is scaled to 0..1 and linearised, then the
    // channels are weighted 0.2126, 0.7152 and 0.0722 for red, green and blue, so white gives 1.0.
    const auto linear = [](unsigned long byte) {
        const double c = static_cast<double>(byte) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((rgb >> 16) & 0xff) + 0.7152 * linear((rgb >> 8) & 0xff) +
           0.0722 * linear(rgb & 0xff);
}

// "#rgb" or "#rrggbb" as 0xrrggbb; std::nullopt for anything else.
std::optional<unsigned long> hexColour(const std::string& text) {
    // Three digits are doubled to six, so #777 becomes #777777 and then 0x777777.
    if (text.size() == 4) {
        std::string wide = "#";
        for (char digit : text.substr(1)) {
            wide += std::string(2, digit);
        }
        return hexColour(wide);
    }
    // Anything but "#" and six hex digits gives no colour. A named colour or rgb() therefore fails
    // the ASSERT in the test below.
    if (text.size() != 7 || text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    return std::stoul(text.substr(1), nullptr, 16);
}

TEST_F(DemoContentTest, ThePagesSmallPrintReadsAtFourAndAHalfToOneOnWhite) {
    const char* pages[] = {"/article_view?id=n1001", "/article_view?id=n1001&share=Y&source=iPhone",
                           "/appShareAction?id=p2001", "/download.jsp"};
    const double white = relativeLuminance(0xffffff);
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        const std::string body = harness_.rawGet(page).body;
        ASSERT_NE(body.find("class=\"meta\""), std::string::npos);
        // The colour is read from the first ".meta{color:" rule in the page, up to the next ";" or
        // "}". A page that writes the rule another way fails the ASSERT.
        const std::string rule = ".meta{color:";
        const std::size_t at = body.find(rule);
        ASSERT_NE(at, std::string::npos);
        const std::size_t start = at + rule.size();
        const std::optional<unsigned long> grey =
            hexColour(body.substr(start, body.find_first_of(";}", start) - start));
        ASSERT_TRUE(grey.has_value());
        // The contrast is (1.0 + 0.05) / (L + 0.05). A grey of #767676 has L ≈ 0.181, giving 1.05
        // / 0.231 ≈ 4.54, just over 4.5.
        const double contrast = (white + 0.05) / (relativeLuminance(*grey) + 0.05);
        EXPECT_GE(contrast, 4.5);
    }
}

}  // namespace
