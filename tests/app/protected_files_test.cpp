// ctest-labels: app edges
// Every file the program writes, made read-only by the user or reached through a link to a
// read-only file: the write is refused, told once in the file error's words naming the file
// where the writer tells its failures, and the file keeps its bytes and its bits; what was to
// be written stays in memory, and no temporary file is left. A FIFO, a socket or a link to a
// device in a file's place is refused the same way, in the invalid path's words, and left as
// it is. Written by root in a user's folder, every file is the user's, a new one with 0666
// less the umask. A print never writes over an earlier file, so a read-only one is simply
// left as it is.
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
#include "foundation/database.h"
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
#include "support/acting_user.h"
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
    // Has the file written, and checks what stays in memory: the write is refused in the words
    // given, told once, or goes through without a word when they are empty.
    std::function<void(const std::string& refusal)> write;
    // After the case: windows closed.
    std::function<void()> close = [] {};
    bool ownerOnly = false;   // the file holds credentials
    bool readsFirst = false;  // the writer reads the file before it writes it
};

// The words of a refusal of the program's file name.
std::string Refusal(const char* words, const std::string& name) {
    return std::string(words) + "「" + AppPath() + name + "」";
}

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
    // OK in the settings window: the file's error once, the window open with the choice on;
    // or, without a refusal, the window closed.
    void OkInSettingsWindow(QDialog& window, const char* choice, const std::string& refusal) {
        if (!refusal.empty()) sink.Expect(MsgKind::Warn, refusal);
        window.findChild<QPushButton*>(QStringLiteral("CMD_OK"))->click();
        EXPECT_EQ(window.isVisible(), !refusal.empty());
        EXPECT_TRUE(window.findChild<QRadioButton*>(QString::fromUtf8(choice))->isChecked());
    }
    // A refusal, expected as a message box when there is one.
    void ExpectRefusal(const std::string& refusal) {
        if (!refusal.empty()) sink.Expect(MsgKind::Warn, refusal);
    }
    // Every file the program writes, each with the data it writes and the windows it is
    // written from.
    std::vector<Writer> Writers();

    std::unique_ptr<QDialog> window;
    std::unique_ptr<FRM_Logon> logon;
    std::vector<ATecRecord> records;
    std::string sql;
    const std::vector<ATecRecord> earlierRecords = {{"1301011", -1, 0, 0, 2, 3}};
};

