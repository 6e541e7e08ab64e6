// The marlevo program scrolls an article's page against the demo server, as a person does: a drag
// on the page, "scroll down" and "scroll end" bring its lower part (the share link, the likes and
// dislikes, the comments) into view, and each snap shows what the window shows then.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tests/tools/marlevo/MarlevoProgram.h"
#include "tools/demo-server/DemoServer.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

// A line of text a snap drew, from its FILE.texts.tsv.
struct DrawnLine {
    std::string view;
    bool shows = false;
    int y = 0;  // pixels
    std::string text;
};

std::vector<DrawnLine> drawnLines(const fs::path& table) {
    std::vector<DrawnLine> lines;
    std::ifstream in(table);
    std::string row;
    std::getline(in, row);  // the heading
    while (std::getline(in, row)) {
        std::vector<std::string> cells;
        std::stringstream cellsOf(row);
        for (std::string cell; std::getline(cellsOf, cell, '\t');) {
            cells.push_back(cell);
        }
        if (cells.size() == 12) {
            lines.push_back(DrawnLine{cells[1], cells[3] == "yes", std::stoi(cells[8]), cells[11]});
        }
    }
    return lines;
}

// Whether a line of the page that begins with the text shows between the navigation bar and the
// tool bar (64 and 520 points of the window: 128 and 1040 pixels).
bool pageShows(const std::vector<DrawnLine>& lines, const std::string& beginning) {
    for (const DrawnLine& line : lines) {
        if (line.view == "WebPageView" && line.shows && line.text.rfind(beginning, 0) == 0 && line.y >= 128 &&
            line.y < 1040) {
            return true;
        }
    }
    return false;
}

TEST(ArticlePageScrollTest, DragScrollDownAndScrollEndBringTheLowerPartOfAnArticleIntoView) {
    const fs::path home = testsupport::makeTemporaryFolder();
    {
        demo::DemoServer server(DemoSession::inMemory(), [](const std::string&, const std::string&) {});
        server.start();
        const fs::path script = home / "article.script";
        {
            std::ofstream file(script);
            file << "open NewDetailViewController n1001\n"
                    "expect (web page: 现货电子交易平台年末成交额再创新高)\n"
                 << "snap " << (home / "top.png").string() << "\n"
                 << "drag WebView 160 400 160 100\n"
                 << "snap " << (home / "dragged.png").string() << "\n"
                 << "scroll down\n"
                 << "snap " << (home / "down.png").string() << "\n"
                 << "scroll end\n"
                 << "snap " << (home / "end.png").string() << "\n"
                 << "quit\n";
        }
        const programtest::ProgramResult run = programtest::runMarlevo(
            {"--home", (home / "app").string(), "--server", server.baseUrl(), "--script", script.string(),
             "--snap-texts"},
            home, "", 120,
            {{"LC_ALL", "C.UTF-8"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()}});
        ASSERT_EQ(run.code, 0) << run.err << run.out;
    }

    const auto top = drawnLines(home / "top.texts.tsv");
    const auto dragged = drawnLines(home / "dragged.texts.tsv");
    const auto down = drawnLines(home / "down.texts.tsv");
    const auto end = drawnLines(home / "end.texts.tsv");
    // The demo article: its heading, three paragraphs, the share link, the likes, dislikes and
    // comments count, then 28 comments, the first by 海东贸易 at 08:00:00 and the last by 宁波货代
    // at 18:21:51.
    const std::string heading = "现货电子交易平台年末成交额再";
    const std::string counts = "赞 128 · 踩 6 · 评论 28";
    const std::string firstComment = "海东贸易 · 2026-12-12 08:00:00";
    const std::string lastComment = "宁波货代 · 2026-12-12 18:21:51";
    // The first screen: the heading and the first paragraph; nothing of the lower part.
    EXPECT_TRUE(pageShows(top, heading));
    EXPECT_TRUE(pageShows(top, "据平台统计"));
    for (const std::string& lower : {std::string("查看分享页"), counts, firstComment, lastComment}) {
        EXPECT_FALSE(pageShows(top, lower)) << lower;
    }
    // The drag moved the page up 300 points: the heading has gone, the share link, the counts and
    // the first comment show.
    EXPECT_FALSE(pageShows(dragged, heading));
    EXPECT_TRUE(pageShows(dragged, "查看分享页"));
    EXPECT_TRUE(pageShows(dragged, counts));
    EXPECT_TRUE(pageShows(dragged, firstComment));
    // "scroll down" goes further, not yet to the end ...
    EXPECT_FALSE(pageShows(down, firstComment));
    EXPECT_FALSE(pageShows(down, lastComment));
    // ... and "scroll end" shows the last comment.
    EXPECT_TRUE(pageShows(end, lastComment));
    EXPECT_TRUE(pageShows(end, "今年整体行情比去年好，希望明年继续保持。"));
    EXPECT_FALSE(pageShows(end, counts));

    std::error_code ignored;
    fs::remove_all(home, ignored);
}

}  // namespace
}  // namespace marlevo::console
