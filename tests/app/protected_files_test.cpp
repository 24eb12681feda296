// ctest-labels: app edges
// Every file the program writes, made read-only by the user or reached through a link to a
// read-only file: the write is refused, told once in the file error's words where the writer
// tells its failures, and the file keeps its bytes and its bits; what was to be written stays
// in memory, and no temporary file is left. A print never writes over an earlier file, so a
// read-only one is simply left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/archive_extraction.h"
#include "foundation/settei2_file.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "installation.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/state.h"
#include "printing/list_print_fixture.h"
#include "screening/analysis_run_fixture.h"
#include "screening/atec_file.h"
#include "screening/kagi_judge_window.h"
#include "screening/manual_analysis.h"
#include "screening/state.h"
#include "screening/user_settings_window.h"
#include "support/file_facts.h"
#include "support/zip_fixture.h"
#include "views/logon_window.h"

namespace {

constexpr const char* kBefore = "the user's own bytes\r\n";
constexpr const char* kElsewhere = "elsewhere/";

// One way the user protects a file.
struct Protection {
    const char* what;
    unsigned mode;
    bool link;  // the program's name is a link to the file, which lies in another folder
};
constexpr Protection kProtections[] = {
    {"read-only", 0444, false},
    {"read-only to all but its owner, who may only read it", 0400, false},
    {"a link to a read-only file", 0444, true},
};

// A file the program writes, and how the user comes to have it written.
struct Writer {
    const char* name;
    std::string file;  // in the program's folder
    // Before the file is there: the data to be written, the windows open.
    std::function<void()> arrange;
    // Expects the refusal's messages, has the file written, and checks what stays in memory.
    std::function<void()> write;
    // After the case: windows closed.
    std::function<void()> close = [] {};
};

class ProtectedFilesTest : public ListPrintFixture {
  protected:
    std::string Path(const std::string& name) const { return AppPath() + name; }
    // The file the user protected, with kBefore in it, under the program's name for it.
    void Protect(const std::string& name, const Protection& p) {
        const std::string path = Path(name);
        const std::string file = p.link ? Path(kElsewhere + name) : path;
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(file, kBefore, error)) << error;
        if (p.link) {
            ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0);
        }
        ASSERT_EQ(chmod(file.c_str(), p.mode), 0);
    }
    void Remove(const std::string& name) {
        for (const std::string& path : {Path(name), Path(kElsewhere + name)}) {
            chmod(path.c_str(), 0644);
            unlink(path.c_str());
        }
    }
    // A settings window opened over the settings in memory, the option button choice on.
    template <typename Window>
    void OpenSettingsWindow(std::unique_ptr<QDialog>& window, const char* choice) {
        LogonPair logon;
        LoadSettei(logon);
        auto opened = std::make_unique<Window>();
        opened->Load();
        window = std::move(opened);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->findChild<QRadioButton*>(QString::fromUtf8(choice))->setChecked(true);
    }
    // OK in the settings window: the file's error once, the window open with the choice on.
    void OkInSettingsWindow(QDialog& window, const char* choice) {
        sink.Expect(MsgKind::Warn, kErrPermissionDenied);
        window.findChild<QPushButton*>(QStringLiteral("CMD_OK"))->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.findChild<QRadioButton*>(QString::fromUtf8(choice))->isChecked());
    }
};

