#include "src/UI/DownLoad/DownLoadViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "src/Core/State/UrlConfig.h"
#include "src/UI/DownLoad/DownloadingTaskCell.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::IndexPath;
using testsupport::FixtureFileOptions;
namespace fs = std::filesystem;

constexpr double kLimit = 30;

FixtureFileOptions slowly() {
    FixtureFileOptions options;
    options.chunkSize = 8192;
    options.pauseBetweenChunks = 0.01;
    return options;
}

class DownLoadScreenTest : public testsupport::EnvironmentTest {
protected:
    explicit DownLoadScreenTest(double screenHeight = 568) {
        environment_.env().device().screenHeight = screenHeight;
        UrlConfig::setBaseUrlOverride(server_.url(""));
        window_ = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, screenHeight));
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        navigation_->pushViewController(screen_, false);
        environment_.loop().runUntilIdle();
        window_->layoutIfNeeded();
        driver_ = std::make_unique<testsupport::ScreenDriver>();
    }

    platform::TableView& table() { return *screen_->table(); }
    // The row's cell, scrolled into view when it is not on screen (shown() only looks).
    DownloadingTaskCell* cell(int section, int row) {
        if (shown(section, row) == nullptr && row < table().numberOfRowsInSection(section)) {
            table().scrollToRowAtIndexPath({section, row}, platform::TableViewScrollPosition::None, false);
        }
        return shown(section, row);
    }
    DownloadingTaskCell* shown(int section, int row) {
        window_->layoutIfNeeded();
        return dynamic_cast<DownloadingTaskCell*>(
            table().cellForRowAtIndexPath(IndexPath{section, row}).get());
    }
    std::string title(int section, int row) {
        auto* shown = cell(section, row);
        return shown ? shown->starOrStopBut().currentTitle().value_or("") : "(no cell)";
    }
    bool barShown(int row) { return !cell(0, row)->downDingprogres().isHidden(); }
    void tapAction(int row) {
        table().scrollToRowAtIndexPath({0, row}, platform::TableViewScrollPosition::Middle, false);
        auto* shown = cell(0, row);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(driver_->tap(shown->starOrStopBut())) << driver_->lastError();
    }
    bool runUntilTitle(int row, const std::string& expected) {
        return driver_->runUntil([&] { return title(0, row) == expected; }, kLimit);
    }
    fs::path files() const { return environment_.home() / "Documents" / "DownLoad" / "files"; }
    fs::path temp() const { return environment_.home() / "Documents" / "DownLoad" / "Temp"; }
    std::uintmax_t partialBytes(const std::string& name) const {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(temp() / name, error);
        return error ? 0 : size;
    }
    // Goes back and opens the screen again, as a person does: the old screen and its rows are
    // gone, the queue and its transfers go on.
    void reopen() {
        navigation_->popViewController(false);
        driver_->runUntil([] { return false; }, 0.05);
        screen_ = platform::ViewController::make<DownLoadViewController>();
        navigation_->pushViewController(screen_, false);
        driver_->runUntil([] { return false; }, 0.05);
        window_->layoutIfNeeded();
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::NavigationController> navigation_ =
        platform::NavigationController::withRoot(platform::ViewController::make<platform::ViewController>());
    std::shared_ptr<DownLoadViewController> screen_ =
        platform::ViewController::make<DownLoadViewController>();
    std::unique_ptr<testsupport::ScreenDriver> driver_;
};

