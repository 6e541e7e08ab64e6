// Opening a page costs work in proportion to its size, however its text is made: a run of
// brackets that no line may break inside is laid out in steps linear in its length, so is a
// paragraph of many links or colours, and a page of tags nested 100,000 deep is read no deeper
// than the parser's limit, keeping what it says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebPageLayout.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

using testsupport::FixtureReply;

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct BracketPage {
    const char* name;
    std::string text;  // the body's text
    std::size_t maxStepsPerCharacter;
};

// A web view on screen, and the fixture server its pages come from.
class WebPageTest : public testsupport::EnvironmentTest {
protected:
    WebPageTest() {
        window_->addSubview(web_);
        window_->makeKeyAndVisible();
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<WebView> web_ = View::make<WebView>(Rect(0, 0, 320, 400));
};

class WebPageWorkTest : public WebPageTest, public ::testing::WithParamInterface<BracketPage> {};

// Text without a place to break a line: opening brackets never end a line, closing ones never
// start one, and a word of letters or an address is one word however long. Laying it out takes a
// few steps a character: at most 30 for a word whose lines are full; at most 300 (a few for each
// character a line could hold) for a run of opening brackets, of which each line takes only one.
// It took a step for every character left at every line: some 10^4 a character at 20,000
// brackets, 10^5 at 100,000. Every look at a character while breaking lines is a step, so adding
// up a word's widths again for each of its lines (some 600 a character for a word of letters)
// shows here too.
TEST_P(WebPageWorkTest, APageOfBracketsIsLaidOutInStepsLinearInItsLength) {
    const BracketPage& page = GetParam();
    server_.reply("/brackets", FixtureReply(200, "text/html", "<html><body>" + page.text + "</body></html>"));
    const std::uint64_t before = TextMetrics::steps();
    ASSERT_TRUE(web_->loadRequest(server_.url("/brackets")));
    ASSERT_TRUE(environment_.loop().runUntil([&] { return !web_->isLoading(); }, 30));
    window_->layoutIfNeeded();
    environment_.loop().runUntilIdle();
    const std::uint64_t steps = TextMetrics::steps() - before;

    ASSERT_EQ(web_->paragraphs().size(), 1U);
    EXPECT_EQ(web_->paragraphs()[0].size(), page.text.size());
    EXPECT_GT(web_->scrollView()->contentSize().height, 0) << "the page is laid out";
    EXPECT_GT(steps, page.text.size()) << "each character is measured";
    EXPECT_LE(steps, page.maxStepsPerCharacter * page.text.size());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebPageWorkTest,
    ::testing::Values(
        BracketPage{"SquareBrackets20000", repeated("[", 20000) + "1" + repeated("]", 20000), 300},
        BracketPage{"SquareBrackets100000", repeated("[", 100000) + "1" + repeated("]", 100000), 300},
        BracketPage{"Parentheses40000", repeated("(", 40000), 300},
        BracketPage{"Parentheses100000", repeated("(", 100000), 300},
        BracketPage{"ClosingOnly100000", "1" + repeated(")", 100000), 30},
        BracketPage{"Mixed100000", repeated("a([", 33334), 30},
        BracketPage{"Letters100000", repeated("a", 100000), 30},
        BracketPage{"Address100000", "http://127.0.0.1/" + repeated("abcdefgh=", 11111), 30}),
    [](const ::testing::TestParamInfo<BracketPage>& page) { return std::string(page.param.name); });

// A paragraph of many stretches (links, colours) is placed in steps linear in its size: each
// character's colour and each stretch's place on its line are found by going on from the last,
// not by looking through every stretch again (some 10^8 steps for 20,000 links).
TEST(WebPageStretchesTest, AParagraphOfManyStretchesIsPlacedInStepsLinearInItsSize) {
    struct Case {
        const char* name;
        std::string stretch;  // repeated 20,000 times in one paragraph
        std::size_t links;
    };
    const Case cases[] = {
        {"links", "<a href=\"/x\">ab</a> ", 20000},
        {"colours", "<span style=\"color:#ff0000\">ab</span> <span style=\"color:#0000ff\">cd</span> ", 0},
        {"backgrounds",
         "<span style=\"background:#ffff00\">ab</span><span style=\"background:#00ffff\">cd</span>", 0},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.name);
        const std::string html = "<html><body><p>" + repeated(page.stretch, 20000) + "</p></body></html>";
        const HtmlDocument document = HtmlDocument::parse(html, "http://127.0.0.1/stretches");
        ASSERT_EQ(document.links.size(), page.links);
        const WebPageLayout layout(document.body, 320, 100000,
                                   [](const std::string&) { return std::nullopt; });
        EXPECT_GT(layout.height(), 1000);
        EXPECT_LE(layout.steps(), 10 * html.size());
    }
}

