// ctest-labels: textstore
#include "foundation/text_stores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"

namespace {

// Each test gets a fresh TempAppFolder, and the stores read and write their files there, so
// FileBytes shows exactly what a Put left on disk.
class TextStoreTest : public ::testing::Test {
  protected:
    // Fixtures are written as UTF-8 here and stored as CP932, as the user's files are.
    void WriteFile(const std::string& name, const std::string& utf8) {
        std::string error;
        // The fixture is converted to CP932 before the whole file is replaced, so a store reads
        // the same bytes a user's file would hold. For ASCII-only text the bytes are the same in
        // both encodings.
        ASSERT_TRUE(WriteFileAtomically(folder_.File(name), ToCp932(utf8), error));
    }
    std::string FileBytes(const std::string& name) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(folder_.File(name), bytes));
        return bytes;
    }

    TempAppFolder folder_;
};

// Ties one store's file to its reader, its writer and the TextStoreState member that holds its
// text. readTag is the prefix a failed read's warning must start with; writeTag prefixes a failed
// write's warning.
struct Store {
    const char* file;
    std::function<std::string()> get;
    std::function<bool()> put;
    std::string TextStoreState::*text;
    const char* readTag;
    const char* writeTag;
};

const Store kStores[] = {
    {"memo.ini", GetMemo, PutMemo, &TextStoreState::MemoText, "GetMemo read", "PutMemo "},
    {"chuumoku.ini", GetChuumoku, PutChuumoku, &TextStoreState::ChuumokuText, "GetMemo read",
     "PutChuumoku"},
    {"shasen.ini", GetShasen, PutShasen, &TextStoreState::ShasenText, "GetShasen read",
     "PutShasen "},
    {"kanmon.ini", GetKanmon, PutKanmon, &TextStoreState::KanmonText, "GetKanmon read",
     "PutKanmon "},
};

}  // namespace

// On reading, the memo drops empty lines, lines without a tab, and here the keys of three
// characters, wide or narrow. Keys of four and seven characters are kept, and the last line gains
// its CRLF.
TEST_F(TextStoreTest, MemoKeepsIssueLinesAndDoublesLineEnds) {
    WriteFile("memo.ini",
              "1301011\t決算良好\r\n\r\n130\tthree before the tab\r\nno tab at all\r\n"
              "1302\tfour\r\nあああ\tthree wide\r\nああああ\tfour wide\r\n1303011\tlast");
    TextStores().MemoText = GetMemo();
    const std::string kept =
        "1301011\t決算良好\r\n1302\tfour\r\nああああ\tfour wide\r\n1303011\tlast\r\n";
    EXPECT_EQ(TextStores().MemoText, kept);

    // Each kept line is written followed by an extra CRLF, and two more CRLF close the file. For
    // example, "1303011\tlast" becomes the line, then CRLF, CRLF, CRLF, CRLF.
    ASSERT_TRUE(PutMemo());
    EXPECT_EQ(FileBytes("memo.ini"),
              ToCp932("1301011\t決算良好\r\n\r\n1302\tfour\r\n\r\nああああ\tfour wide\r\n\r\n"
                      "1303011\tlast\r\n\r\n\r\n\r\n"));
    // The empty lines the writer adds are dropped again on reading.
    EXPECT_EQ(GetMemo(), kept);
}

