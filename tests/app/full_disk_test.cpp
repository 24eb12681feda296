// ctest-labels: app edges
// The start and the end of the program on a full disk: a start that cannot take over the lock
// of a copy that died says why, in the error table's words; the text stores written at
// shut-down that cannot be are told in one message, with why, and keep their files.
#include "support/full_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/main_sequence.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "support/dead_copy.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "views/main_frame.h"

namespace {

struct LockRelease {
    ~LockRelease() { ReleaseInstanceLock(); }
};

TEST(FullDiskStart, AStaleLockThatCannotBeTakenOverEndsTheStartWithTheReason) {
    TempAppFolder folder;
    LockRelease release;
    LeaveStaleLock(folder.File(kInstanceLockFileName));
    {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, InstanceLockFailedMessage(kErrDiskFull));
        FileSizeLimit full(0);
        EXPECT_FALSE(Main());
        EXPECT_TRUE(sink.AllShown());
    }
    EXPECT_FALSE(MainFrameExists());
    // With room, the lock of the copy that died is taken over.
    EXPECT_EQ(TakeInstanceLock(), InstanceLock::Taken);
}

// Each store the user changed, written back at shut-down partway onto a full disk: its file
// stays as it was, and one message names every store that was not saved, and why.
TEST(FullDiskEnd, TheTextStoresThatCannotBeWrittenAreToldOnceAndStayAsTheyWere) {
    TempAppFolder folder;
    const struct {
        const char* file;
        std::string TextStoreState::*text;
    } stores[] = {
        {"memo.ini", &TextStoreState::MemoText},
        {"chuumoku.ini", &TextStoreState::ChuumokuText},
        {"kanmon.ini", &TextStoreState::KanmonText},
        {"shasen.ini", &TextStoreState::ShasenText},
    };
    TextStoreState& state = TextStores();
    state = TextStoreState{};
    ScriptedSink sink;
    for (const auto& store : stores) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(folder.File(store.file), "before\r\n", error));
        state.*store.text = "1301011\tこの回の入力\r\n";
    }
    sink.Expect(MsgKind::Warn, kTextStoresNotKeptOnAFullDisk);
    InjectAtomicWriteFault(4, ENOSPC);
    Shutdown();
    ClearAtomicWriteFault();
    EXPECT_TRUE(sink.AllShown());
    for (const auto& store : stores) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(folder.File(store.file), bytes));
        EXPECT_EQ(bytes, "before\r\n") << store.file;
    }
    EXPECT_EQ(RemoveStaleTemporaryFiles(AppPath()), 0);
}

}  // namespace
