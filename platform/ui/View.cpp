/*
 * Implements the view tree: geometry kept as center, bounds and anchor point with the frame
 * derived from them, subviews held as shared pointers in back-to-front order with overlays kept
 * above the rest, gesture recognisers attached to one view at a time, layout passes, coordinate
 * conversion along the superview chain, hit testing and a text description of the tree. The frame,
 * bounds, center, alpha, background and hidden setters report old and new values to the Animator;
 * size changes autoresize subviews and schedule layout, and geometry changes let tables inside
 * show other rows. Moving a view goes through attach or detachFromSuperview, then
 * didMoveToSuperview, then didMoveToWindow for the moved subtree when its window changes.
 */
#include "platform/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "platform/foundation/NumberText.h"
#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutScheduler.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ShownRows.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

std::string shortNumber(double value) {
    return NumberText::formatDouble(value);
}

}  // namespace

// frame() gives this frame back only while the anchor point is (0.5, 0.5); the bounds origin
// starts at 0.
View::View(Rect frame) : center_{frame.midX(), frame.midY()}, bounds_{0, 0, frame.width(), frame.height()} {}

View::~View() {
    // Subviews still owned elsewhere outlive this view, so their back pointer is cleared.
    for (const auto& subview : subviews_) {
        subview->superview_ = nullptr;
    }
    for (const auto& recognizer : gestureRecognizers_) {
        recognizer->attachToView(nullptr);
    }
}

std::string View::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Drops the namespace but keeps template arguments: "platform::TextView" gives "TextView", and
    // "ns::Foo<ns::Bar>" gives "Foo<ns::Bar>" because the search for "::" starts at the '<'.
    const std::size_t template_start = name.find('<');
    const std::size_t last_scope = name.rfind("::", template_start);
    return last_scope == std::string::npos ? name : name.substr(last_scope + 2);
}

Rect View::frame() const {
    const double width = bounds_.width();
    const double height = bounds_.height();
    // E.g. center (50, 40), anchor (0.5, 0.5) and a 100x20 bounds give the origin (0, 30).
    return Rect(center_.x - anchorPoint_.x * width, center_.y - anchorPoint_.y * height, width, height);
}

void View::setFrame(Rect frame) {
    const Rect oldFrame = this->frame();
    const Size oldSize = bounds_.size;
    bounds_.size = frame.size;
    // The anchor point is kept and the center moved to match it; bounds_.size is updated first
    // because resizeSubviews measures the change from oldSize against it.
    center_ = Point{frame.x() + anchorPoint_.x * frame.width(), frame.y() + anchorPoint_.y * frame.height()};
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
    if (oldFrame != this->frame()) {
        tablesInsideMayShowOtherRows(*this, true);
    }
    // The Animator is told even when nothing changed.
    Animator::propertyDidChange(*this, AnimatedProperty::Frame, oldFrame, this->frame());
}

void View::setBounds(Rect bounds) {
    const Rect oldBounds = bounds_;
    const Size oldSize = bounds_.size;
    bounds_ = bounds;
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
    if (oldBounds != bounds_) {
        // A bounds origin change alone also counts, since it shifts where the subviews show.
        tablesInsideMayShowOtherRows(*this, false);
    }
    Animator::propertyDidChange(*this, AnimatedProperty::Bounds, oldBounds, bounds_);
}

void View::setCenter(Point center) {
    const Point oldCenter = center_;
    center_ = center;
    if (oldCenter != center_) {
        tablesInsideMayShowOtherRows(*this, true);
    }
    Animator::propertyDidChange(*this, AnimatedProperty::Center, oldCenter, center_);
}

void View::setAnchorPoint(Point anchor) {
    // center_ stays, so the frame moves around it; nothing is notified or laid out.
    anchorPoint_ = anchor;
}

void View::setAlpha(double alpha) {
    const double oldAlpha = alpha_;
    // NaN becomes 0 (fully transparent); other values are clamped into [0, 1].
    alpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    Animator::propertyDidChange(*this, AnimatedProperty::Alpha, oldAlpha, alpha_);
}

void View::setBackgroundColor(std::optional<Color> color) {
    const std::optional<Color> oldColor = backgroundColor_;
    backgroundColor_ = color;
    Animator::propertyDidChange(*this, AnimatedProperty::BackgroundColor, oldColor, backgroundColor_);
}