TEST_F(TextStoreTest, OtherStoresWriteOneLinePerPart) {
    // "bad" has no tab, so it is dropped on reading and is absent from the rewrite.
    WriteFile("chuumoku.ini", "1301011\t3\r\n1302011\t12\r\nbad\r\n");
    TextStores().ChuumokuText = GetChuumoku();
    EXPECT_EQ(TextStores().ChuumokuText, "1301011\t3\r\n1302011\t12\r\n");
    ASSERT_TRUE(PutChuumoku());
    EXPECT_EQ(FileBytes("chuumoku.ini"), "1301011\t3\r\n1302011\t12\r\n");

    // Lines and barriers keep every line on reading; writing drops the empty ones after
    // the first line, so the text is stable from the second reading on.
    WriteFile("shasen.ini", "\r\nline a\r\n\r\n線 b\r\n");
    // The line store keeps the leading empty line and the inner one as read. The Put drops only
    // the inner one, giving "\r\nline a\r\n線 b\r\n".
    TextStores().ShasenText = GetShasen();
    EXPECT_EQ(TextStores().ShasenText, "\r\nline a\r\n\r\n線 b\r\n");
    ASSERT_TRUE(PutShasen());
    EXPECT_EQ(FileBytes("shasen.ini"), ToCp932("\r\nline a\r\n線 b\r\n"));
    const std::string once = GetShasen();
    TextStores().ShasenText = once;
    ASSERT_TRUE(PutShasen());
    EXPECT_EQ(GetShasen(), once);

    WriteFile("kanmon.ini", "old\r\n");
    // An empty text still replaces the old file, leaving it empty rather than untouched.
    TextStores().KanmonText = "";
    ASSERT_TRUE(PutKanmon());
    EXPECT_EQ(FileBytes("kanmon.ini"), "");
}

// Text whose last line lacks CRLF is written as if it ended with one, plus the memo's padding.
TEST_F(TextStoreTest, LastLineWithoutLineEndIsStillWritten) {
    WriteFile("memo.ini", "old\r\n");
    TextStores().MemoText = "1301011\tmemo";
    ASSERT_TRUE(PutMemo());
    EXPECT_EQ(FileBytes("memo.ini"), "1301011\tmemo\r\n\r\n\r\n\r\n");

    TextStores().ChuumokuText = "1301011\t5";
    ASSERT_TRUE(PutChuumoku());
    EXPECT_EQ(FileBytes("chuumoku.ini"), "1301011\t5\r\n");
}

// Only CRLF splits lines, so a lone CR or LF stays inside its line. In the memo, FindMemo returns
// "onetwo" for the value "one\ntwo": the lone line end is not part of the found value.
TEST_F(TextStoreTest, OnlyCrLfEndsALineSoLoneCrAndLfSurviveTheRewrite) {
    struct Case {
        const Store& store;
        const char* file;
        const char* text;  // as read; reading the rewritten file gives it again
        const char* memo;  // FindMemo of 1301007, for the memo store
    };
    const Case cases[] = {
        {kStores[0], "1301007\tone\ntwo\r\n", "1301007\tone\ntwo\r\n", "onetwo"},
        {kStores[0], "1301007\tone\rtwo\r\n1302007\tb", "1301007\tone\rtwo\r\n1302007\tb\r\n",
         "onetwo"},
        {kStores[1], "1301011\t3\n1302011\t4\r\n", "1301011\t3\n1302011\t4\r\n", ""},
        {kStores[2], "a\rb\r\nc\nd", "a\rb\r\nc\nd\r\n", ""},
        {kStores[3], "\n\r\n\r", "\n\r\n\r\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store.file) + " " + c.file);
        WriteFile(c.store.file, c.file);
        TextStores().*c.store.text = c.store.get();
        EXPECT_EQ(TextStores().*c.store.text, c.text);
        if (c.store.text == &TextStoreState::MemoText) EXPECT_EQ(FindMemo("1301007"), c.memo);
        ASSERT_TRUE(c.store.put());
        // Reading the rewritten file must give the text read before it, so a second rewrite
        // changes nothing.
        EXPECT_EQ(c.store.get(), c.text);
    }
    // StoreLines splits at CRLF only and keeps an unterminated tail such as "c\r" as its own line.
    // Empty input yields no lines at all, not one empty line.
    EXPECT_EQ(StoreLines("a\nb\r\n\r\nc\r"), (std::vector<std::string_view>{"a\nb", "", "c\r"}));
    EXPECT_TRUE(StoreLines("").empty());
}

// Reading a missing store gives "" and creates the file with no bytes in it.
TEST_F(TextStoreTest, MissingFilesAreCreatedEmpty) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(s.get(), "");
        EXPECT_TRUE(FileExists(folder_.File(s.file)));
        EXPECT_EQ(FileBytes(s.file), "");
    }
}

