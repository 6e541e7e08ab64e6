#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ScreenLookup;
class View;

// The screen as compact text, one thing a line, in the order the views stand in the tree (back
// to front), each view saying what it shows (View::describeOnScreen):
//
//   [‹ Back]  Log in  [Help]                              a navigation bar: back item, title, items
//   Welcome                                               a label
//   [Send]  [Cancel #3]                                   buttons (side by side on one line), tag
//   <Phone: 138|>  <Password: ••••>  <(Code)>             fields: placeholder, text, cursor, secure
//   (switch on #4)  (page 2/5)  (loading)                 switches, page controls, spinners
//     0  First row  detail                                list rows by index ("1.2" with sections)
//     (3 more rows below)
//   (( 加载中... ))                                        a progress HUD
//   !! 通知: message  [取消]  [查看]                       an alert or action sheet
//
// Only what is on screen shows; overlays (alerts, sheets, HUDs) come after the screen they
// cover, which still shows. Of the alerts and action sheets only the front-most shows: the ones
// under it are not what the user sees. Control characters in texts are escaped, and so are the
// characters that reorder text (bidirectional marks, embeddings, overrides and isolates) or break
// it into lines, so that text from a server never acts on the terminal or on the order in which
// a person reads the lines.
class ScreenDescription {
public:
    // Views less opaque than this count as transparent: not shown.
    static constexpr double kMinimumVisibleAlpha = 0.01;

    explicit ScreenDescription(ScreenLookup& lookup);

    // Describes the view (when shown) and, at its end, the overlays met on the way.
    void describeScreen(const View& root);
    // Describes the view: overlays wait for the end; a view not shown adds nothing.
    void describe(const View& view);
    // The subviews, those described before their siblings first.
    void describeSubviews(const View& view);
    // Whether the view is on screen, as the user sees it under any overlays.
    bool shows(const View& view) const;
    // Not hidden and not transparent.
    static bool isShown(const View& view);

    // Adds a line.
    void line(std::string text);
    // Adds the button's text to the line of the buttons side by side with it (same superview and
    // top edge), kept in left-to-right order; starts a line for the first.
    void buttonInRow(const View& button, std::string text);
    // Adds the line of an alert or action sheet; only the front-most one's line is kept.
    void panel(const View& panel, std::string text);
    // The alert or sheet whose line is kept, or nullptr.
    const View* frontPanel() const { return frontPanel_; }

    // The lines so far, each ended with "\n".
    std::string text() const;

    // The text with control characters shown as escapes ("\n", "\t", "\x1b", "\x00" ...), the C1
    // controls and the characters that reorder or break what follows ("\u009b", "\u202e") too.
    static std::string escaped(std::string_view text);
    // "#7" after the text when the view has a tag.
    static std::string withTag(std::string text, const View& view);
    static std::string joined(const std::vector<std::string>& parts, const std::string& separator);

private:
    ScreenLookup& lookup_;
    std::vector<std::string> lines_;
    std::vector<const View*> overlays_;
    // The line of the front-most panel so far.
    std::optional<std::size_t> panelLine_;
    const View* frontPanel_ = nullptr;
    const View* lastButtonRow_ = nullptr;
    double lastButtonY_ = 0;
    // The buttons of the last line, by their left edge.
    std::vector<std::pair<double, std::string>> rowButtons_;
};

}  // namespace platform
