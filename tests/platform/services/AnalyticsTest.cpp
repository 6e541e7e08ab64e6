/*
 * Drives the shared analytics recorder through its public calls and checks what it keeps. It
 * checks the ordered event list with each event's sent flag, the begin and end page-view history,
 * the pages still open, and the single log line that an empty key produces.
 */
#include "platform/services/Analytics.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using Kind = Analytics::Event::Kind;

using AnalyticsTest = testsupport::EnvironmentTest;

TEST_F(AnalyticsTest, RecordsStartVisitAndPageViewsInOrder) {
    Analytics& analytics = Analytics::shared();
    analytics.beginLogPageView("early");  // before the start: kept, marked not sent
    analytics.start("ABCDEF123456");
    analytics.beginNewVisit();
    analytics.beginLogPageView("首页-[HomeViewController]");
    analytics.beginLogPageView("资讯详情-[NewDetailViewController]");
    analytics.endLogPageView("首页-[HomeViewController]");

    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.appKey(), "ABCDEF123456");
    const auto& events = analytics.events();
    // The early page view, the start, the new visit and the three page-view calls make six events.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], (Analytics::Event{Kind::PageViewBegin, "early", false}));
    EXPECT_EQ(events[1], (Analytics::Event{Kind::Start, "", true}));
    EXPECT_EQ(events[2], (Analytics::Event{Kind::NewVisit, "", true}));
    EXPECT_EQ(analytics.pageViews(),
              (std::vector<std::string>{"begin early", "begin 首页-[HomeViewController]",
                                        "begin 资讯详情-[NewDetailViewController]",
                                        "end 首页-[HomeViewController]"}));
    // A page stays open from its begin until a matching end, so "early" and the detail page remain
    // after the home page is closed.
    EXPECT_EQ(analytics.openPageViews(),
              (std::vector<std::string>{"early", "资讯详情-[NewDetailViewController]"}));
    EXPECT_EQ(&Analytics::shared(), &analytics);
}

TEST_F(AnalyticsTest, StartWithoutKeyLeavesItOffWithOneLine) {
    LogCapture log;
    Analytics& analytics = Analytics::shared();
    analytics.start("");
    analytics.beginLogPageView("x");
    EXPECT_FALSE(analytics.isStarted());
    EXPECT_FALSE(analytics.events().back().sent);
    // The empty key yields one line in all, so the page view recorded while the recorder is off
    // adds no line of its own.
    EXPECT_EQ(log.lines().size(), 1u);
}