std::vector<Writer> ProtectedFilesTest::Writers() {
    const PfEntry entry{"7203011", 1, 450, 0, 0, 20240105};
    const std::string news = "1301 東プ 銘柄1301 の新しいニュース\r\n";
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
                           [file, store](const std::string& refusal) {
                               const std::vector<UnkeptStore> unkept = WriteStoresBack();
                               EXPECT_EQ(unkept.size(), refusal.empty() ? 0u : 1u);
                               for (const UnkeptStore& store : unkept) {
                                   EXPECT_NE(store.What.find(file), std::string::npos);
                                   EXPECT_EQ(store.Why, refusal);
                               }
                               EXPECT_EQ(TextStores().*store.text, store.value);
                           }});
    }
    const std::vector<Writer> others = {
        {"Settei.ini, at OK in ﾕｰｻﾞｰ設定", kSetteiFileName,
         [&] { OpenSettingsWindow<FRM_ユーザ設定>(window, "OPT_指定"); },
         [&](const std::string& refusal) { OkInSettingsWindow(*window, "OPT_指定", refusal); },
         [&] { window.reset(); }, true},
        {"Settei.ini, at OK in 鈎足判定ｵﾌﾟｼｮﾝ", kSetteiFileName,
         [&] { OpenSettingsWindow<FRM_鈎判設定>(window, "OPT_Not長線"); },
         [&](const std::string& refusal) { OkInSettingsWindow(*window, "OPT_Not長線", refusal); },
         [&] { window.reset(); }, true},
        {"Settei.ini, at OK in the sign-in window with 保存 on", kSetteiFileName,
         [&] {
             Signin().LogonInfo = {"saved", "savedpw"};
             logon = std::make_unique<FRM_Logon>();
             logon->show();
             logon->findChild<QLineEdit*>("TXT_UID")->setText(QStringLiteral("typed"));
             logon->findChild<QLineEdit*>("TXT_UPW")->setText(QStringLiteral("typedpw"));
         },
         [&](const std::string& refusal) {
             ExpectRefusal(refusal);
             logon->findChild<QPushButton*>("CMD_OK")->click();
             EXPECT_EQ(logon->isVisible(), !refusal.empty());
             EXPECT_EQ(Signin().LogonInfo.UserId, refusal.empty() ? "typed" : "saved")
                 << "no pair kept that was not saved";
         },
         [&] { logon.reset(); }, true},
        {"PF.txt", kPfFileName,
         [entry] {
             Portfolio().PfLists[0] = {entry};
             Portfolio().PfCounts[0] = 1;
         },
         [this, entry](const std::string& refusal) {
             ExpectRefusal(refusal);
             EXPECT_EQ(SavePfFile(), refusal.empty());
             EXPECT_EQ(Portfolio().PfCounts[0], 1);
             for (const PfEntry& kept : Portfolio().PfLists[0]) EXPECT_EQ(kept.Code, entry.Code);
         }},
        {"News.txt", kNewsFileName,
         [news] {
             News().LatestDataDate = 20240105;
             News().NewsText = news;
         },
         [this, news](const std::string& refusal) {
             ExpectRefusal(refusal);
             EXPECT_EQ(SaveNewsFile(), refusal.empty());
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
         [&](const std::string& refusal) {
             ExpectRefusal(refusal);
             EXPECT_EQ(RunAnalysisLoop(sql, 1), refusal.empty());
             if (!refusal.empty())
                 EXPECT_EQ(ATec().ATecTable, earlierRecords)
                     << "the earlier records stay for the search";
         },
         [] {}, false, true},
        {"ATec.dat, saved whole", kATecFileName,
         [&] {
             records = {{"1302011", 0, -1, 0, 4, 5}};
         },
         [&](const std::string& refusal) {
             ExpectRefusal(refusal);
             EXPECT_EQ(SaveATec(records), refusal.empty());
         }},
        {"a member of a mail-data archive", "S20240105.txt", [] {},
         [archive](const std::string& refusal) {
             EXPECT_EQ(UnzipArchive(archive, AppPath(), "S20240105.txt") >= 0, refusal.empty());
         }},
        {"settei2.ini, by the installation tool", std::string("install/") + kSettei2FileName, [] {},
         [this](const std::string& refusal) {
             std::string error;
             EXPECT_EQ(WriteSettei2(Path("install/"), market.Prefix(), error), refusal.empty());
             EXPECT_EQ(error, refusal);
         },
         [] {}, true},
    };
    writers.insert(writers.end(), others.begin(), others.end());
    return writers;
}

TEST_F(ProtectedFilesTest, NoFileTheUserProtectedIsReplaced) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(kElsewhere))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("install"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(std::string(kElsewhere) + "install"))));
    for (const Writer& w : Writers()) {
        for (const Protection& p : kProtections) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.what);
            Remove(w.file);
            w.arrange();
            ASSERT_FALSE(HasFatalFailure());
            Protect(w.file, p);
            ASSERT_FALSE(HasFatalFailure());
            w.write(Refusal(kErrPermissionDenied, w.file));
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