TEST_F(DownLoadScreenTest, TwoSectionsOfSixtyFivePointRowsWithTheSampleRecords) {
    EXPECT_EQ(screen_->title(), "我的下载");
    driver_->expectByText("正在下载（7）");
    driver_->expectByText("下载完成（0）");
    EXPECT_EQ(table().numberOfSections(), 2);
    ASSERT_EQ(table().numberOfRowsInSection(0), 7);
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 65);
    EXPECT_EQ(table().frame(), platform::Rect(0, 0, 320, 568 - 64));

    const std::vector<std::string> names = {"Marlevo 1M", "Marlevo 16M", "Marlevo 256M", "Marlevo 1G",
                                            "缺失的包",   "Marlevo 16M", "资讯 离线包"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(screen_->tempFileList()[i]->fILENAME(), names[i]);
        EXPECT_EQ(screen_->tempFileList()[i]->uRL().value_or("").rfind(server_.url("downloads/"), 0), 0u);
    }
    DownloadingTaskCell* row = cell(0, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleLabelInCell().text(), "Marlevo 1M");
    EXPECT_EQ(row->titleLabelInCell().frame(), platform::Rect(70, 12, 140, 20));
    EXPECT_EQ(row->downLoadingState().text(), "下载中");
    EXPECT_EQ(row->downLoadingState().frame(), platform::Rect(70, 32, 80, 20));
    EXPECT_EQ(row->downDingprogres().frame(), platform::Rect(70, 52, 130, 5));
    EXPECT_EQ(row->starOrStopBut().frame(), platform::Rect(250, 20, 56, 26));
    EXPECT_EQ(row->pauseOneRequestBut().frame(), platform::Rect(200, 20, 45, 30));
    EXPECT_EQ(title(0, 0), "下载");
    EXPECT_FALSE(barShown(0));
    EXPECT_FALSE(row->downDingprogres().isUserInteractionEnabled());

    const auto& events = platform::Analytics::shared().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, platform::Analytics::Event::Kind::PageViewBegin);
    EXPECT_EQ(events.back().label, "个人收藏-[DownLoadViewController]");
}

TEST_F(DownLoadScreenTest, TheStateWalkFromDownloadToInstall) {
    const std::string bytes(200000, 'p');
    server_.serveBytes("downloads/marlevo-1m.ipa", bytes, slowly());
    tapAction(0);
    EXPECT_EQ(title(0, 0), "暂停");
    EXPECT_TRUE(barShown(0));
    ASSERT_TRUE(driver_->runUntil([&] { return cell(0, 0)->downDingprogres().progress() > 0; }, kLimit));
    tapAction(0);
    EXPECT_EQ(title(0, 0), "继续");
    EXPECT_TRUE(barShown(0));
    // The bar shows the whole file's share: "totalRead" of "total".
    const double kept =
        static_cast<double>(fs::file_size(environment_.home() / "Documents/DownLoad/Temp/Marlevo 1M"));
    EXPECT_NEAR(cell(0, 0)->downDingprogres().progress(), kept / 200000, 1e-6);
    tapAction(0);
    EXPECT_EQ(title(0, 0), "暂停");

    ASSERT_TRUE(runUntilTitle(0, "安装"));
    EXPECT_FALSE(barShown(0));
    driver_->expectByText("下载完成（1）");
    EXPECT_EQ(title(1, 0), "完成");
    EXPECT_FALSE(cell(1, 0)->starOrStopBut().isEnabled());
    EXPECT_EQ(screen_->tempFileList()[0]->willDownloading(), true);
    EXPECT_EQ(screen_->tempFileList()[0]->isDownloading(), false);

    tapAction(0);
    EXPECT_EQ(title(0, 0), "安装");
    const auto& opened = platform::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("itms-services://?action=download-manifest&url=https://127.0.0.1:8443/", 0),
              0u);
    EXPECT_NE(opened[0].find("/Documents/DownLoad/files/Marlevo%201M.plist"), std::string::npos);
}

// A server that streams the package sends it chunked, with no length: the row's bar has no total
// to measure a share by, so it stays at 0 % (never a share past the whole, never not a number)
// until the last chunk comes and the package is filed.
TEST_F(DownLoadScreenTest, APackageSentChunkedIsFiledAndItsBarShowsNoShareMeanwhile) {
    FixtureFileOptions chunked;
    chunked.chunked = true;
    chunked.chunkSize = 8192;
    chunked.chunkByChunk = true;  // each chunk after the first waits to be let go
    const std::string bytes(200000, 'c');
    server_.serveBytes("downloads/marlevo-1m.ipa", bytes, chunked);
    tapAction(0);
    const fs::path partial = environment_.home() / "Documents/DownLoad/Temp/Marlevo 1M";
    ASSERT_TRUE(
        driver_->runUntil([&] { return fs::exists(partial) && fs::file_size(partial) == 8192; }, kLimit));
    EXPECT_EQ(title(0, 0), "暂停");
    EXPECT_TRUE(barShown(0));
    EXPECT_EQ(cell(0, 0)->downDingprogres().progress(), 0);
    EXPECT_EQ(cell(0, 0)->downDingprogres().consoleText(), "[----------] 0%");

    server_.releaseChunks(100);
    ASSERT_TRUE(runUntilTitle(0, "安装"));
    driver_->expectByText("下载完成（1）");
    EXPECT_EQ(testsupport::readFile(files() / "Marlevo 1M.ipa"), bytes);
}

