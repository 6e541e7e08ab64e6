#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class GestureRecognizer;
class Painter;
class ScreenDescription;
class TableViewCell;
class Window;

// What a tap the screen driver delivered did to the view that answered it.
struct TapResult {
    bool taken = false;
    // Why it was not taken, for the driver's message.
    std::string whyNot;
};

// How a view follows its superview's size changes.
enum AutoresizingMask : std::uint32_t {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

// The drawing properties a view keeps beside its geometry.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
};

// A rectangle on screen with subviews. The frame is computed from the centre, the bounds size and
// the anchor point (0.5, 0.5 by default), as on the platform, so moving the anchor point keeps the
// centre and moves the frame. Views are shared (std::shared_ptr); a view holds its subviews and
// only a plain back pointer to its superview, which the superview clears when it lets go.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <typename T = View, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // The name of the view's own class, without its namespace ("Label", "HomeViewController").
    std::string className() const;

    // Geometry.
    Rect frame() const;
    virtual void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(Rect bounds);
    Point center() const { return center_; }
    virtual void setCenter(Point center);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling);
    // Brings the view to the front, yet below any overlay among its siblings (unless it is one).
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    void removeFromSuperview();
    bool isDescendantOf(const View& view) const;
    // The window the view is in, or nullptr when it is not in one.
    Window* window() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Depth-first, this view first.
    View* viewWithTag(int tag);

    // Appearance and interaction.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<Color> color);
    double alpha() const { return alpha_; }
    virtual void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    std::uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(std::uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    // Layout. setNeedsLayout asks for a layout pass at the end of the current run-loop turn;
    // layoutIfNeeded runs it now for this view and its subviews.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The size the view would like within the given size; the base keeps its current size.
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Coordinates.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(Rect rect, const View* view) const;
    // This view's frame in window (root) coordinates.
    Rect frameInWindow() const;

    // The deepest visible view that takes touches at the point (in this view's coordinates):
    // hidden, transparent or non-interactive views and everything under them are skipped, and
    // points outside a view's bounds never reach its subviews.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // The same walk, passing over the views the predicate picks and everything in them, as if
    // they were not there (what lies under an alert, for the console's picture of the screen).
    View* hitTestSkipping(Point point, const std::function<bool(const View&)>& skip);

    // Gesture recognisers, in the order added. A recogniser is on one view at a time: adding it
    // here takes it off its old view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

    // A text picture of the subtree, one view a line: class, frame and what the view shows.
    std::string describe() const;

    // Drawing, in the view's own coordinates (the origin at its bounds' top-left corner). A shown
    // view is drawn as drawBackground, then its content with draw (clipped when the view clips),
    // its subviews, and drawBorder on top.
    // The background colour, rounded by the layer's corner radius.
    void drawBackground(Painter& painter) const;
    // What the view itself shows; nothing by default.
    virtual void draw(Painter& painter) const;
    // The layer's border, when it has a width.
    void drawBorder(Painter& painter) const;

    // The view as the console shows it. describeOnScreen adds the view's lines to the screen's
    // text; by default it describes the subviews. describeInRow adds what the view shows inside
    // a list row; by default what its shown subviews show.
    virtual void describeOnScreen(ScreenDescription& screen) const;
    virtual void describeInRow(std::vector<std::string>& texts) const;
    // A view described before its siblings, though it may be drawn after them (a navigation bar).
    virtual bool isDescribedBeforeSiblings() const { return false; }
    // Alerts, action sheets and progress HUDs: views that stand over the screen for a while and
    // are described after it. The screen counts as seen under them. They stay above their
    // siblings, as on the phone, where they show in a layer of their own: a view that is not an
    // overlay, added, inserted or brought to the front later, goes below the lowest overlay.
    virtual bool isOverlay() const { return false; }

    // What the screen driver (and the console) may do with the view. Each answers "not taken" by
    // default.
    // The texts a user would find the view by (a label's text, a button's title, a field's text
    // and placeholder).
    virtual std::vector<std::string> shownTexts() const { return {}; }
    // Whether the view takes taps itself (a control).
    virtual bool takesTaps() const { return false; }
    // A tap the driver delivers to the view hit, then up its superviews to the first that
    // answers; std::nullopt passes it on.
    virtual std::optional<TapResult> acceptTap() { return std::nullopt; }
    // Asked of the superviews of a list row's cell that was tapped: select the row it shows.
    virtual std::optional<TapResult> selectRowOfCell(const TableViewCell&) { return std::nullopt; }
    // Lists: whether the view has the row, the view that shows it now (nullptr when it is not
    // shown) and scrolling it into the middle of the view without animation.
    virtual bool hasRow(IndexPath) const { return false; }
    virtual std::shared_ptr<View> viewForRow(IndexPath) const { return nullptr; }
    virtual void scrollToRow(IndexPath) {}
    // A swipe-delete of the row, as a finger would; false when the view has no such row or the
    // row cannot be deleted.
    virtual bool deleteRow(IndexPath) { return false; }
    // Text entry: whether the view takes typed text, whether it is the one being typed into and
    // keeps what is typed secret; becoming the one typed into; typing one keystroke a character;
    // the return key. Each returns whether it was done.
    virtual bool acceptsTyping() const { return false; }
    virtual bool isFirstResponder() const { return false; }
    virtual bool isSecureTextEntry() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool typeText(std::string_view) { return false; }
    virtual bool pressReturn() { return false; }
    // Scrolling: whether a finger could move the content sideways, or up and down, and a drag of
    // the finger released at the velocity (points a second).
    virtual bool scrollsSideways() const { return false; }
    virtual bool scrollsUpAndDown() const { return false; }
    virtual bool acceptDrag(Point /*translation*/, Point /*velocity*/, int /*steps*/) { return false; }

protected:
    // Hooks for subclasses, called after the change.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void willRemoveSubview(View&) {}
    // Extra words for describe(): texts, colours, state. Empty by default.
    virtual std::string descriptionDetails() const;
    // A text as describe() shows it: in double quotes.
    static std::string quoted(const std::string& text);

private:
    void attach(const std::shared_ptr<View>& view, const std::function<std::size_t()>& index);
    std::optional<std::size_t> indexOf(const View& view) const;
    // Where a view that is not an overlay may go at most: below the lowest overlay.
    std::size_t firstOverlayIndex() const;
    void detachFromSuperview();
    void notifyWindowChange(Window* oldWindow);
    void resizeSubviews(Size oldSize);
    void describeInto(std::string& out, int depth) const;

    Point center_;
    Rect bounds_;
    Point anchorPoint_{0.5, 0.5};
    Layer layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    int tag_ = 0;
    std::optional<Color> backgroundColor_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    bool clipsToBounds_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    std::uint32_t autoresizingMask_ = AutoresizingNone;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

}  // namespace platform