// A FIFO, a socket or a device in a file's place, or a link to one, is the user's: every
// writer refuses it in the invalid path's words, naming the file, told once, and leaves it
// as it is. (A writer that reads the file first meets it at the read, which the tests of
// hostile files cover.)
TEST_F(ProtectedFilesTest, AnythingButAFileInAFilesPlaceIsLeftAsItIs) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("install"))));
    // A device node of the test's own, of the kind of /dev/null.
    const std::string device = Path("null-device");
    ASSERT_TRUE(MakeDevice(device));
    const struct {
        const char* what;
        std::function<bool(const std::string&)> make;
        mode_t type;
    } things[] = {
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
         S_IFIFO},
        {"a socket", MakeSocket, S_IFSOCK},
        {"a link to a device",
         [device](const std::string& path) { return symlink(device.c_str(), path.c_str()) == 0; },
         S_IFCHR},
    };
    for (const Writer& w : Writers()) {
        if (w.readsFirst) continue;
        for (const auto& thing : things) {
            SCOPED_TRACE(std::string(w.name) + ", " + thing.what);
            const std::string path = Path(w.file);
            unlink(path.c_str());
            w.arrange();
            ASSERT_FALSE(HasFatalFailure());
            if (!thing.make(path)) {
                std::printf("skipped: %s (cannot be made here)\n", thing.what);
                w.close();
                continue;
            }
            w.write(Refusal(kErrPathFileAccess, w.file));
            EXPECT_TRUE(sink.AllShown());
            struct stat st {};
            EXPECT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, thing.type) << "what stands there is left as it is";
            EXPECT_EQ(RemoveStaleTemporaryFiles(AppPath()), 0) << "no temporary file stays";
            w.close();
            unlink(path.c_str());
        }
    }
    struct stat st {};
    EXPECT_EQ(stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still one";
}

// Root writing the program's files in a user's folder (a program started with sudo): a new
// file is the folder's user's, with 0666 less the umask (0600 less it for credentials); a
// file replaced keeps its owner and bits, and the user's own next write goes through.
TEST_F(ProtectedFilesTest, RootsWritesLeaveEveryFileTheUsers) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("install"))));
    // The user's installation: the folder and its catalogs are the user's.
    ASSERT_TRUE(GiveToOtherUser(AppPath()));
    ASSERT_TRUE(GiveToOtherUser(Path("install")));
    for (const char* catalog : {kDailyCatalog, kWeeklyCatalog, kMonthlyCatalog})
        ASSERT_TRUE(GiveToOtherUser(SqliteCatalogFile(market.Prefix(), PriceCatalogName(catalog))));
    ASSERT_TRUE(GiveToOtherUser(SqliteCatalogFile(market.Prefix(), kUserCatalog)));
    const std::vector<Writer> writers = Writers();
    const mode_t umaskBefore = umask(077);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string path = Path(w.file);
        unlink(path.c_str());
        w.arrange();
        ASSERT_FALSE(HasFatalFailure());
        w.write("");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(OwnerOf(path), OtherUser()) << "a new file";
        EXPECT_EQ(ModeOf(path), 0600u) << "a new file under umask 077";
        w.close();
        // The user's own file, with bits of the user's choosing.
        ASSERT_EQ(chmod(path.c_str(), w.ownerOnly ? 0600 : 0640), 0);
        w.arrange();
        ASSERT_FALSE(HasFatalFailure());
        w.write("");
        EXPECT_EQ(OwnerOf(path), OtherUser()) << "a file replaced by root";
        EXPECT_EQ(ModeOf(path), w.ownerOnly ? 0600u : 0640u);
        w.close();
        w.arrange();
        ASSERT_FALSE(HasFatalFailure());
        {
            const ActingUser user;
            w.write("");
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(OwnerOf(path), OtherUser()) << "the user's next write";
        w.close();
        unlink(path.c_str());
    }
    umask(umaskBefore);
}

// A settings file that cannot be read is given up for the defaults; one the user made
// read-only is given up too, but kept as it is, and the user is told why it stays.
TEST_F(ProtectedFilesTest, ASettingsFileThatCannotBeReadIsKeptWhenTheUserProtectedIt) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(kElsewhere))));
    for (const Protection& p : kProtections) {
        SCOPED_TRACE(p.what);
        Protect(kSetteiFileName, p);
        sink.Expect(MsgKind::Warn, Refusal(kErrPermissionDenied, kSetteiFileName))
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