TEST_F(DownLoadScreenTest, OfTwoStartedRowsOnlyTheOneThatFinishedShowsInstall) {
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(1000, 'a'));
    server_.serveBytes("downloads/marlevo-16m.ipa", std::string(400000, 'b'), slowly());
    tapAction(1);
    tapAction(0);
    EXPECT_EQ(title(0, 0), "暂停");
    ASSERT_TRUE(runUntilTitle(1, "安装"));
    EXPECT_EQ(title(0, 0), "暂停");  // waiting its turn
    EXPECT_EQ(title(0, 5), "下载");  // the same URL, another record: not this row's transfer
    ASSERT_TRUE(runUntilTitle(0, "安装"));
    EXPECT_EQ(table().numberOfRowsInSection(1), 2);
}

TEST_F(DownLoadScreenTest, AFailureOffersRetryWhichQueuesAgain) {
    tapAction(4);  // nothing served there yet: 404
    ASSERT_TRUE(runUntilTitle(4, "重试"));
    EXPECT_TRUE(barShown(4));
    server_.serveBytes("downloads/missing.ipa", std::string(5000, 'm'));
    tapAction(4);
    EXPECT_EQ(title(0, 4), "暂停");
    ASSERT_TRUE(runUntilTitle(4, "安装"));
    EXPECT_EQ(server_.requestCount("downloads/missing.ipa"), 2u);
}

// A server that sends the package with neither a length nor chunks ends it only by closing, which
// a cut looks like too: it could never be filed, so it is refused before its body. Nothing of it
// lands in Temp, the log says why, and the row offers "重试".
TEST_F(DownLoadScreenTest, APackageWhoseEndCannotBeKnownLeavesNothingInTempAndOffersRetry) {
    FixtureFileOptions closeEnded;
    closeEnded.sendLength = false;
    closeEnded.chunkSize = 64 * 1024;
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(3 * 1024 * 1024, 'e'), closeEnded);
    platform::LogCapture log;
    tapAction(0);
    ASSERT_TRUE(runUntilTitle(0, "重试"));
    EXPECT_TRUE(barShown(0));
    const fs::path temp = environment_.home() / "Documents" / "DownLoad" / "Temp";
    EXPECT_FALSE(fs::exists(temp / "Marlevo 1M")) << fs::file_size(temp / "Marlevo 1M") << " bytes in Temp";
    EXPECT_FALSE(fs::exists(temp / "Marlevo 1M.plist"));
    EXPECT_TRUE(log.contains("error = the reply says neither the file's length nor sends it chunked"));
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
}

TEST_F(DownLoadScreenTest, ARefusedQueueingAndADeleteLeaveTheRowAtDownload) {
    server_.serveBytes("downloads/marlevo-16m.ipa", std::string(400000, 'b'), slowly());
    tapAction(1);
    tapAction(5);  // the same name: refused with the alert
    const auto alerts = platform::AlertView::pending();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "Marlevo 16M已经进入下载队列");
    EXPECT_EQ(title(0, 5), "下载");
    EXPECT_FALSE(barShown(5));
    ASSERT_TRUE(driver_->pressAlertButton("确定"));

    ASSERT_TRUE(driver_->tap(cell(0, 1)->pauseOneRequestBut()));
    EXPECT_EQ(title(0, 1), "下载");
    EXPECT_FALSE(barShown(1));
    // The cancelled transfer's end does not turn the row into a failure.
    driver_->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(title(0, 1), "下载");
}