void View::setHidden(bool hidden) {
    const bool oldHidden = hidden_;
    hidden_ = hidden;
    Animator::propertyDidChange(*this, AnimatedProperty::Hidden, oldHidden, hidden_);
}

// Gesture recognisers.

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    // A null recognizer or one already on this view is ignored, so the list never holds it twice.
    if (!recognizer || recognizer->view() == this) {
        return;
    }
    if (View* old = recognizer->view()) {
        old->removeGestureRecognizer(*recognizer);
    }
    gestureRecognizers_.push_back(recognizer);
    recognizer->attachToView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& entry) { return entry.get() == &recognizer; });
    if (it == gestureRecognizers_.end()) {
        return;
    }
    // The list entry may be the last owner, so it is held until attachToView has run.
    std::shared_ptr<GestureRecognizer> keep = *it;
    gestureRecognizers_.erase(it);
    keep->attachToView(nullptr);
}

void View::addSubview(const std::shared_ptr<View>& view) {
    attach(view, [this] { return subviews_.size(); });
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // An index past the end appends.
    attach(view, [this, index] { return std::min(index, subviews_.size()); });
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling) {
    // A sibling that is not a subview here appends.
    attach(view, [this, &sibling] { return indexOf(sibling).value_or(subviews_.size()); });
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling) {
    attach(view, [this, &sibling] {
        auto index = indexOf(sibling);
        return index ? *index + 1 : subviews_.size();
    });
}

std::optional<std::size_t> View::indexOf(const View& view) const {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == &view) {
            return i;
        }
    }
    return std::nullopt;
}

void View::bringSubviewToFront(const View& view) {
    if (auto index = indexOf(view)) {
        auto it = subviews_.begin() + static_cast<std::ptrdiff_t>(*index);
        // Moves the view to the end; a non-overlay then goes back just below the first overlay.
        // E.g. [A, B, O1, O2] with A brought forward: [B, O1, O2, A], then limit 1 gives [B, A,
        // O1, O2].
        std::rotate(it, it + 1, subviews_.end());
        if (!view.isOverlay()) {
            // Back below the overlays it just passed.
            const std::size_t limit = firstOverlayIndex();
            if (limit < subviews_.size()) {
                std::rotate(subviews_.begin() + static_cast<std::ptrdiff_t>(limit), subviews_.end() - 1,
                            subviews_.end());
            }
        }
    }
}

std::size_t View::firstOverlayIndex() const {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i]->isOverlay()) {
            return i;
        }
    }
    return subviews_.size();
}

void View::sendSubviewToBack(const View& view) {
    if (auto index = indexOf(view)) {
        auto it = subviews_.begin() + static_cast<std::ptrdiff_t>(*index);
        std::rotate(subviews_.begin(), it, it + 1);
    }
}

void View::attach(const std::shared_ptr<View>& view, const std::function<std::size_t()>& index) {
    // Rejects null, this view itself and any ancestor of it, any of which would make the tree a
    // cycle.
    if (!view || view.get() == this || isDescendantOf(*view)) {
        return;  // a view cannot contain itself
    }
    // The old superview may hold the only other reference.
    std::shared_ptr<View> keep = view;  // NOLINT(performance-unnecessary-copy-initialization)
    // Taken before detaching, so notifyWindowChange can tell whether the window changed.
    Window* oldWindow = view->window();
    if (view->superview_ != nullptr) {
        view->detachFromSuperview();
    }
    // The position is found once the view has left its old place.
    std::size_t position = index();
    if (!view->isOverlay()) {
        // Non-overlays are inserted no higher than the first overlay.
        position = std::min(position, firstOverlayIndex());
    }
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(position), view);
    view->superview_ = this;
    tablesInsideMayShowOtherRows(*view, true);
    view->didMoveToSuperview();
    view->notifyWindowChange(oldWindow);
}

