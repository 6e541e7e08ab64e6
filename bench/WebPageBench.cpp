// A web page opened: read (HtmlDocument) and laid out at the screen's width (WebPageLayout), as the
// web view does when a page arrives. Pages of brackets no line may break inside (20,000 to 100,000
// deep), of parentheses and of tags nested 300 to 100,000 deep (read whole: past 256 levels they
// stand beside the deepest); for each, the CPU time and the text layout's steps per character,
// which stay level as the page grows (they grew with its length).

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/HtmlDocument.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebPageLayout.h"

namespace {

// Tags nested the times deep around a letter.
std::string nested(const std::string& tag, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += "<" + tag + ">";
    }
    out += "x";
    for (std::size_t i = 0; i < times; ++i) {
        out += "</" + tag + ">";
    }
    return out;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Page {
    const char* name;
    std::string body;
};

}  // namespace

int main() {
    const std::vector<Page> pages = {
        {"[ x 20000, 1, ] x 20000", std::string(20000, '[') + "1" + std::string(20000, ']')},
        {"[ x 40000, 1, ] x 40000", std::string(40000, '[') + "1" + std::string(40000, ']')},
        {"[ x 100000, 1, ] x 100000", std::string(100000, '[') + "1" + std::string(100000, ']')},
        {"( x 40000", std::string(40000, '(')},
        {"<div> x 300", nested("div", 300)},
        {"<div> x 20000", nested("div", 20000)},
        {"<div> x 100000", nested("div", 100000)},
    };
    for (const Page& page : pages) {
        const std::string html = "<html><body>" + page.body + "</body></html>";
        const std::uint64_t stepsBefore = platform::TextMetrics::steps();
        const double started = cpuSeconds();
        const platform::HtmlDocument document = platform::HtmlDocument::parse(html, "http://127.0.0.1/page");
        const platform::WebPageLayout layout(
            document.body, 320, 100000, [](const std::string&) { return std::optional<platform::Size>(); });
        const double seconds = cpuSeconds() - started;
        const auto steps = static_cast<double>(platform::TextMetrics::steps() - stepsBefore);
        std::printf("%-28s %8zu bytes  %8.3f s CPU  %6.2f layout steps a byte  page %.0f points high\n",
                    page.name, html.size(), seconds, steps / static_cast<double>(html.size()),
                    layout.height());
    }
    return 0;
}