// A screen opened again shows each download where it is: the transfer running, the one waiting
// its turn and the one paused keep their bars and the button that pauses or continues them, and
// the rows with the same name and address that were never started stay at "下载". The reopened
// rows drive those very transfers and follow their progress and their end.
TEST_F(DownLoadScreenTest, AReopenedScreenShowsItsDownloadsAndDrivesThem) {
    server_.serveBytes("downloads/marlevo-16m.ipa", std::string(600000, 'b'), slowly());
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(3000, 'a'));
    server_.serveBytes("downloads/marlevo-256m.ipa", std::string(2000, 'c'));
    tapAction(1);  // runs
    tapAction(0);  // waits its turn
    tapAction(2);
    tapAction(2);  // waits, paused
    ASSERT_TRUE(driver_->runUntil([&] { return partialBytes("Marlevo 16M") > 16384; }, kLimit));

    reopen();
    struct Row {
        int row;
        const char* title;
        bool bar;
    };
    const Row rows[] = {
        {1, "暂停", true}, {0, "暂停", true}, {2, "继续", true}, {5, "下载", false}, {3, "下载", false},
    };
    for (const Row& expected : rows) {
        EXPECT_EQ(title(0, expected.row), expected.title) << "row " << expected.row;
        EXPECT_EQ(barShown(expected.row), expected.bar) << "row " << expected.row;
    }
    // The bar shows what the transfer has come to, and moves on.
    const double shownFirst = cell(0, 1)->downDingprogres().progress();
    EXPECT_GT(shownFirst, 0);
    ASSERT_TRUE(
        driver_->runUntil([&] { return cell(0, 1)->downDingprogres().progress() > shownFirst; }, kLimit));

    // "暂停" pauses the running transfer: its file stops growing.
    tapAction(1);
    EXPECT_EQ(title(0, 1), "继续");
    driver_->runUntil([] { return false; }, 0.1);
    const std::uintmax_t paused = partialBytes("Marlevo 16M");
    driver_->runUntil([] { return false; }, 0.3);
    EXPECT_EQ(partialBytes("Marlevo 16M"), paused);
    EXPECT_LT(paused, 600000u);

    // Continued, it ends as the row's own: "安装", and the package is listed.
    tapAction(1);
    EXPECT_EQ(title(0, 1), "暂停");
    ASSERT_TRUE(runUntilTitle(1, "安装"));
    ASSERT_TRUE(runUntilTitle(0, "安装"));
    EXPECT_EQ(title(0, 5), "下载");
    EXPECT_EQ(title(0, 2), "继续");
    driver_->expectByText("下载完成（2）");
    EXPECT_EQ(testsupport::readFile(files() / "Marlevo 16M.ipa").size(), 600000u);
}

