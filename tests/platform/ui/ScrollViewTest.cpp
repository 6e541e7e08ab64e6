/*
 * Exercises ScrollView through a recording delegate. Each test builds a paged strip or a tall
 * column, then drives it by setting offsets, dragging or advancing the test environment's clock,
 * and compares the delegate calls the recorder logged with the offset where the view comes to
 * rest. Unanimated offsets report at once, while animations and decelerations only move when
 * environment_.advance runs, so tests start a motion, advance, then check. The recorder's
 * onDidScroll hook and replaceTarget let a test act from inside a callback, which is how
 * re-entrant offsets and delegate-chosen targets are checked. A parameterised suite walks through
 * the paged drag releases case by case.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/ui/ScrollEventRecorder.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::ScrollEventRecorder;
using Events = std::vector<std::string>;

namespace {

// Both builders hand the view the fixture's one recorder as delegate, so a test reads every call
// from recorder unless it swaps in another delegate after building.
class ScrollViewTest : public testsupport::EnvironmentTest {
protected:
    // A 320 x 200 view over four pages side by side.
    std::shared_ptr<ScrollView> makePaged() {
        auto view = View::make<ScrollView>(Rect(0, 0, 320, 200));
        // Four widths of 320 side by side: pages start at x 0, 320, 640 and 960, and 960 is the
        // largest offset that stays inside the content.
        view->setContentSize(Size{1280, 200});
        view->setPagingEnabled(true);
        view->setDelegate(recorder);
        return view;
    }
    // A 100 x 100 window over a column 1000 high.
    std::shared_ptr<ScrollView> makeColumn() {
        auto view = View::make<ScrollView>(Rect(0, 0, 100, 100));
        // Offsets from 0 to 900 keep the 100-high window inside the 1000-high column; the
        // scrollRectToVisible and deceleration tests rely on that 900 limit.
        view->setContentSize(Size{100, 1000});
        view->setDelegate(recorder);
        return view;
    }

    // Each fixture instance gets a fresh recorder, so every test starts with an empty event list.
    std::shared_ptr<ScrollEventRecorder> recorder = std::make_shared<ScrollEventRecorder>();
};

}  // namespace

TEST_F(ScrollViewTest, UnanimatedOffsetCallsDidScrollAtOnceEvenOutsideTheContent) {
    auto view = makeColumn();
    view->setContentSize(Size{100, 2000});  // calls nothing
    EXPECT_TRUE(recorder->events.empty());

    // The offset is applied as given, 50 above the top of the content, with no clamping.
    view->setContentOffset(Point{0, -50});
    EXPECT_EQ(recorder->events, (Events{"scroll 0,-50"}));
    // The bounds origin follows the content offset.
    EXPECT_EQ(view->bounds(), Rect(0, -50, 100, 100));
    view->setContentOffset(Point{0, -50});  // unchanged: nothing to tell
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(ScrollViewTest, DidScrollIsReentrant) {
    // A wrapping strip: reaching the last page jumps back to the second, from inside didScroll.
    auto view = makePaged();
    // At or past the last page the hook jumps to 320, and at or before 0 it jumps to 640, so the
    // outer call and the nested call both show up, outer first.
    recorder->onDidScroll = [](ScrollView& v) {
        if (v.contentOffset().x >= 960) {
            v.setContentOffset(Point{320, 0});
        } else if (v.contentOffset().x <= 0) {
            v.setContentOffset(Point{640, 0});
        }
    };
    view->setContentOffset(Point{960, 0});
    EXPECT_EQ(recorder->events, (Events{"scroll 960,0", "scroll 320,0"}));
    EXPECT_EQ(view->contentOffset(), (Point{320, 0}));

    recorder->events.clear();
    view->setContentOffset(Point{0, 0});
    EXPECT_EQ(recorder->events, (Events{"scroll 0,0", "scroll 640,0"}));
}

TEST_F(ScrollViewTest, ADragGoesOnFromAnOffsetSetDuringIt) {
    auto view = makePaged();
    recorder->onDidScroll = [](ScrollView& v) {
        if (v.contentOffset().x >= 960) {
            v.setContentOffset(Point{320, 0});
        }
    };
    view->setContentOffset(Point{640, 0});
    recorder->events.clear();
    // The trace shows five moves of 100. The offset runs 640 to 1040, the hook snaps it to 320,
    // and the two remaining moves continue from there to 420, so each move shifts the current
    // offset rather than one computed from the drag's start.
    view->drag(Point{-500, 0}, Point{-500, 0});  // five moves of 100
    // Released at 420 with a leftward finger velocity, the paged target is the next page, 640, and
    // the view decelerates there because it is not already on it.
    EXPECT_EQ(recorder->events,
              (Events{"willBeginDragging", "scroll 740,0", "scroll 840,0", "scroll 940,0", "scroll 1040,0",
                      "scroll 320,0", "scroll 420,0", "willEndDragging 640,0", "didEndDragging 1",
                      "willBeginDecelerating"}));
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollViewTest, AScrollViewCountsAsMovingFromAnAnimatedOffsetToItsEndOrItsRemoval) {
    // movingCount is shared by all views, so the test measures against the value it finds on
    // entry.
    const std::size_t before = ScrollView::movingCount();
    auto view = makeColumn();
    view->setContentOffset(Point{0, 300}, true);
    auto other = makePaged();
    other->setContentOffset(Point{320, 0}, true);
    EXPECT_EQ(ScrollView::movingCount(), before + 2);
    // A new animated offset takes the place of the motion under way.
    view->setContentOffset(Point{0, 200}, true);
    EXPECT_EQ(ScrollView::movingCount(), before + 2);
    // Destroying a view in mid-animation takes it off the count at once, with no clock step
    // needed.
    other.reset();
    EXPECT_EQ(ScrollView::movingCount(), before + 1);
    environment_.advance(1);
    EXPECT_EQ(ScrollView::movingCount(), before);
    EXPECT_EQ(view->contentOffset(), (Point{0, 200}));
}

TEST_F(ScrollViewTest, AnimatedOffsetStepsOnTheClockAndEndsWithScrollingAnimationOnly) {
    auto view = makeColumn();
    // The animated setter reports nothing synchronously; the first didScroll comes from a clock
    // step.
    view->setContentOffset(Point{0, 300}, true);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(view->isAnimatingScroll());

    environment_.advance(0.1);
    const int early = recorder->scrollCount();
    // After 0.1 s more than two steps have run, and the offset lies strictly between the start and
    // the target.
    EXPECT_GT(early, 2);
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_LT(view->contentOffset().y, 300);

    environment_.advance(1);
    // The whole animation gives exactly kAnimationSteps didScroll calls, and the last one lands on
    // the target just before didEndScrollingAnimation.
    EXPECT_EQ(recorder->scrollCount(), ScrollView::kAnimationSteps);
    ASSERT_GE(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[recorder->events.size() - 2], "scroll 0,300");
    EXPECT_EQ(recorder->withoutScrolls(), (Events{"didEndScrollingAnimation 0,300"}));
    EXPECT_FALSE(view->isAnimatingScroll());

    // Each step moves forwards.
    double last = 0;
    for (const auto& e : recorder->events) {
        // rfind with position 0 works as a prefix test; substr(9) drops the "scroll 0," prefix and
        // leaves the y value as text.
        if (e.rfind("scroll 0,", 0) == 0) {
            const double y = std::stod(e.substr(9));
            EXPECT_GT(y, last) << e;
            last = y;
        }
    }
}

TEST_F(ScrollViewTest, ANewOffsetCancelsARunningAnimation) {
    auto view = makeColumn();
    view->setContentOffset(Point{0, 300}, true);
    environment_.advance(0.1);
    // An unanimated offset during an animation stops it, and no didEndScrollingAnimation follows
    // for the abandoned target.
    view->setContentOffset(Point{0, 50});
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 50}));
    EXPECT_TRUE(recorder->withoutScrolls().empty());

    // An animation overtaken by another ends once, at the second target.
    recorder->events.clear();
    view->setContentOffset(Point{0, 300}, true);
    environment_.advance(0.1);
    view->setContentOffset(Point{0, 600}, true);
    environment_.advance(1);
    EXPECT_EQ(recorder->withoutScrolls(), (Events{"didEndScrollingAnimation 0,600"}));

    // Animating to where the view already is does nothing.
    recorder->events.clear();
    view->setContentOffset(Point{0, 600}, true);
    environment_.advance(1);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollViewTest, AnimationOutlivesItsDelegateAndStopsWithItsView) {
    auto view = makeColumn();
    view->setContentOffset(Point{0, 300}, true);
    environment_.advance(0.1);
    // The test drops its own pointer to the recorder mid-animation; the animation still carries on
    // to its target.
    recorder.reset();
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 300}));

    view->setContentOffset(Point{0, 0}, true);
    // The weak pointer expiring while an animation is under way shows that the animation holds no
    // owning reference to its view, so the later advance has nothing to step.
    std::weak_ptr<ScrollView> weak = view;
    view.reset();
    EXPECT_TRUE(weak.expired());
    environment_.advance(1);  // nothing left to step
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastDistanceWithinTheContent) {
    struct Case {
        Rect rect;
        double expectedY;
    };
    // The view starts at 100 and shows y 100 to 200. A rect at 250 to 270 brings its bottom to
    // 200, giving 270 - 100 = 170. A rect at 20 is shown from its top. A rect at 990 to 1040 is
    // limited to the largest offset, 1000 - 100 = 900.
    const Case cases[] = {
        {Rect(0, 150, 10, 20), 100},   // already visible
        {Rect(0, 250, 10, 20), 170},   // below: its bottom edge lands at the bottom
        {Rect(0, 20, 10, 20), 20},     // above: its top lands at the top
        {Rect(0, 500, 10, 300), 500},  // taller than the view: its top
        {Rect(0, 990, 10, 50), 900},   // past the content: the end of the content
    };
    for (const auto& c : cases) {
        auto view = makeColumn();
        view->setContentOffset(Point{0, 100});
        // Unanimated, so the offset can be checked straight away.
        view->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(view->contentOffset().y, c.expectedY) << c.rect.description();
    }

    auto view = makeColumn();
    recorder->events.clear();
    // Animated from 0, so only a clock step brings the view to 400 and ends the animation.
    view->scrollRectToVisible(Rect(0, 400, 100, 100), true);
    environment_.advance(1);
    EXPECT_EQ(recorder->withoutScrolls(), (Events{"didEndScrollingAnimation 0,400"}));
}

// events leave out the didScroll calls because the test compares withoutScrolls(); restingX is the
// offset after one second of clock.
struct DragCase {
    const char* name;
    double startX;
    double translationX;
    double velocityX;
    bool bounces;
    Events events;  // without the didScroll calls
    double restingX;
};

class PagedDragTest : public ScrollViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PagedDragTest, CallsInThePlatformOrderAndRestsOnAPage) {
    const DragCase& c = GetParam();
    auto view = makePaged();
    // Each case sets bounces itself, because the fixture builder leaves bounces as the view comes.
    view->setBounces(c.bounces);
    view->setContentOffset(Point{c.startX, 0});
    recorder->events.clear();

    // Velocities are finger velocities, so a negative x moves the offset forward.
    view->drag(Point{c.translationX, 0}, Point{c.velocityX, 0});
    environment_.advance(1);
    EXPECT_EQ(recorder->withoutScrolls(), c.events);
    EXPECT_EQ(view->contentOffset(), (Point{c.restingX, 0}));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isDecelerating());
}

// From 0, a drag of -100 leaves the offset at 100 and -200 leaves it at 200; a slow release picks
// the nearer page (100 < 160 gives 0, 200 > 160 gives 320). A flick picks the page in its
// direction. ReleasedOnAPage ends exactly on 640, and NoBouncesHoldsTheEdge stays at 0, so both
// report didEndDragging 0 and neither decelerates.
INSTANTIATE_TEST_SUITE_P(
    Paging, PagedDragTest,
    ::testing::Values(DragCase{"FlickLeftGoesToTheNextPage",
                               0,
                               -100,
                               -500,
                               true,
                               {"willBeginDragging", "willEndDragging 320,0", "didEndDragging 1",
                                "willBeginDecelerating", "didEndDecelerating 320,0"},
                               320},
                      DragCase{"FlickBackReturns",
                               0,
                               -100,
                               500,
                               true,
                               {"willBeginDragging", "willEndDragging 0,0", "didEndDragging 1",
                                "willBeginDecelerating", "didEndDecelerating 0,0"},
                               0},
                      DragCase{"SlowReleaseShortOfHalfway",
                               0,
                               -100,
                               0,
                               true,
                               {"willBeginDragging", "willEndDragging 0,0", "didEndDragging 1",
                                "willBeginDecelerating", "didEndDecelerating 0,0"},
                               0},
                      DragCase{"SlowReleasePastHalfway",
                               0,
                               -200,
                               0,
                               true,
                               {"willBeginDragging", "willEndDragging 320,0", "didEndDragging 1",
                                "willBeginDecelerating", "didEndDecelerating 320,0"},
                               320},
                      DragCase{"ReleasedOnAPage",
                               320,
                               -320,
                               -100,
                               true,
                               {"willBeginDragging", "willEndDragging 640,0", "didEndDragging 0"},
                               640},
                      DragCase{"PastTheLastPageBouncesBack",
                               960,
                               -100,
                               -500,
                               true,
                               {"willBeginDragging", "willEndDragging 960,0", "didEndDragging 1",
                                "willBeginDecelerating", "didEndDecelerating 960,0"},
                               960},
                      DragCase{"NoBouncesHoldsTheEdge",
                               0,
                               100,
                               500,
                               false,
                               {"willBeginDragging", "willEndDragging 0,0", "didEndDragging 0"},
                               0}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ScrollViewTest, DragMovesOppositeTheFingerAndClampsOnlyWithoutBounces) {
    auto view = makePaged();
    view->beginDragging();
    // A finger moving right by 50 moves the offset left by 50, past the edge, because bounces are
    // on in the paged view as built.
    view->dragMove(Point{50, 0});
    EXPECT_EQ(view->contentOffset(), (Point{-50, 0}));  // past the edge, bouncing
    // Released with zero velocity outside the content, the view still decelerates back to the
    // edge.
    view->endDragging(Point{});
    EXPECT_TRUE(view->isDecelerating());
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));

    view->setBounces(false);
    view->setPagingEnabled(false);
    recorder->events.clear();
    view->beginDragging();
    view->dragMove(Point{50, 0});
    // dragMove takes the translation since beginDragging. Going from 50 to -30 is a change of -80,
    // applied to the offset held at 0, which gives 80 rather than the 30 a bouncing view would
    // reach from -50.
    view->dragMove(Point{-30, 0});  // held at the edge, the way back moves the content at once
    view->endDragging(Point{});
    EXPECT_EQ(recorder->events,
              (Events{"willBeginDragging", "scroll 80,0", "willEndDragging 80,0", "didEndDragging 0"}));

    view->setScrollEnabled(false);
    recorder->events.clear();
    // With scrolling disabled a whole drag sends no calls at all, not even willBeginDragging.
    view->drag(Point{-200, 0}, Point{-500, 0});
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollViewTest, FreeDecelerationCarriesOnAndTheDelegateMayChooseTheTarget) {
    auto view = makeColumn();
    view->drag(Point{0, -100}, Point{0, -1000});
    // A finger velocity of -1000 reaches the delegate as +1000, in the direction the offset moves.
    EXPECT_EQ(recorder->lastVelocity, (Point{0, 1000}));  // in the offset's direction
    // Free deceleration covers the velocity times kDecelerationFactor, starting from the release
    // offset of 100.
    const double expected = 100 + 1000 * ScrollView::kDecelerationFactor;
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, expected}));
    // formatDouble gives the same text the recorder writes for an offset.
    EXPECT_EQ(recorder->events.back(),
              "didEndDecelerating 0," + platform::NumberText::formatDouble(expected));

    // The delegate's replaceTarget overrides the computed target, even for a slow flick that would
    // otherwise stop sooner.
    recorder->replaceTarget = Point{0, 700};
    view->drag(Point{0, -50}, Point{0, -10});
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 700}));

    recorder->replaceTarget = Point{0, 5000};  // clamped to the content
    view->drag(Point{0, -10}, Point{0, -10});
    environment_.advance(1);
    // 5000 is limited to 900, the largest offset for a 1000-high column under a 100-high window.
    EXPECT_EQ(view->contentOffset(), (Point{0, 900}));
}

TEST_F(ScrollViewTest, TouchingADeceleratingViewStopsItWithoutEndDecelerating) {
    auto view = makeColumn();
    view->drag(Point{0, -100}, Point{0, -1000});
    // A partial step leaves the view in the middle of its deceleration.
    environment_.advance(0.05);
    const Point stopped = view->contentOffset();
    recorder->events.clear();
    // Touching again freezes the offset: the clock advancing changes nothing, and no
    // didEndDecelerating is logged.
    view->beginDragging();
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), stopped);
    EXPECT_EQ(recorder->events, (Events{"willBeginDragging"}));
    view->endDragging(Point{});
    // A release with zero velocity from a stopped view asks for no deceleration.
    EXPECT_EQ(recorder->withoutScrolls().back(), "didEndDragging 0");
}

TEST_F(ScrollViewTest, ADelegateMovingTheViewAtDragEndTakesOver) {
    // A strip that snaps on its own when the drag ends without deceleration.
    class Snapping : public ScrollEventRecorder {
    public:
        void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override {
            ScrollEventRecorder::scrollViewDidEndDragging(view, decelerate);
            // Starting an animation inside didEndDragging takes over from the paging deceleration.
            // The expected events have no willBeginDecelerating, and they end with
            // didEndScrollingAnimation at 640 instead of a rest at 320.
            view.setContentOffset(Point{640, 0}, true);
        }
    };
    auto snapping = std::make_shared<Snapping>();
    auto view = makePaged();
    // Set after makePaged, so the fixture's recorder sees none of these calls.
    view->setDelegate(snapping);
    view->drag(Point{-100, 0}, Point{-500, 0});
    environment_.advance(1);
    EXPECT_EQ(snapping->withoutScrolls(), (Events{"willBeginDragging", "willEndDragging 320,0",
                                                  "didEndDragging 1", "didEndScrollingAnimation 640,0"}));
}

TEST_F(ScrollViewTest, SwipeToPageLandsOnThePage) {
    auto view = makePaged();
    // The trailing didEndDragging 0 shows that swipeToPage lands on the page without a
    // deceleration phase.
    view->swipeToPage(2);
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{640, 0}));
    view->swipeToPage(1);
    environment_.advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(recorder->withoutScrolls().back(), "didEndDragging 0");
}

TEST_F(ScrollViewTest, ShrinkingContentBringsAnOffsetPastTheEndBackWithinIt) {
    // A 100 x 100 view; the content shrinks from 100 x 1000 (or 1000 x 100) while the offset is
    // where the case puts it.
    struct Case {
        const char* name;
        EdgeInsets inset;
        Point offset;
        Size newSize;
        Point expected;
        Events events;
    };
    // Max offset = content + bottom inset - 100, but never less than minus the top inset: 500
    // gives 400; 500 + 20 - 100 gives 420; 40 + 20 - 100 = -40 is raised to -30; 300 wide gives
    // 200. Offsets already within range, or above the top, are left alone and nothing is called.
    const Case cases[] = {
        {"past the new end", {}, {0, 800}, {100, 500}, {0, 400}, {"scroll 0,400"}},
        {"shorter than the view: the top", {}, {0, 800}, {100, 50}, {0, 0}, {"scroll 0,0"}},
        {"empty: the top", {}, {0, 800}, {100, 0}, {0, 0}, {"scroll 0,0"}},
        {"with insets", {30, 0, 20, 0}, {0, 800}, {100, 500}, {0, 420}, {"scroll 0,420"}},
        {"with insets, shorter than the view",
         {30, 0, 20, 0},
         {0, 800},
         {100, 40},
         {0, -30},
         {"scroll 0,-30"}},
        {"still within the content", {}, {0, 300}, {100, 500}, {0, 300}, {}},
        {"pulled above the top stays", {}, {0, -50}, {100, 500}, {0, -50}, {}},
        {"growing calls nothing", {}, {0, 800}, {100, 2000}, {0, 800}, {}},
        {"sideways", {}, {800, 0}, {300, 100}, {200, 0}, {"scroll 200,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = View::make<ScrollView>(Rect(0, 0, 100, 100));
        // Cases that start with an x offset get wide content and the rest tall content, so the
        // starting offset fits before the shrink.
        view->setContentSize(c.offset.x > 0 ? Size{1000, 100} : Size{100, 1000});
        view->setContentInset(c.inset);
        view->setContentOffset(c.offset);
        // Attached after the starting offset is set, so only calls caused by the size change are
        // recorded.
        auto events = std::make_shared<ScrollEventRecorder>();
        view->setDelegate(events);
        // The delegate is told with the new content size already in place.
        Size sizeSeen;
        events->onDidScroll = [&](ScrollView& v) { sizeSeen = v.contentSize(); };

        view->setContentSize(c.newSize);
        EXPECT_EQ(view->contentOffset(), c.expected);
        EXPECT_EQ(events->events, c.events);
        if (!c.events.empty()) {
            EXPECT_EQ(sizeSeen, c.newSize);
        }
    }
}

TEST_F(ScrollViewTest, ContentShrinkingUnderADragSettlesWithinTheNewContentAtRelease) {
    auto view = makeColumn();
    view->setContentOffset(Point{0, 800});
    view->beginDragging();
    view->dragMove(Point{0, -40});
    recorder->events.clear();
    view->setContentSize(Size{100, 300});  // the finger keeps the content where it is
    // 840 is 800 plus the 40 the finger pulled upward; shrinking the content to 300 leaves the
    // offset alone while the drag lasts.
    EXPECT_EQ(view->contentOffset(), (Point{0, 840}));
    EXPECT_TRUE(recorder->events.empty());
    view->endDragging(Point{});
    environment_.advance(1);
    // At release it settles at 200, the last offset for 300 of content under a 100-high window.
    EXPECT_EQ(view->contentOffset(), (Point{0, 200}));
}
