// ctest-labels: app faults edges
// Every file the program reads is read only when it is a regular file: a FIFO or a folder
// in its place is that file's read failure, reported at once, and kept under a free name
// so that the next save neither fails on it nor replaces it. A device that never ends is
// not read, and a link loop is told at the read, not taken for a missing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/error_texts.h"
#include "foundation/settei2_file.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "installation.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"
#include "screening/atec_file.h"
#include "screening/state.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"

namespace {

bool IsFifo(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsRegular(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class HostileFiles : public ::testing::Test {
  protected:
    // A read that waits for a writer ends the test with SIGALRM instead of hanging it.
    void SetUp() override { alarm(60); }
    void TearDown() override { alarm(0); }
    std::string MakeFifo(const char* name) {
        const std::string path = folder.File(name);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << name;
        return path;
    }
    static std::string Kept(const char* name) {
        return std::string(kErrPathFileAccess) + "\r\n読めなかった「" + name + "」を「" + name +
               ".bak」として残しました。";
    }
    TempAppFolder folder;
    ScriptedSink sink;
};

TEST_F(HostileFiles, AFifoOrAFolderNamedPfTxtIsKeptAndTheSaveWritesAFile) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        const std::string path = folder.File(kPfFileName);
        if (fifo) {
            MakeFifo(kPfFileName);
        } else {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        sink.Expect(MsgKind::Warn,
                    fifo ? Kept(kPfFileName)
                         : std::string(kErrPathFileAccess) +
                               "\r\n読めなかった「PF.txt」を「PF.txt.bak2」として残しました。");
        LoadPfFile();
        EXPECT_TRUE(sink.AllShown());
        Portfolio().PfLists[0] = {{"7203011", 1, 1, 1, 1, 1}};
        Portfolio().PfCounts[0] = 1;
        ASSERT_TRUE(SavePfFile());
        EXPECT_TRUE(IsRegular(path));
        EXPECT_TRUE(IsFifo(folder.File("PF.txt.bak")));
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
}

TEST_F(HostileFiles, TheSettingsTheStoresAndTheAnalysisFileAreNotWaitedFor) {
    MakeFifo(kSetteiFileName);
    sink.Expect(MsgKind::Warn, Kept(kSetteiFileName));
    sink.Expect(MsgKind::Warn, "設定する必要があります");
    sink.Expect(MsgKind::Info, "初期設定を読み込みました。");
    LogonPair logon;
    LoadSettei(logon);
    EXPECT_TRUE(IsFifo(folder.File("Settei.ini.bak")));
    EXPECT_TRUE(SaveSettei(logon));
    EXPECT_TRUE(IsRegular(folder.File(kSetteiFileName)));

    MakeFifo("memo.ini");
    sink.Expect(MsgKind::Warn, std::string("GetMemo read") + kErrPathFileAccess);
    EXPECT_EQ(GetMemo(), "");
    TextStores().MemoText = "1301011\tnew\r\n";
    // Left in place; what was entered is told as not saved.
    sink.Expect(MsgKind::Warn);
    EXPECT_FALSE(PutMemo());
    EXPECT_TRUE(IsFifo(folder.File("memo.ini")));

    MakeFifo(kATecFileName);
    sink.Expect(MsgKind::Warn, Kept(kATecFileName));
    EXPECT_FALSE(LoadATec());
    EXPECT_TRUE(IsFifo(folder.File("ATec.dat.bak")));

    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(MakeFifo("series.txt"), bytes));
    EXPECT_TRUE(sink.AllShown());
}

// Keeps every box shown, answering OK: the readers differ in what they show after the read.
class KeptBoxes : public MessageSink {
  public:
    KeptBoxes() : previous_(SetMessageSink(this)) {}
    ~KeptBoxes() override { SetMessageSink(previous_); }
    int Show(MsgKind, const std::string& text, const std::string&) override {
        shown += text + "\n";
        return kAnswerOk;
    }
    std::string shown;

  private:
    MessageSink* previous_;
};

// Every reader of a program file, with a FIFO, a device that never ends (a zero device of
// the test's own) and a link loop in its place: each read ends at once and tells the user in
// the file error's words.
TEST(HostileReads, EveryReaderTellsWhatStandsInTheFilesPlaceAtOnce) {
    alarm(60);
    TempAppFolder folder;
    const std::string zeros = folder.File("zeros");
    ASSERT_EQ(mknod(zeros.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    const struct {
        const char* file;
        // Reads it; the words a caller got back, where it gets them rather than a box.
        std::function<std::string()> read;
    } readers[] = {
        {kSetteiFileName,
         [] {
             LogonPair logon;
             LoadSettei(logon);
             return std::string();
         }},
        {kPfFileName,
         [] {
             LoadPfFile();
             return std::string();
         }},
        {kNewsFileName,
         [] {
             LoadNewsFile();
             return std::string();
         }},
        {"memo.ini", [] { return GetMemo(); }},
        {kATecFileName,
         [] {
             LoadATec();
             return std::string();
         }},
        {"settei2.ini",
         [] {
             std::string prefix;
             ReadSettei2(prefix);
             return std::string();
         }},
        {"daily.sqlite3",
         [] {
             std::string error;
             EXPECT_FALSE(RunCatalogSql(CatalogConnectionString(SqlitePrefix(AppPath()), "daily"),
                                        "SELECT 1", {}, nullptr, error));
             DisconnectAllCatalogs();
             return error;
         }},
    };
    const struct {
        const char* what;
        std::function<bool(const std::string&)> make;
        const char* words;
    } things[] = {
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
         kErrPathFileAccess},
        {"a link to a device of zeros",
         [&zeros](const std::string& path) { return symlink(zeros.c_str(), path.c_str()) == 0; },
         kErrPathFileAccess},
        {"a link loop",
         [](const std::string& path) { return symlink(path.c_str(), path.c_str()) == 0; },
         kErrPathNotFound},
    };
    for (const auto& reader : readers) {
        for (const auto& thing : things) {
            SCOPED_TRACE(std::string(reader.file) + ", " + thing.what);
            const std::string path = folder.File(reader.file);
            ASSERT_TRUE(thing.make(path));
            KeptBoxes boxes;
            const std::string told = reader.read() + boxes.shown;
            EXPECT_NE(told.find(thing.words), std::string::npos) << told;
            for (const std::string& name : {path, path + ".bak"}) unlink(name.c_str());
        }
    }
    alarm(0);
}

}  // namespace