// A download that ended while the screen was away shows as it ended: a filed package offers
// "安装" and installs; one whose transfer failed (a 404, a reply cut short) offers "重试" with its
// bar where the transfer stopped, and "重试" starts it again; one deleted while it waited, and one
// never started, offer "下载". A failed row deleted offers "下载" on the next screen too.
TEST_F(DownLoadScreenTest, AReopenedScreenShowsTheDownloadsThatEndedMeanwhile) {
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(3000, 'a'));
    FixtureFileOptions cutShort;
    cutShort.cutAfter = 1000;
    server_.serveBytes("downloads/marlevo-256m.ipa", std::string(4000, 'c'), cutShort);
    tapAction(0);
    tapAction(4);  // nothing served there: 404
    tapAction(2);  // the connection closes after 1000 of its 4000 bytes
    tapAction(3);
    ASSERT_TRUE(driver_->tap(cell(0, 3)->pauseOneRequestBut()));  // deleted while it waits
    reopen();
    auto* queue = DownLoadListOperation::downLoadListOperation().get();
    ASSERT_TRUE(driver_->runUntil([&] { return queue->downLoadingList().empty(); }, kLimit));
    reopen();
    struct Row {
        int row;
        const char* title;
        bool bar;
        double progress;  // of a shown bar
    };
    const Row rows[] = {
        {0, "安装", false, 0}, {4, "重试", true, 0},  {2, "重试", true, 0.25},
        {3, "下载", false, 0}, {1, "下载", false, 0},
    };
    for (const Row& expected : rows) {
        EXPECT_EQ(title(0, expected.row), expected.title) << "row " << expected.row;
        EXPECT_EQ(barShown(expected.row), expected.bar) << "row " << expected.row;
        if (expected.bar) {
            EXPECT_DOUBLE_EQ(cell(0, expected.row)->downDingprogres().progress(), expected.progress)
                << "row " << expected.row;
        }
    }
    driver_->expectByText("下载完成（1）");
    tapAction(0);
    EXPECT_EQ(platform::Application::shared().openedURLs().size(), 1u);
    server_.serveBytes("downloads/missing.ipa", std::string(5000, 'm'));
    tapAction(4);
    EXPECT_EQ(title(0, 4), "暂停");
    ASSERT_TRUE(runUntilTitle(4, "安装"));

    ASSERT_TRUE(driver_->tap(cell(0, 2)->pauseOneRequestBut()));
    EXPECT_EQ(title(0, 2), "下载");
    reopen();
    EXPECT_EQ(title(0, 2), "下载");
    EXPECT_FALSE(barShown(2));
    EXPECT_EQ(title(0, 4), "安装");
}

// Two downloads screens at once: the one on top follows the transfers and drives them (a pause,
// a delete, a start); back on the one below, its rows show what was done above, its bars follow
// the transfers again, and its rows end as their transfers do.
TEST_F(DownLoadScreenTest, AScreenShownAgainAfterAnotherOnTopFollowsItsDownloads) {
    server_.serveBytes("downloads/marlevo-16m.ipa", std::string(600000, 'b'), slowly());
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(3000, 'a'));
    tapAction(1);  // runs
    tapAction(3);  // waits its turn
    ASSERT_TRUE(driver_->runUntil([&] { return partialBytes("Marlevo 16M") > 16384; }, kLimit));

    const auto below = screen_;
    screen_ = platform::ViewController::make<DownLoadViewController>();
    navigation_->pushViewController(screen_, false);
    driver_->runUntil([] { return false; }, 0.05);
    window_->layoutIfNeeded();
    EXPECT_EQ(title(0, 1), "暂停");
    const double shownAbove = cell(0, 1)->downDingprogres().progress();
    ASSERT_TRUE(
        driver_->runUntil([&] { return cell(0, 1)->downDingprogres().progress() > shownAbove; }, kLimit));
    ASSERT_TRUE(driver_->tap(cell(0, 3)->pauseOneRequestBut()));
    tapAction(0);  // waits its turn
    tapAction(1);  // paused
    EXPECT_EQ(title(0, 1), "继续");

    navigation_->popViewController(false);
    screen_ = below;
    driver_->runUntil([] { return false; }, 0.05);
    window_->layoutIfNeeded();
    struct Row {
        int row;
        const char* title;
        bool bar;
    };
    const Row rows[] = {{1, "继续", true}, {3, "下载", false}, {0, "暂停", true}, {5, "下载", false}};
    for (const Row& expected : rows) {
        EXPECT_EQ(title(0, expected.row), expected.title) << "row " << expected.row;
        EXPECT_EQ(barShown(expected.row), expected.bar) << "row " << expected.row;
    }
    EXPECT_GE(cell(0, 1)->downDingprogres().progress(), shownAbove);

    tapAction(1);  // continued
    EXPECT_EQ(title(0, 1), "暂停");
    const double shownBelow = cell(0, 1)->downDingprogres().progress();
    ASSERT_TRUE(
        driver_->runUntil([&] { return cell(0, 1)->downDingprogres().progress() > shownBelow; }, kLimit));
    ASSERT_TRUE(runUntilTitle(1, "安装"));
    ASSERT_TRUE(runUntilTitle(0, "安装"));
    EXPECT_EQ(title(0, 3), "下载");
    driver_->expectByText("下载完成（2）");
}

