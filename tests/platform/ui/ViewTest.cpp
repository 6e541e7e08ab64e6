/*
 * Tests the View tree: how frame, center, bounds and anchor point derive from one another, subview
 * order and ownership, tag lookup, hit testing, point conversion through scrolled bounds,
 * autoresizing, when layout runs and the text description. Each test builds its own views with
 * View::make. Only the layout test needs a TestEnvironment, whose run loop runs the deferred
 * layout pass. The helpers let whole orderings and hook counts be checked in one expectation each.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Counts the two hooks without doing any work, so a test can see how many layout passes and window
// changes reached the view.
class CountingView : public View {
public:
    using View::View;
    int layouts = 0;
    int windowMoves = 0;

protected:
    void layoutSubviews() override { ++layouts; }
    void didMoveToWindow() override { ++windowMoves; }
};

// Raw pointers in subview order, back to front, so an ordering compares as one vector.
std::vector<View*> children(const View& view) {
    std::vector<View*> out;
    for (const auto& child : view.subviews()) {
        out.push_back(child.get());
    }
    return out;
}

}  // namespace

TEST(View, FrameFollowsCentreBoundsAndAnchor) {
    auto view = View::make(Rect(10, 20, 100, 40));
    EXPECT_EQ(view->center(), (Point{60, 40}));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 40));
    // The center (60,40) minus anchor times size (0*100, 0.5*40) gives the origin (60,20).
    view->setAnchorPoint(Point{0, 0.5});  // the centre stays, the frame moves
    EXPECT_EQ(view->frame(), Rect(60, 20, 100, 40));
    // With the anchor still (0,0.5), the center becomes the origin plus (0, 0.5*10), which is
    // (0,5).
    view->setFrame(Rect(0, 0, 50, 10));
    EXPECT_EQ(view->center(), (Point{0, 5}));
    EXPECT_EQ(view->frame(), Rect(0, 0, 50, 10));
    // The origin follows as (100, 100 - 0.5*10), which is (100,95).
    view->setCenter(Point{100, 100});
    EXPECT_EQ(view->frame(), Rect(100, 95, 50, 10));
}

TEST(View, KeepsAnOrderedTree) {
    auto root = View::make();
    auto a = View::make();
    auto b = View::make();
    auto c = View::make();
    root->addSubview(a);
    root->addSubview(b);
    // Trace: c below a gives c,a,b; moving c above b gives a,b,c; index 0 puts b first; b to the
    // front and c to the back gives c,a,b.
    root->insertSubviewBelow(c, *a);
    EXPECT_EQ(children(*root), (std::vector<View*>{c.get(), a.get(), b.get()}));
    root->insertSubviewAbove(c, *b);
    EXPECT_EQ(children(*root), (std::vector<View*>{a.get(), b.get(), c.get()}));
    root->insertSubview(b, 0);
    EXPECT_EQ(children(*root), (std::vector<View*>{b.get(), a.get(), c.get()}));
    root->bringSubviewToFront(*b);
    root->sendSubviewToBack(*c);
    EXPECT_EQ(children(*root), (std::vector<View*>{c.get(), a.get(), b.get()}));

    a->addSubview(b);  // moves b from root into a
    EXPECT_EQ(b->superview(), a.get());
    EXPECT_EQ(children(*root), (std::vector<View*>{c.get(), a.get()}));
    b->addSubview(root);  // a view never contains its own ancestor
    EXPECT_TRUE(b->subviews().empty());
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_TRUE(a->subviews().empty());

    std::weak_ptr<View> weakChild = c;
    c.reset();
    EXPECT_FALSE(weakChild.expired());  // held by its superview
    root.reset();
    EXPECT_TRUE(weakChild.expired());
}

TEST(View, FindsTagsDepthFirstSelfFirst) {
    auto root = View::make();
    root->setTag(7);
    auto first = View::make();
    auto deep = View::make();
    auto second = View::make();
    deep->setTag(3);
    second->setTag(3);
    first->addSubview(deep);
    root->addSubview(first);
    root->addSubview(second);
    EXPECT_EQ(root->viewWithTag(7), root.get());
    EXPECT_EQ(root->viewWithTag(3), deep.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(View, HitTestingSkipsHiddenCoveredAndOutsideViews) {
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto bar = View::make(Rect(0, 519, 320, 49));
    // In window coordinates the button spans x 10 to 70 and y 524 to 573.
    auto button = View::make(Rect(10, 5, 60, 49));  // sticks 5 points out below the bar
    bar->addSubview(button);
    window->addSubview(bar);
    EXPECT_EQ(window->hitTest(Point{20, 530}), button.get());
    EXPECT_EQ(window->hitTest(Point{20, 566}), button.get());
    EXPECT_EQ(window->hitTest(Point{200, 530}), bar.get());

    // Added last, so it is frontmost and wins over the bar beneath it.
    auto cover = View::make(Rect(0, 500, 320, 68));
    window->addSubview(cover);
    EXPECT_EQ(window->hitTest(Point{20, 530}), cover.get());
    cover->setHidden(true);
    EXPECT_EQ(window->hitTest(Point{20, 530}), button.get());
    button->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest(Point{20, 530}), bar.get());
    // Alpha 0 takes the bar and its whole subtree out of hit testing, leaving the window itself.
    bar->setAlpha(0);
    EXPECT_EQ(window->hitTest(Point{20, 530}), window.get());
}

TEST(View, ConvertsPointsThroughScrolledBounds) {
    auto root = View::make(Rect(0, 0, 320, 568));
    auto scroller = View::make(Rect(0, 64, 320, 400));
    scroller->setBounds(Rect(0, 100, 320, 400));  // scrolled down by 100
    auto row = View::make(Rect(0, 150, 320, 44));
    scroller->addSubview(row);
    root->addSubview(scroller);
    // The row's origin is 150 in the scroller's content, minus the bounds offset 100, plus the
    // scroller's frame y of 64, giving 114.
    EXPECT_EQ(row->convertPointToView(Point{0, 0}, root.get()), (Point{0, 114}));
    EXPECT_EQ(row->convertPointFromView(Point{0, 114}, root.get()), (Point{0, 0}));
    EXPECT_EQ(row->frameInWindow(), Rect(0, 114, 320, 44));
}

TEST(View, AutoresizesFlexibleParts) {
    auto parent = View::make(Rect(0, 0, 320, 480));
    auto bottom = View::make(Rect(0, 431, 320, 49));
    bottom->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    auto fixed = View::make(Rect(10, 10, 20, 20));
    parent->addSubview(bottom);
    parent->addSubview(fixed);
    // Height grows by 88 and width by 55. The flexible top margin absorbs the 88 (431 to 519) and
    // the flexible width the 55. The fixed view has no mask and keeps its frame.
    parent->setFrame(Rect(0, 0, 375, 568));
    EXPECT_EQ(bottom->frame(), Rect(0, 519, 375, 49));
    EXPECT_EQ(fixed->frame(), Rect(10, 10, 20, 20));
}

TEST(View, LaysOutWhenJoiningAWindowAndAtTheEndOfATurn) {
    testsupport::TestEnvironment environment;
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    auto view = View::make<CountingView>(Rect(0, 0, 100, 100));
    EXPECT_EQ(view->layouts, 0);
    window->addSubview(view);
    EXPECT_EQ(view->layouts, 1);
    EXPECT_EQ(view->windowMoves, 1);
    // Two requests coalesce into one pass, which waits for the run loop.
    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_EQ(view->layouts, 1);
    environment.loop().runUntilIdle();
    EXPECT_EQ(view->layouts, 2);
    view->setFrame(Rect(0, 0, 200, 100));  // a new size asks for layout
    environment.loop().runUntilIdle();
    EXPECT_EQ(view->layouts, 3);

    auto loose = View::make<CountingView>();
    loose->setNeedsLayout();
    environment.loop().runUntilIdle();
    EXPECT_EQ(loose->layouts, 0);  // not in a window: waits
    view->addSubview(loose);
    EXPECT_EQ(loose->layouts, 1);
    // Leaving the window counts a second move both for the view and for loose inside it.
    view->removeFromSuperview();
    EXPECT_EQ(view->windowMoves, 2);
    EXPECT_EQ(loose->windowMoves, 2);
}

TEST(View, DescribesItsSubtree) {
    auto root = View::make<Window>(Rect(0, 0, 320, 568));
    auto child = View::make(Rect(0, 64, 320, 0.5));
    child->setTag(4);
    child->setBackgroundColor(Color::white());
    child->setHidden(true);
    root->addSubview(child);
    EXPECT_EQ(root->className(), "Window");
    // A child line is indented two spaces and lists tag, background and hidden after its frame.
    EXPECT_EQ(root->describe(),
              "Window {{0, 0}, {320, 568}}\n"
              "  View {{0, 64}, {320, 0.5}} tag=4 bg=" +
                  Color::white().description() + " hidden\n");
}