TEST_F(ProtectedFilesTest, NoFileTheUserProtectedIsReplaced) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(kElsewhere))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("install"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(std::string(kElsewhere) + "install"))));
    std::unique_ptr<QDialog> window;
    std::unique_ptr<FRM_Logon> logon;
    const PfEntry entry{"7203011", 1, 450, 0, 0, 20240105};
    const std::string news = "1301 一部 銘柄1301 の新しいニュース\r\n";
    std::string sql;
    std::vector<ATecRecord> records;
    const std::vector<ATecRecord> earlierRecords = {{"1301011", -1, 0, 0, 2, 3}};
    const std::string archive = Path("S20240105.zip");
    MakeZip(archive, {{"S20240105.txt", "the day's S member\r\n"}});

    // The four text stores, written back at the end: the shut-down tells each store it could
    // not keep once, in its one message of what it could not keep.
    const struct {
        const char* file;
        std::string TextStoreState::*text;
        const char* value;
    } stores[] = {
        {"memo.ini", &TextStoreState::MemoText, "1301011\tこの回のメモ\r\n"},
        {"chuumoku.ini", &TextStoreState::ChuumokuText, "1301011\t5\r\n"},
        {"kanmon.ini", &TextStoreState::KanmonText, "1301011 1\r\n"},
        {"shasen.ini", &TextStoreState::ShasenText, "1301011 1\r\n"},
    };
    std::vector<Writer> writers;
    for (const auto& store : stores) {
        const std::string file = store.file;
        writers.push_back({store.file, file, [store] { TextStores().*store.text = store.value; },
                           [file, store] {
                               const std::vector<UnkeptStore> unkept = WriteStoresBack();
                               EXPECT_EQ(unkept.size(), 1u);
                               for (const UnkeptStore& store : unkept) {
                                   EXPECT_NE(store.What.find(file), std::string::npos);
                                   EXPECT_EQ(store.Why, kErrPermissionDenied);
                               }
                               EXPECT_EQ(TextStores().*store.text, store.value);
                           }});
    }
    const std::vector<Writer> others = {
        {"Settei.ini, at OK in ﾕｰｻﾞｰ設定", kSetteiFileName,
         [&] { OpenSettingsWindow<FRM_ユーザ設定>(window, "OPT_指定"); },
         [&] { OkInSettingsWindow(*window, "OPT_指定"); }, [&] { window.reset(); }},
        {"Settei.ini, at OK in 鈎足判定ｵﾌﾟｼｮﾝ", kSetteiFileName,
         [&] { OpenSettingsWindow<FRM_鈎判設定>(window, "OPT_Not長線"); },
         [&] { OkInSettingsWindow(*window, "OPT_Not長線"); }, [&] { window.reset(); }},
        {"Settei.ini, at OK in the sign-in window with 保存 on", kSetteiFileName,
         [&] {
             Signin().LogonInfo = {"saved", "savedpw"};
             logon = std::make_unique<FRM_Logon>();
             logon->show();
             logon->findChild<QLineEdit*>("TXT_UID")->setText(QStringLiteral("typed"));
             logon->findChild<QLineEdit*>("TXT_UPW")->setText(QStringLiteral("typedpw"));
         },
         [&] {
             sink.Expect(MsgKind::Warn, kErrPermissionDenied);
             logon->findChild<QPushButton*>("CMD_OK")->click();
             EXPECT_TRUE(logon->isVisible());
             EXPECT_EQ(Signin().LogonInfo.UserId, "saved") << "no pair kept that was not saved";
         },
         [&] { logon.reset(); }},
        {"PF.txt", kPfFileName,
         [&] {
             Portfolio().PfLists[0] = {entry};
             Portfolio().PfCounts[0] = 1;
         },
         [&] {
             sink.Expect(MsgKind::Warn, kErrPermissionDenied);
             EXPECT_FALSE(SavePfFile());
             EXPECT_EQ(Portfolio().PfCounts[0], 1);
             for (const PfEntry& kept : Portfolio().PfLists[0]) EXPECT_EQ(kept.Code, entry.Code);
         }},
        {"News.txt", kNewsFileName,
         [&] {
             News().LatestDataDate = 20240105;
             News().NewsText = news;
         },
         [&] {
             sink.Expect(MsgKind::Warn, kErrPermissionDenied);
             EXPECT_FALSE(SaveNewsFile());
             EXPECT_EQ(News().NewsText, news);
         }},
        {"ATec.dat, at the end of an analysis run", kATecFileName,
         [&] {
             ArrangeAnalysisRun(market);
             Settei().Record.UserSettei.CHK_MAx = 1;
             ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
             ATec() = ATecState{};
             ATec().ATecTable = earlierRecords;
         },
         [&] {
             sink.Expect(MsgKind::Warn, kErrPermissionDenied);
             EXPECT_FALSE(RunAnalysisLoop(sql, 1));
             EXPECT_EQ(ATec().ATecTable, earlierRecords)
                 << "the earlier records stay for the search";
         }},
        {"ATec.dat, saved whole", kATecFileName,
         [&] {
             records = {{"1302011", 0, -1, 0, 4, 5}};
         },
         [&] {
             sink.Expect(MsgKind::Warn, kErrPermissionDenied);
             EXPECT_FALSE(SaveATec(records));
         }},
        {"a member of a mail-data archive", "S20240105.txt", [] {},
         [&] { EXPECT_LT(UnzipArchive(archive, AppPath(), "S20240105.txt"), 0); }},
        {"settei2.ini, by the installation tool", std::string("install/") + kSettei2FileName, [] {},
         [&] {
             std::string error;
             EXPECT_FALSE(WriteSettei2(Path("install/"), market.Prefix(), error));
             EXPECT_EQ(error, kErrPermissionDenied);
         }},
    };
    writers.insert(writers.end(), others.begin(), others.end());

    for (const Writer& w : writers) {
        for (const Protection& p : kProtections) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.what);
            Remove(w.file);
            w.arrange();
            ASSERT_FALSE(HasFatalFailure());
            Protect(w.file, p);
            ASSERT_FALSE(HasFatalFailure());
            w.write();
            EXPECT_TRUE(sink.AllShown());
            const std::string file = p.link ? Path(kElsewhere + w.file) : Path(w.file);
            EXPECT_EQ(BytesOf(file), kBefore);
            EXPECT_EQ(ModeOf(file), p.mode);
            EXPECT_EQ(IsLink(Path(w.file)), p.link);
            EXPECT_EQ(RemoveStaleTemporaryFiles(AppPath()), 0) << "no temporary file stays";
            w.close();
            Remove(w.file);
        }
    }
}