class ShortDownLoadScreenTest : public DownLoadScreenTest {
protected:
    ShortDownLoadScreenTest() : DownLoadScreenTest(300) {}
};

TEST_F(ShortDownLoadScreenTest, AReusedRowShowsItsNewRecordsStateAndTheOldOneKeepsIts) {
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(400000, 'a'), slowly());
    tapAction(0);
    tapAction(0);  // paused: "继续"
    ASSERT_EQ(title(0, 0), "继续");
    auto* first = cell(0, 0);
    table().scrollToRowAtIndexPath({0, 6}, platform::TableViewScrollPosition::Bottom, false);
    window_->layoutIfNeeded();
    EXPECT_EQ(shown(0, 0), nullptr);
    // The row that showed record 0 shows another record now, as that record is.
    bool reused = false;
    for (int row = 1; row < 7; ++row) {
        if (shown(0, row) == first) {
            reused = true;
            EXPECT_EQ(title(0, row), "下载");
            EXPECT_FALSE(barShown(row));
            EXPECT_EQ(first->starOrStopBut().tag(), row);
        }
    }
    EXPECT_TRUE(reused);
    table().scrollToRowAtIndexPath({0, 0}, platform::TableViewScrollPosition::Top, false);
    EXPECT_EQ(title(0, 0), "继续");
    EXPECT_TRUE(barShown(0));
}

TEST_F(DownLoadScreenTest, ASwipeDeleteOfAFinishedRowRemovesItsRowAndFiles) {
    platform::LogCapture log;
    server_.serveBytes("downloads/marlevo-1m.ipa", std::string(1000, 'a'));
    tapAction(0);
    ASSERT_TRUE(runUntilTitle(0, "安装"));
    ASSERT_TRUE(fs::exists(files() / "Marlevo 1M.ipa"));
    EXPECT_FALSE(table().swipeDelete({0, 0}));  // only finished rows are edited
    ASSERT_TRUE(table().swipeDelete({1, 0}));
    driver_->expectByText("下载完成（0）");
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
    DownLoadListOperation::downLoadListOperation()->waitForFileWork();
    EXPECT_FALSE(fs::exists(files() / "Marlevo 1M.ipa"));
    EXPECT_FALSE(fs::exists(files() / "Marlevo 1M.plist"));
    EXPECT_FALSE(log.contains("TableView: invalid"));
}

// Deleting a finished package takes the "安装" of the rows that filed it back to "下载" (its
// install link is gone with it), and "下载" fetches it again. A package downloaded again from a
// second row with the same name took the first one's place in the list: deleting it leaves
// neither row with an "安装" that does nothing.
TEST_F(DownLoadScreenTest, ADeletedFinishedPackageTurnsItsRowsBackToDownload) {
    struct Case {
        std::vector<int> downloaded;
        const char* path;
        std::size_t bytes;
    };
    const Case cases[] = {
        {{0}, "downloads/marlevo-1m.ipa", 1000},
        {{1, 5}, "downloads/marlevo-16m.ipa", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server_.serveBytes(c.path, std::string(c.bytes, 'a'));
        for (int row : c.downloaded) {
            tapAction(row);
            ASSERT_TRUE(runUntilTitle(row, "安装"));
        }
        driver_->expectByText("下载完成（1）");
        ASSERT_TRUE(table().swipeDelete({1, 0}));
        driver_->expectByText("下载完成（0）");
        for (int row : c.downloaded) {
            EXPECT_EQ(title(0, row), "下载") << "row " << row;
            EXPECT_FALSE(barShown(row));
        }
        DownLoadListOperation::downLoadListOperation()->waitForFileWork();
        const int again = c.downloaded.front();
        tapAction(again);
        EXPECT_EQ(title(0, again), "暂停");
        ASSERT_TRUE(runUntilTitle(again, "安装"));
        driver_->expectByText("下载完成（1）");
        ASSERT_TRUE(table().swipeDelete({1, 0}));
        DownLoadListOperation::downLoadListOperation()->waitForFileWork();
    }
}

}  // namespace
}  // namespace marlevo