void View::detachFromSuperview() {
    View* parent = superview_;
    // The superview is told while the view is still its subview; callers ensure superview_ is set.
    parent->willRemoveSubview(*this);
    superview_ = nullptr;
    if (auto index = parent->indexOf(*this)) {
        parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

void View::removeFromSuperview() {
    if (superview_ == nullptr) {
        return;
    }
    // The superview's list may hold the last reference; shared_from_this needs the view to be
    // owned by a shared_ptr.
    std::shared_ptr<View> keep = shared_from_this();
    Window* oldWindow = window();
    detachFromSuperview();
    didMoveToSuperview();
    notifyWindowChange(oldWindow);
}

void View::notifyWindowChange(Window* oldWindow) {
    Window* newWindow = window();
    if (newWindow == oldWindow) {
        return;
    }
    // Copy: a hook may change the subviews.
    std::vector<std::shared_ptr<View>> tree{shared_from_this()};
    // Breadth-first gathering of the whole subtree, this view first, before any hook runs.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& subview : tree[i]->subviews_) {
            tree.push_back(subview);
        }
    }
    for (const auto& view : tree) {
        view->didMoveToWindow();
    }
    if (newWindow != nullptr) {
        // Entering a window runs any pending layout at once.
        layoutIfNeeded();
    }
}

bool View::isDescendantOf(const View& view) const {
    for (const View* v = this; v != nullptr; v = v->superview_) {
        if (v == &view) {
            return true;
        }
    }
    return false;
}

Window* View::window() const {
    const View* top = this;
    while (top->superview_ != nullptr) {
        top = top->superview_;
    }
    // Only a tree whose root is a Window has a window; otherwise nullptr.
    return dynamic_cast<Window*>(const_cast<View*>(top));
}

View* View::viewWithTag(int tag) {
    // Depth-first, this view first, then subviews in back-to-front order; the first match wins.
    if (tag_ == tag) {
        return this;
    }
    for (const auto& subview : subviews_) {
        if (View* found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    LayoutScheduler::schedule(*this);
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout made during it stays pending.
        needsLayout_ = false;
        layoutSubviews();
    }
    // A copy, since layout may add or remove subviews.
    const std::vector<std::shared_ptr<View>> children = subviews_;
    for (const auto& subview : children) {
        subview->layoutIfNeeded();
    }
}

Size View::sizeThatFits(Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    const Rect current = frame();
    // Keeps the origin and takes the new size from sizeThatFits, which by default is the current
    // size.
    setFrame(Rect(current.origin, sizeThatFits(current.size)));
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) {
        return;
    }
    const double dw = bounds_.width() - oldSize.width;
    const double dh = bounds_.height() - oldSize.height;
    for (const auto& subview : subviews_) {
        const std::uint32_t mask = subview->autoresizingMask_;
        if (mask == AutoresizingNone) {
            continue;
        }
        // The change is shared equally by the flexible parts of each axis.
        auto share = [](double delta, bool a, bool b, bool c, double& first, double& middle) {
            const int parts = int(a) + int(b) + int(c);
            if (parts == 0) {
                return;
            }
            const double each = delta / parts;
            if (a) {
                first += each;
            }
            if (b) {
                middle += each;
            }
        };
        Rect f = subview->frame();
        double x = f.x();
        double width = f.width();
        // Each mask & flag turns into true when that bit is set.
        share(dw, mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
              mask & AutoresizingFlexibleRightMargin, x, width);
        double y = f.y();
        double height = f.height();
        share(dh, mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
              mask & AutoresizingFlexibleBottomMargin, y, height);
        subview->setFrame(Rect(x, y, width, height));
    }
}

namespace {

// The point in the coordinates of the root of the view's tree.
Point toRoot(const View* view, Point point) {
    for (const View* v = view; v->superview() != nullptr; v = v->superview()) {
        const Rect f = v->frame();
        // Each step maps child coordinates into the parent's: subtract the bounds origin, add the
        // frame origin; the root's own frame is never applied.
        point = Point{point.x - v->bounds().x() + f.x(), point.y - v->bounds().y() + f.y()};
    }
    return point;
}

Point fromRoot(const View* view, Point point) {
    std::vector<const View*> chain;
    for (const View* v = view; v->superview() != nullptr; v = v->superview()) {
        chain.push_back(v);
    }
    // The inverse of toRoot, applied from the view just below the root downwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Rect f = (*it)->frame();
        point = Point{point.x - f.x() + (*it)->bounds().x(), point.y - f.y() + (*it)->bounds().y()};
    }
    return point;
}

}  // namespace

