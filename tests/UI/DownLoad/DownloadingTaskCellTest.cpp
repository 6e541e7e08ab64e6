/*
 * Checks how a download row's action button, progress bar, labels and colours follow its download
 * state, and how end-of-transfer notices move that state. A fixture builds each cell fresh from an
 * integer state through bind, so no case sees another's changes. The first test walks a table of
 * the eight states, plus a row bound as finished. The second posts a notice for the bound record,
 * then one for a look-alike record, before reading the state back.
 */
#include "src/UI/DownLoad/DownloadingTaskCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "src/Core/Model/AppListDATAS.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Color;

// Unwraps the parsed colour; every text passed here is a six-digit hex string the test expects to
// parse.
Color hex(const char* text) {
    return Color::fromHexString(text).value();
}

// Each call makes a new record, so two calls give equal fields but distinct objects, which the
// notice test relies on.
std::shared_ptr<AppListDATAS> rowRecord() {
    auto record = std::make_shared<AppListDATAS>();
    record->setFILENAME("Marlevo 1M");
    record->setURL("http://127.0.0.1:1/downloads/marlevo-1m.ipa");
    return record;
}

class DownloadingTaskCellTest : public testsupport::EnvironmentTest {
protected:
    // Builds a fresh cell by casting the integer into the row state and binding it at section 0,
    // row 3, with a null last argument; the cast lets the tables list states as plain numbers.
    std::shared_ptr<DownloadingTaskCell> cellIn(int state) {
        auto cell = platform::View::make<DownloadingTaskCell>("NewsDetailTableViewCell");
        auto rowState = std::make_shared<DownloadingTaskCell::RowState>();
        rowState->downloadState = static_cast<DownloadingTaskCell::DownloadState>(state);
        cell->bind(record_, platform::IndexPath{0, 3}, rowState, nullptr);
        return cell;
    }

    // Shared by every cell a test builds, so notices posted with this pointer name the bound row's
    // record.
    std::shared_ptr<AppListDATAS> record_ = rowRecord();
};

// What a row shows in each of its states: the action button's titles (normal and selected), its
// enabled flag, the progress bar, the texts and the colours, which do not change with the state.
TEST_F(DownloadingTaskCellTest, EachStateShowsItsTitlesBarAndColours) {
    struct Look {
        int state;
        const char* normalTitle;
        bool barShown;
        bool enabled;
    };
    // States 1, 2, 3, 5 and 6 show the bar; 0, 4 and 7 hide it; only 7 ("安装完成") disables the
    // button. For example, state 3 expects "继续", a visible bar and an enabled button.
    const std::vector<Look> looks = {
        {0, "下载", false, true}, {1, "暂停", true, true},       {2, "暂停", true, true},
        {3, "继续", true, true},  {4, "安装", false, true},      {5, "等待", true, true},
        {6, "重试", true, true},  {7, "安装完成", false, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.state);
        auto cell = cellIn(look.state);
        platform::Button& button = cell->starOrStopBut();
        EXPECT_EQ(static_cast<int>(cell->downloadState()), look.state);
        EXPECT_EQ(button.titleForState(platform::ControlStateNormal),
                  std::optional<std::string>(look.normalTitle));
        // Whatever the state, the selected title is "失败" and the button stays unselected, so the
        // current title equals the normal one.
        EXPECT_EQ(button.titleForState(platform::ControlStateSelected), std::optional<std::string>("失败"));
        EXPECT_FALSE(button.isSelected());
        EXPECT_EQ(button.currentTitle(), std::optional<std::string>(look.normalTitle));
        EXPECT_EQ(button.isEnabled(), look.enabled);
        EXPECT_EQ(button.titleColorForState(platform::ControlStateNormal),
                  std::optional<Color>(Color::white()));
        EXPECT_EQ(button.backgroundColor(), std::optional<Color>(Color::clear()));
        EXPECT_EQ(cell->downDingprogres().isHidden(), !look.barShown);

        // The texts and colours below are the same for every state, including the status label's
        // fixed "下载中".
        EXPECT_EQ(cell->titleLabelInCell().text(), "Marlevo 1M");
        EXPECT_EQ(cell->titleLabelInCell().textColor(), hex("141414"));
        EXPECT_EQ(cell->downLoadingState().text(), "下载中");
        EXPECT_EQ(cell->downLoadingState().textColor(), hex("74787b"));
        EXPECT_EQ(cell->downDingprogres().progressTintColor(), hex("141414"));
        EXPECT_EQ(cell->downDingprogres().trackTintColor(), hex("74787b"));
        EXPECT_EQ(cell->backgroundColor(), std::optional<Color>(hex("F3F3F3")));
        EXPECT_EQ(cell->pauseOneRequestBut().backgroundColor(), std::optional<Color>(Color::clear()));
    }
    // A row of the finished section: "完成" on a disabled button, no bar.
    auto finished = platform::View::make<DownloadingTaskCell>("NewsDetailTableViewCell");
    // bindFinished takes only the record and an index path, with no row state.
    finished->bindFinished(record_, platform::IndexPath{1, 0});
    EXPECT_EQ(finished->starOrStopBut().titleForState(platform::ControlStateNormal),
              std::optional<std::string>("完成"));
    EXPECT_EQ(finished->starOrStopBut().titleForState(platform::ControlStateSelected),
              std::optional<std::string>("失败"));
    EXPECT_FALSE(finished->starOrStopBut().isSelected());
    EXPECT_FALSE(finished->starOrStopBut().isEnabled());
    EXPECT_TRUE(finished->downDingprogres().isHidden());
    EXPECT_EQ(finished->titleLabelInCell().text(), "Marlevo 1M");
    // The status label keeps "下载中" even on a finished row.
    EXPECT_EQ(finished->downLoadingState().text(), "下载中");
}

