// ctest-labels: manualanalysis dialogs edges
// The screening writes on a full disk: under the SQLite catalogs the analysis run stops at its
// first failed write with the engine's one message and the program's own, and stores nothing
// of the run; a settings window whose file could not be written stays open.
#include "support/full_disk.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <functional>

#include "analysis_run_fixture.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/issue_list.h"
#include "foundation/selection.h"
#include "platform/file_errors.h"
#include "platform/flex_grid.h"
#include "screening/compound_search_window.h"
#include "screening/kagi_judge_window.h"
#include "screening/manual_analysis.h"
#include "screening/user_settings_window.h"
#include "support/modal.h"
#include "support/temp_folder.h"
#include "support/transaction_probe.h"
#include "ui/progress_window.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"

namespace {

class FullDiskRun : public AnalysisRunFixture {
  protected:
    void SetUp() override { ArrangeMarket(); }
    // What a run changes: each issue's flags and whether it has a row.
    std::vector<std::string> StoredRun() {
        std::vector<std::string> rows;
        RecordsetPtr rs = Daily(
            "SELECT 銘柄ID, 斜線D, 関門D, 斜線M, 関門M, 上昇率 IS NULL FROM TBL銘柄属性 "
            "ORDER BY 銘柄ID");
        for (int r = 0; r < rs->RecordCount(); ++r) {
            std::string row;
            for (const FieldValue& value : rs->Row(r)) row += FieldText(value) + " ";
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(FullDiskRun, TheRunStopsAtItsFirstFailedWriteAndStoresNothing) {
    const struct {
        const char* name;
        int threads;
        bool indicators;
        int fullAfter;  // issues done before the disk fills
        // SQLite writes pages out as it goes, not at the commit only. One thread: workers
        // reading the file would hold out the writer's lock.
        bool smallCache;
    } cases[] = {
        {"full from the start, one thread", 1, true, 0, false},
        {"full from the start, workers", 4, true, 0, false},
        {"full at the fifth issue, one thread", 1, true, 4, false},
        {"full at the fifth issue, workers", 4, true, 4, false},
        {"full at the fifth issue, no indicators", 4, false, 4, false},
        {"full at the fifth issue, pages written as they go", 1, true, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeMarket();
        ASSERT_FALSE(HasFatalFailure());
        AllOptions(c.indicators ? 1 : 0);
        Daily("UPDATE TBL銘柄属性 SET 斜線D = 1, 関門D = 1, 斜線M = 1, 関門M = 1");
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(AppPath() + kATecFileName, "earlier", error));
        FullDisk disk;
        if (c.smallCache) Daily("PRAGMA cache_size = 2");
        const std::vector<std::string> before = StoredRun();
        std::string sql;
        ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
        const QObject user;
        if (c.fullAfter == 0) disk.Fill();
        QObject::connect(ProgressWindow().Bar(), &QProgressBar::valueChanged, &user,
                         [&disk, &c](int done) {
                             if (done == c.fullAfter) disk.Fill();
                         });
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrDiskFull).Expect(MsgKind::Warn, kUpdateFailedMessage);
        EXPECT_FALSE(RunAnalysisLoop(sql, c.threads));
        disk.Free();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
        EXPECT_EQ(StoredRun(), before);
        // A run that fails at its first write has no records of its own.
        if (c.fullAfter == 0) {
            EXPECT_EQ(ATecBytes(), "earlier");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FullDiskRun, testing::Values(TestEngine::Sqlite));

// OK in a settings window when the settings file cannot be written: the file's error, the
// window open with the user's choice in it and the file as it was; OK again once there is room
// saves and closes.
TEST(FullDiskSettings, AWindowWhoseSaveFailedStaysOpen) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        const char* choice;  // an option button the user turns on
    } windows[] = {
        {"鈎足判定ｵﾌﾟｼｮﾝ",
         [] {
             auto window = std::make_unique<FRM_鈎判設定>();
             window->Load();
             return window;
         },
         "OPT_Not長線"},
        {"ﾕｰｻﾞｰ設定",
         [] {
             auto window = std::make_unique<FRM_ユーザ設定>();
             window->Load();
             return window;
         },
         "OPT_指定"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        TempAppFolder folder;
        ScriptedSink sink;
        Settei().FixedToday =
            std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
        LogonPair logon;
        LoadSettei(logon);
        const std::unique_ptr<QDialog> window = w.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto* choice = window->findChild<QRadioButton*>(QString::fromUtf8(w.choice));
        ASSERT_NE(choice, nullptr);
        choice->setChecked(true);
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("CMD_OK"));
        sink.Expect(MsgKind::Warn, kErrDiskFull);
        InjectAtomicWriteFault(0, ENOSPC);
        ok->click();
        ClearAtomicWriteFault();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(choice->isChecked());
        EXPECT_FALSE(FileExists(AppPath() + kSetteiFileName));

        ok->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(FileExists(AppPath() + kSetteiFileName));
    }
}

// OK in the compound search when its conditions could not be kept in the settings file: the
// file's error, the window open with the conditions in it and the list as it was; OK again
// once there is room keeps them, lists the issues they find and closes.
TEST(FullDiskSettings, ACompoundSearchWhoseSaveFailedStaysOpen) {
    MarketFixture market;
    KABUTO_REQUIRE_MARKET(market);
    Settei().FixedToday = std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
    LogonPair logon;
    LoadSettei(logon);
    ASSERT_TRUE(GetSijou());
    InstallScreeningCommands();
    ShowSelectionList();
    FlexGrid& list = SelectionWindow().Grid();
    ASSERT_TRUE(ShowIssueList(list, kListAll));
    const int listed = list.Rows();
    ScriptedSink sink;
    bool stayed = false;
    AnswerNextModalNamed(QString::fromUtf8("FRM_複合検索"), [&](QWidget* modal) {
        auto* check = modal->findChild<QCheckBox*>(QStringLiteral("CHK_UpMin"));
        auto* box = modal->findChild<QLineEdit*>(QStringLiteral("TXT_UpMin"));
        auto* ok = modal->findChild<QPushButton*>(QStringLiteral("CMD_OK"));
        check->click();
        box->setText(QStringLiteral("999"));
        sink.Expect(MsgKind::Warn, kErrDiskFull);
        InjectAtomicWriteFault(0, ENOSPC);
        ok->click();
        ClearAtomicWriteFault();
        stayed = modal->isVisible();
        EXPECT_EQ(list.Rows(), listed) << "no search ran";
        EXPECT_FALSE(FileExists(AppPath() + kSetteiFileName));
        if (stayed) ok->click();
        if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    SelectionWindow().MenuItem("MNU_複数条件")->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(list.Rows(), 1) << "nothing rises 999%";
    LogonPair reread;
    LoadSettei(reread);
    EXPECT_EQ(Settei().Record.SearchSettei.UpMin.Check, 1);
    DestroyMainFrame();
}

}  // namespace
