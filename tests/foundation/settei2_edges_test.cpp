// ctest-labels: db edges
// A connection file that cannot be read is reported once, in the language of every other
// message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/settei2_file.h"
#include "platform/atomic_file.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"

TEST(Settei2Edges, AnUnreadableConnectionFileIsReportedInJapanese) {
    struct Case {
        const char* what;
        bool (*make)(const std::string& path);
        const char* message;
    };
    // Each case puts the connection file's path in a different unreadable state; "missing" creates
    // nothing at that path.
    const Case cases[] = {
        {"missing", [](const std::string&) { return true; },
         "settei2 readファイルが見つかりません。"},
        {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
         "settei2 readパス名が無効です。"},
        {"empty",
         [](const std::string& path) {
             std::string error;
             return WriteFileAtomically(path, "", error);
         },
         "settei2 readファイルの終わりを超えて入力しようとしました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TempAppFolder for each case keeps one case's folder or empty file away from the
        // next.
        TempAppFolder folder;
        ASSERT_TRUE(c.make(folder.File(kSettei2FileName)));
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, c.message);
        // An unreadable file yields an empty connection string along with the one expected
        // warning.
        EXPECT_EQ(GetSettei2(), "");
        EXPECT_TRUE(sink.AllShown());
    }
}