// The queue's end notices for the row's record: a filed package turns any row to "安装"; a failed
// transfer offers "重试" only to a row whose transfer was under way.
TEST_F(DownloadingTaskCellTest, TheEndOfItsTransferMovesTheRowByItsState) {
    struct Move {
        int state;
        const char* notice;
        int expectedState;
        const char* expectedTitle;
        bool barShown;
    };
    // A failure takes state 2 or 3 to 6 ("重试") with the bar kept, and leaves state 0 at 0. A
    // success takes 2 or 3 to 4 ("安装") and hides the bar.
    const std::vector<Move> moves = {
        {2, "RemoteFileOperListFailed", 6, "重试", true},  {3, "RemoteFileOperListFailed", 6, "重试", true},
        {0, "RemoteFileOperListFailed", 0, "下载", false}, {2, "RemoteFileOperListSucc", 4, "安装", false},
        {3, "RemoteFileOperListSucc", 4, "安装", false},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(std::to_string(move.state) + " " + move.notice);
        auto cell = cellIn(move.state);
        // Attaches the shared download queue before posting; it is detached again at the end of
        // each case.
        cell->setRemoteFileOper(DownLoadListOperation::downLoadListOperation());
        // The notice's object is the bound record's pointer, and its dictionary maps the record's
        // URL to its name.
        environment_.env().notificationCenter().post(
            move.notice, record_.get(),
            platform::Value::dictionary(
                {{"http://127.0.0.1:1/downloads/marlevo-1m.ipa", platform::Value("Marlevo 1M")}}));
        // Another record's notice moves nothing.
        auto other = rowRecord();
        // The look-alike record has the same name and URL as record_, so only object identity
        // separates it from the bound one.
        environment_.env().notificationCenter().post(
            "RemoteFileOperListFailed", other.get(),
            platform::Value::dictionary(
                {{"http://127.0.0.1:1/downloads/marlevo-1m.ipa", platform::Value("Marlevo 1M")}}));
        EXPECT_EQ(static_cast<int>(cell->downloadState()), move.expectedState);
        EXPECT_EQ(cell->starOrStopBut().titleForState(platform::ControlStateNormal),
                  std::optional<std::string>(move.expectedTitle));
        EXPECT_EQ(cell->downDingprogres().isHidden(), !move.barShown);
        // Clears the queue link set above before the next case builds its cell.
        cell->setRemoteFileOper(nullptr);
    }
}

}  // namespace
}  // namespace marlevo