// A settings file that cannot be read is given up for the defaults; one the user made
// read-only is given up too, but kept as it is, and the user is told why it stays.
TEST_F(ProtectedFilesTest, ASettingsFileThatCannotBeReadIsKeptWhenTheUserProtectedIt) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(kElsewhere))));
    for (const Protection& p : kProtections) {
        SCOPED_TRACE(p.what);
        Protect(kSetteiFileName, p);
        sink.Expect(MsgKind::Warn, kErrPermissionDenied)
            .Expect(MsgKind::Warn, "設定する必要があります")
            .Expect(MsgKind::Info, "初期設定を読み込みました。");
        LogonPair logon{"kept", "kept"};
        LoadSettei(logon);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(logon.UserId, "");
        EXPECT_EQ(Settei().Record.DefaultDisplayCount[0], 50) << "the defaults are loaded";
        const std::string file =
            p.link ? Path(std::string(kElsewhere) + kSetteiFileName) : Path(kSetteiFileName);
        EXPECT_EQ(BytesOf(file), kBefore);
        EXPECT_EQ(ModeOf(file), p.mode);
        EXPECT_EQ(IsLink(Path(kSetteiFileName)), p.link);
        Remove(kSetteiFileName);
    }
}

// The print's file is always a new one: an earlier print the user made read-only is left as it
// is, and the print goes to the next number.
TEST_F(ProtectedFilesTest, APrintLeavesAnEarlierReadOnlyPrintAsItIs) {
    for (const Protection& p : kProtections) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(kElsewhere))));
        Protect("print.pdf", p);
        SelectRows(1, 1);
        sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk);
        Press(19);
        EXPECT_TRUE(sink.AllShown());
        const std::string file =
            p.link ? Path(std::string(kElsewhere) + "print.pdf") : Path("print.pdf");
        EXPECT_EQ(BytesOf(file), kBefore);
        EXPECT_EQ(ModeOf(file), p.mode);
        EXPECT_TRUE(FileExists(Path("print-2.pdf")));
        Remove("print.pdf");
        unlink(Path("print-2.pdf").c_str());
    }
}

}  // namespace