// 0x81 starts a two-byte CP932 character, and 0x20 cannot follow it, so the whole read fails. The
// text stays empty, and the Put refuses with a warning instead of overwriting the user's bytes.
TEST_F(TextStoreTest, FailedLoadLeavesTheFileAlone) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        // 0x81 0x20 is a lead byte without its trail byte: not CP932.
        const std::string broken = std::string("1301011\tok\r\n\x81\x20\r\n");
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(folder_.File(s.file), broken, error));
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn);
        TextStores().*s.text = s.get();
        // Exactly one message, and it must start with this store's read tag.
        ASSERT_EQ(sink.Shown().size(), 1u);
        EXPECT_EQ(sink.Shown()[0].second.rfind(s.readTag, 0), 0u) << sink.Shown()[0].second;
        EXPECT_EQ(TextStores().*s.text, "");

        // The user's file must survive shut-down; what was entered meanwhile is reported
        // as not saved.
        TextStores().*s.text = "1302011\tnew\r\n";
        sink.Expect(MsgKind::Warn);
        EXPECT_FALSE(s.put());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(FileBytes(s.file), broken);
    }

    // An unreadable file (here a folder in its place) is a failed load as well.
    TextStores() = TextStoreState{};
    ASSERT_EQ(unlink(folder_.File("memo.ini").c_str()), 0);
    ASSERT_EQ(mkdir(folder_.File("memo.ini").c_str(), 0700), 0);
    ScriptedSink sink;
    // The read warning is the tag followed by the error text, with no path. A write warning adds
    // the path in 「」.
    sink.Expect(MsgKind::Warn, "GetMemo readパス名が無効です。");
    EXPECT_EQ(GetMemo(), "");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_TRUE(TextStores().MemoUnread);
}

TEST_F(TextStoreTest, WriteFailureWarnsWithTheWritersTag) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        // A folder where the file should be: it is the user's, and the write names it.
        ASSERT_EQ(mkdir(folder_.File(s.file).c_str(), 0700), 0);
        TextStores().*s.text = "1301011\t1\r\n";
        ScriptedSink sink;
        // The write warning is the writer's tag, the error text, then the full path in 「」.
        sink.Expect(MsgKind::Warn,
                    std::string(s.writeTag) + "パス名が無効です。「" + folder_.File(s.file) + "」");
        EXPECT_FALSE(s.put());
        EXPECT_TRUE(sink.AllShown());
    }
}

TEST_F(TextStoreTest, FindMatchesOnlyLinesOfTheIssue) {
    // Only the key before the first tab is matched, and it must match whole. A key that appears
    // inside a value, or the prefix "130", finds nothing.
    TextStores().MemoText =
        "1301011\tsee 1302011\tfor the parent\r\n1302011\t親会社 1302011\r\n1303011\t\r\n";
    const std::pair<const char*, const char*> cases[] = {
        {"1302011", "親会社 1302011"},  // not the first line that mentions it
        {"1301011", "see 1302011for the parent"},
        {"1303011", ""},
        {"9999011", ""},
        {"130", ""},
    };
    // A second tab inside a value is removed from the result, which gives "see 1302011for the
    // parent". An empty value and a missing key both give "".
    for (auto [id, value] : cases) EXPECT_EQ(FindMemo(id), value) << id;

    // The watch store is searched by its key in the same way.
    TextStores().ChuumokuText = "1301011\t3\r\n1302011\t12\r\n";
    EXPECT_EQ(FindChuumoku("1302011"), "12");
    EXPECT_EQ(FindChuumoku("1304011"), "");
}