// How deep the blocks of the body nest.
std::size_t depthOf(const HtmlBox& box) {
    std::size_t deepest = 0;
    for (const HtmlBox& child : box.children) {
        deepest = std::max(deepest, depthOf(child));
    }
    return deepest + 1;
}

class WebPageNestingTest : public WebPageTest {};

// The texts of the text boxes drawn, in reading order.
void collectDrawnTexts(const HtmlBox& box, std::vector<std::string>& texts) {
    if (box.kind == HtmlBox::Kind::Text) {
        texts.push_back(box.text);
    }
    for (const HtmlBox& child : box.children) {
        collectDrawnTexts(child, texts);
    }
}

// A page nested deeper than the parser nests keeps all it says, as in a browser: the elements
// past the limit stand beside the deepest one, and the text in and after them is read and drawn
// (everything after the 256th level was lost, silently: BEFORE alone).
TEST_F(WebPageNestingTest, ThePageNestedPastTheLimitKeepsTheTextInAndAfterTheDeepPart) {
    struct Case {
        const char* name;
        std::string opening;  // repeated `depth` times before the text x
        std::string closing;  // repeated `depth` times after it
        std::size_t depth;
        std::vector<std::string> drawn;  // the texts drawn
    };
    const std::vector<std::string> all = {"BEFORE", "x", "AFTER"};
    const Case cases[] = {
        {"300 divs left open", "<div>", "", 300, all},
        {"300 divs closed", "<div>", "</div>", 300, all},
        {"300 spans", "<span>", "</span>", 300, all},
        {"254 divs: html, body and 254 levels, just at the limit", "<div>", "", 254, all},
        {"255 divs: one level past the limit", "<div>", "", 255, all},
        {"100 of div, span and b", "<div><span><b>", "</b></span></div>", 100, all},
        // Read whole; drawn as far as 20,000 boxes, each div one.
        {"100000 divs", "<div>", "</div>", 100000, {"BEFORE"}},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.name);
        const std::string html = "<html><body><p>BEFORE</p>" + repeated(page.opening, page.depth) + "x" +
                                 repeated(page.closing, page.depth) + "<p>AFTER</p></body></html>";
        server_.reply("/deep", FixtureReply(200, "text/html", html));
        ASSERT_TRUE(web_->loadRequest(server_.url("/deep")));
        ASSERT_TRUE(environment_.loop().runUntil([&] { return !web_->isLoading(); }, 30));
        window_->layoutIfNeeded();
        environment_.loop().runUntilIdle();

        EXPECT_EQ(web_->pageText(), "BEFORE\nx\nAFTER\n");
        const HtmlDocument document = HtmlDocument::parse(html, server_.url("/deep"));
        std::vector<std::string> drawn;
        collectDrawnTexts(document.body, drawn);
        EXPECT_EQ(drawn, page.drawn);
        EXPECT_LE(depthOf(document.body), 258U);
    }
}

TEST_F(WebPageNestingTest, APageNested100000DeepIsReadNoDeeperThanTheParsersLimit) {
    for (const std::string tag : {"div", "span", "blockquote"}) {
        SCOPED_TRACE(tag);
        const std::string html = "<html><body>" + repeated("<" + tag + ">", 100000) + "x" +
                                 repeated("</" + tag + ">", 100000) + "</body></html>";
        const HtmlDocument document = HtmlDocument::parse(html, "http://127.0.0.1/deep");
        // The root, at most 256 levels of elements (html and body among them) and a text.
        EXPECT_LE(depthOf(document.body), 258U);
        EXPECT_GE(depthOf(document.body), 3U);
    }
}

}  // namespace
}  // namespace platform