Point View::convertPointToView(Point point, const View* view) const {
    const Point root = toRoot(this, point);
    // A null view means the root's coordinates.
    return view ? fromRoot(view, root) : root;
}

Point View::convertPointFromView(Point point, const View* view) const {
    const Point root = view ? toRoot(view, point) : point;
    return fromRoot(this, root);
}

Rect View::convertRectToView(Rect rect, const View* view) const {
    // Only the origin is converted; the size is kept as it is.
    return Rect(convertPointToView(rect.origin, view), rect.size);
}

Rect View::frameInWindow() const {
    // In the root's coordinates; a view with no superview returns its own frame.
    return superview_ ? superview_->convertRectToView(frame(), nullptr) : frame();
}

bool View::pointInside(Point point) const {
    return bounds_.contains(point);
}

namespace {

// The hit-test walk: front-most subview first; recurse names the call made for each subview.
template <typename Recurse>
View* hitTestWalk(View& view, Point point, Recurse recurse) {
    // Hidden, nearly transparent (alpha below 0.01) or non-interactive views and points outside
    // the bounds hit nothing, so neither does any part of a subview outside its superview.
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled() ||
        !view.pointInside(point)) {
        return nullptr;
    }
    const std::vector<std::shared_ptr<View>> children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Rect f = (*it)->frame();
        // The same child mapping as fromRoot's step.
        const Point inChild{point.x - f.x() + (*it)->bounds().x(), point.y - f.y() + (*it)->bounds().y()};
        if (View* hit = recurse(**it, inChild)) {
            return hit;
        }
    }
    // No subview was hit, so the view itself is.
    return &view;
}

}  // namespace

View* View::hitTest(Point point) {
    return hitTestWalk(*this, point, [](View& child, Point inChild) { return child.hitTest(inChild); });
}

View* View::hitTestSkipping(Point point, const std::function<bool(const View&)>& skip) {
    // Checked on each view reached, so a skipped view hides its whole subtree.
    if (skip && skip(*this)) {
        return nullptr;
    }
    return hitTestWalk(*this, point,
                       [&skip](View& child, Point inChild) { return child.hitTestSkipping(inChild, skip); });
}

std::string View::quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string View::descriptionDetails() const {
    return {};
}

std::string View::describe() const {
    std::string out;
    describeInto(out, 0);
    return out;
}

void View::describeInto(std::string& out, int depth) const {
    // Two spaces of indent per depth; only values that differ from their defaults are added.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += className() + " " + frame().description();
    if (tag_ != 0) {
        out += " tag=" + std::to_string(tag_);
    }
    if (backgroundColor_) {
        out += " bg=" + backgroundColor_->description();
    }
    if (alpha_ != 1) {
        out += " alpha=" + shortNumber(alpha_);
    }
    if (hidden_) {
        out += " hidden";
    }
    if (!userInteractionEnabled_) {
        out += " no-touch";
    }
    if (std::string details = descriptionDetails(); !details.empty()) {
        out += " " + details;
    }
    out += '\n';
    for (const auto& subview : subviews_) {
        subview->describeInto(out, depth + 1);
    }
}

void View::drawBackground(Painter& painter) const {
    if (backgroundColor_) {
        // Drawn in the view's own coordinates, from origin 0 over the bounds size.
        painter.fillRoundedRect(Rect(Point{}, bounds_.size), layer_.cornerRadius, *backgroundColor_);
    }
}

void View::draw(Painter&) const {}

void View::drawBorder(Painter& painter) const {
    if (layer_.borderWidth > 0) {
        const double half = layer_.borderWidth / 2;
        // Inset by half the border width so the stroke stays inside the bounds, with the corner
        // radius reduced to match: width 2 and radius 10 give a 1-point inset and radius 9.
        painter.strokeRoundedRect(Rect(Point{}, bounds_.size).insetBy(half, half), layer_.cornerRadius - half,
                                  layer_.borderWidth, layer_.borderColor);
    }
}

void View::describeOnScreen(ScreenDescription& screen) const {
    screen.describeSubviews(*this);
}

void View::describeInRow(std::vector<std::string>& texts) const {
    for (const auto& subview : subviews_) {
        // Only shown subviews contribute, recursively; the base view adds no text of its own.
        if (ScreenDescription::isShown(*subview)) {
            subview->describeInRow(texts);
        }
    }
}

}  // namespace platform
