// ctest-labels: textstore edges
// The text stores at their edges: bytes that the code page reads as characters although
// iconv does not, a store that could not be read while the user enters something, and a
// store file the user made read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "platform/atomic_file.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"

namespace {

struct Store {
    const char* file;
    std::function<std::string()> get;
    std::function<bool()> put;
    std::string TextStoreState::*text;
    const char* writeTag;
};

const Store kStores[] = {
    {"memo.ini", GetMemo, PutMemo, &TextStoreState::MemoText, "PutMemo "},
    {"chuumoku.ini", GetChuumoku, PutChuumoku, &TextStoreState::ChuumokuText, "PutChuumoku"},
    {"shasen.ini", GetShasen, PutShasen, &TextStoreState::ShasenText, "PutShasen "},
    {"kanmon.ini", GetKanmon, PutKanmon, &TextStoreState::KanmonText, "PutKanmon "},
};

class TextStoreEdgesTest : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(folder_.File(name), bytes, error)) << error;
    }
    std::string Bytes(const std::string& name) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(folder_.File(name), bytes));
        return bytes;
    }
    unsigned ModeOf(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(stat(folder_.File(name).c_str(), &st), 0);
        return st.st_mode & 0777;
    }

    TempAppFolder folder_;
};

}  // namespace

TEST_F(TextStoreEdgesTest, SingleBytesOfTheCodePageAreReadAndWrittenBackUnchanged) {
    // Each file as its writer writes it, so that the rewrite must give the same bytes.
    const std::pair<char, const char*> bytes[] = {{'\x80', "\u0080"},
                                                  {'\xA0', "\uF8F0"},
                                                  {'\xFD', "\uF8F1"},
                                                  {'\xFE', "\uF8F2"},
                                                  {'\xFF', "\uF8F3"}};
    for (const auto& [byte, character] : bytes) {
        for (const Store& s : kStores) {
            SCOPED_TRACE(std::string(s.file) + " byte " +
                         std::to_string(static_cast<unsigned char>(byte)));
            const std::string line = std::string("1301011\tA") + byte + "\x8A\xD6\x96\xE5";
            const bool memo = s.text == &TextStoreState::MemoText;
            const std::string file =
                memo ? line + "\r\n\r\n1302011\t2\r\n\r\n\r\n\r\n" : line + "\r\n1302011\t2\r\n";
            Write(s.file, file);
            TextStores().*s.text = s.get();  // the strict sink fails on any message
            EXPECT_EQ(FindIssueValue(TextStores().*s.text, "1301011"),
                      std::string("A") + character + "関門");
            ASSERT_TRUE(s.put());
            EXPECT_EQ(Bytes(s.file), file);
        }
    }
}

TEST_F(TextStoreEdgesTest, WhatIsEnteredBesideAnUnreadableStoreIsNotDroppedSilently) {
    // 0x81 0x20: a lead byte without its trail byte.
    const std::string broken = "1301011\tok\r\n\x81\x20\r\n";
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        Write(s.file, broken);
        {
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn);
            TextStores().*s.text = s.get();
            ASSERT_TRUE(sink.AllShown());
        }
        // Nothing entered: nothing is lost, and nothing is said at shut-down.
        EXPECT_TRUE(s.put());
        EXPECT_EQ(Bytes(s.file), broken);

        TextStores().*s.text = "1302011\tnew\r\n";
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, std::string(s.writeTag) + "「" + s.file +
                                       "」は起動時に読めなかったため、書き換えていません。"
                                       "この回に入力した内容は保存されていません。");
        EXPECT_FALSE(s.put());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Bytes(s.file), broken);
    }
}

TEST_F(TextStoreEdgesTest, AStoreTheUserMadeReadOnlyIsNotReplaced) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        Write(s.file, "1301011\t1\r\n");
        TextStores().*s.text = s.get();
        ASSERT_EQ(chmod(folder_.File(s.file).c_str(), 0444), 0);
        TextStores().*s.text = "1302011\t2\r\n";
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, std::string(s.writeTag) + "書き込みできません。「" +
                                       folder_.File(s.file) + "」");
        EXPECT_FALSE(s.put());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Bytes(s.file), "1301011\t1\r\n");
        EXPECT_EQ(ModeOf(s.file), 0444u);
    }
}

// A save writes its store's file at once, but never one the sign-out would not write: a store
// that could not be read keeps its file, and so does a file the user made read-only, with no
// word at the save (the sign-out tells it once, as above); the list still shows what was saved.
TEST_F(TextStoreEdgesTest, ASaveBesideAnUnreadOrReadOnlyStoreLeavesItsFileAndSaysNothing) {
    const struct {
        const char* file;
        std::string TextStoreState::*text;
        std::function<std::string()> get;
        std::function<void(std::string_view, std::string_view)> keep;
        std::function<std::string(std::string_view)> find;
    } stores[] = {
        {"memo.ini", &TextStoreState::MemoText, GetMemo, KeepIssueMemo, FindMemo},
        {"chuumoku.ini", &TextStoreState::ChuumokuText, GetChuumoku, KeepIssueWatch, FindChuumoku},
    };
    for (const auto& s : stores) {
        SCOPED_TRACE(s.file);
        const std::string broken = "1301011\t1\r\n\x81\x20\r\n";
        Write(s.file, broken);
        {
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn);
            TextStores().*s.text = s.get();
        }
        s.keep("1302011", "7");
        EXPECT_EQ(Bytes(s.file), broken) << "a store not read at start-up";
        EXPECT_EQ(s.find("1302011"), "7");

        ResetFoundationState();
        Write(s.file, "1301011\t1\r\n");
        TextStores().*s.text = s.get();
        ASSERT_EQ(chmod(folder_.File(s.file).c_str(), 0444), 0);
        s.keep("1302011", "7");
        EXPECT_EQ(Bytes(s.file), "1301011\t1\r\n") << "a read-only file";
        EXPECT_EQ(s.find("1302011"), "7");
        ASSERT_EQ(chmod(folder_.File(s.file).c_str(), 0644), 0);
        ResetFoundationState();
    }
}
