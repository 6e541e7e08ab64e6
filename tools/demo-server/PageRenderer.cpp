/*
 * Builds complete HTML pages as strings. page wraps any content in one document shell with the
 * inline stylesheet, and image and link make escaped tags. article shows the title, a meta line,
 * the picture, the paragraphs, vote counts and comments; the shared variant adds a download bar,
 * and the other links to it. app shows an app's details and screenshots. download turns release
 * notes into lines, and notFound is a single heading. Data text goes through escapeHtml.
 */
#include "tools/demo-server/PageRenderer.h"

#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/AppOperations.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/WebText.h"

namespace marlevo::demo {

namespace {

constexpr char kStyle[] =
    "body{margin:0;font-family:sans-serif;background:#f3f3f3;color:#141414}"
    "main{max-width:640px;margin:0 auto;padding:16px;background:#fff}"
    "h1{font-size:20px;margin:8px 0}.meta{color:#767676;font-size:12px}"
    "img{max-width:100%}p{line-height:1.7}.bar{background:#316cbc;color:#fff;padding:12px 16px}"
    ".bar a{color:#fff}.comment{border-top:1px solid #eee;padding:8px 0}"
    ".shots img{width:30%;margin-right:2%}.button{display:inline-block;background:#316cbc;color:#fff;"
    "padding:8px 24px;border-radius:4px;text-decoration:none}";

// The title is escaped here, so callers pass raw text. content is inserted as is, so callers must
// have escaped it already.
std::string page(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
           WebText::escapeHtml(title) + "</title><style>" + kStyle + "</style></head><body>" + content +
           "</body></html>\n";
}

// The name is percent-encoded before it joins the base and images folder. The whole URL is then
// HTML-escaped for the attribute.
std::string image(const std::string& baseUrl, const std::string& name, const std::string& alt) {
    return "<img src=\"" + WebText::escapeHtml(baseUrl + text::kImagesFolder + WebText::percentEncode(name)) +
           "\" alt=\"" + WebText::escapeHtml(alt) + "\">";
}

// cssClass is inserted verbatim. The calls below pass it only as a constant from this file.
std::string link(const std::string& href, const std::string& label, const char* cssClass = nullptr) {
    std::string out = "<a href=\"" + WebText::escapeHtml(href) + "\"";
    if (cssClass != nullptr) {
        out += std::string(" class=\"") + cssClass + "\"";
    }
    return out + ">" + WebText::escapeHtml(label) + "</a>";
}

}  // namespace

std::string PageRenderer::article(const Article& article, const ArticleFigures& figures,
                                  const std::vector<StoredComment>& comments, bool shared,
                                  const std::string& baseUrl) {
    std::string content;
    // Only the shared variant gets the bar linking to the client download page.
    if (shared) {
        content += "<div class=\"bar\">Marlevo 客户端 · " + link(baseUrl + text::kDownloadPage, "立即下载") +
                   "</div>";
    }
    content += "<main><h1>" + WebText::escapeHtml(article.title) + "</h1><div class=\"meta\">" +
               WebText::escapeHtml(article.source) + " · " + WebText::escapeHtml(article.author) + " · " +
               WebText::escapeHtml(article.createTime) + " · 阅读 " + std::to_string(figures.reads) +
               "</div>";
    content += image(baseUrl, article.image, article.title);
    for (const std::string& paragraph : article.body) {
        content += "<p>" + WebText::escapeHtml(paragraph) + "</p>";
    }
    if (!shared) {
        // The page as it is shared, for a reader to see before sharing it.
        content += "<p>" +
                   link(baseUrl + text::kArticlePage + "?id=" + article.id + "&share=Y", "查看分享页") +
                   "</p>";
    }
    // The comment count is the size of the comments passed in, not a stored figure.
    content += "<div class=\"meta\">赞 " + std::to_string(figures.support) + " · 踩 " +
               std::to_string(figures.trample) + " · 评论 " + std::to_string(comments.size()) + "</div>";
    // Comments appear in the order the vector holds them.
    for (const StoredComment& comment : comments) {
        content += "<div class=\"comment\"><div class=\"meta\">" + WebText::escapeHtml(comment.userName) +
                   " · " + WebText::escapeHtml(comment.createTime) + "</div>" +
                   WebText::escapeHtml(comment.content) + "</div>";
    }
    return page(article.title, content + "</main>");
}

std::string PageRenderer::app(const App& app, const std::string& baseUrl) {
    std::string content = "<div class=\"bar\">Marlevo 应用推荐</div><main>";
    content += image(baseUrl, app.logo, app.name);
    content += "<h1>" + WebText::escapeHtml(app.name) + "</h1><div class=\"meta\">版本 " +
               WebText::escapeHtml(app.version) + " · " + WebText::escapeHtml(app.size) + " · 更新 " +
               WebText::escapeHtml(app.time) + " · " + WebText::escapeHtml(app.source) + "</div>";
    content += "<p>" + WebText::escapeHtml(app.desc) + "</p><div class=\"shots\">";
    for (const std::string& screen : app.screens) {
        content += image(baseUrl, screen, app.name);
    }
    // The download target comes from AppOperations::packageUrl, the same helper the app operations
    // use.
    content += "</div><p>" + link(AppOperations::packageUrl(baseUrl, app), "下载应用", "button") + "</p>";
    return page(app.name, content + "</main>");
}

// Notes are split at each literal "rn", and every piece is escaped separately, so only the
// inserted break tags stay markup. For example "A<rnB" becomes "A&lt;<br>B", depending on
// escapeHtml. A log with no "rn" becomes one escaped line.
std::string PageRenderer::download(const UpdateInfo& update, const std::string& baseUrl) {
    std::string notes;
    std::size_t start = 0;
    // "rn" marks a line break in the release notes.
    for (std::size_t found = update.log.find("rn"); found != std::string::npos;
         start = found + 2, found = update.log.find("rn", start)) {
        // start = found + 2 skips the two marker letters before the next search.
        notes += WebText::escapeHtml(update.log.substr(start, found - start)) + "<br>";
    }
    notes += WebText::escapeHtml(update.log.substr(start));
    const std::string content = "<div class=\"bar\">Marlevo 客户端</div><main><h1>Marlevo " +
                                WebText::escapeHtml(update.currentVersion) +
                                "</h1><div class=\"meta\">发布日期 " +
                                WebText::escapeHtml(update.releaseDate) + "</div><p>" + notes + "</p><p>" +
                                link(baseUrl, "返回首页", "button") + "</p></main>";
    return page("Marlevo 客户端下载", content);
}

// The same message serves as the page title and the heading.
std::string PageRenderer::notFound() {
    return page(text::kMsgPageNotFound, "<main><h1>" + std::string(text::kMsgPageNotFound) + "</h1></main>");
}

}  // namespace marlevo::demo
