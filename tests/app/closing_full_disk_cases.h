#pragma once
// Closing the program signed in, on a full disk, on SQLite (closing_full_disk_test) and on the
// throwaway PostgreSQL server (closing_full_disk_pg_test): the sign-out and the four text
// stores that cannot be kept are told in one message, with why, the files stay as they were
// and the user row keeps its sign-in flag, so the next start asks the double sign-in question.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "foundation/database.h"
#include "foundation/signin.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "support/full_disk.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

namespace closing_full_disk_cases {

class ClosingOnAFullDisk : public testing::TestWithParam<TestEngine> {
  protected:
    // A fresh market with the user signed in. A caller goes on only where the market is there
    // (neither IsSkipped nor HasFatalFailure).
    void ArrangeMarket() {
        market_.reset();  // its folder goes before the next one is the program's
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
    }
    void TearDown() override {
        ClearAtomicWriteFault();
        disk_.reset();
        market_.reset();
    }

    // Every write after this fails as on a full disk: the catalogs' (under SQLite's files, or
    // the server's answer to the sign-out) and the text stores'.
    void Fill() {
        if (GetParam() == TestEngine::Postgres) {
            const std::string users = CatalogConnectionString(market_->Prefix(), kUserCatalog);
            for (const char* statement :
                 {"CREATE OR REPLACE FUNCTION fill_disk() RETURNS trigger AS $$ BEGIN RAISE "
                  "EXCEPTION 'could not extend file' USING ERRCODE = 'disk_full'; END $$ "
                  "LANGUAGE plpgsql",
                  "CREATE TRIGGER fill_disk BEFORE UPDATE ON velm_user_test FOR EACH ROW "
                  "EXECUTE FUNCTION fill_disk()"}) {
                std::string error;
                ASSERT_TRUE(RunCatalogSql(users, statement, {}, nullptr, error)) << error;
            }
        } else {
            disk_ = std::make_unique<FullDisk>();
            disk_->Fill();
        }
        InjectAtomicWriteFault(0, ENOSPC);
    }
    std::string LoginFlag() const {
        RecordsetPtr row;
        std::string error;
        const std::string users = CatalogConnectionString(market_->Prefix(), kUserCatalog);
        if (!RunCatalogSql(users, "SELECT login_flg FROM velm_user_test WHERE velm_user_id=?",
                           {std::string(MarketFixture::kUserId)}, &row, error))
            return error;
        return row->Text(0);
    }

    std::unique_ptr<MarketFixture> market_;
    std::unique_ptr<FullDisk> disk_;
};

TEST_P(ClosingOnAFullDisk, WhatCouldNotBeKeptIsToldOnceWithWhy) {
    const struct {
        const char* what;
        bool memoUnread;  // memo.ini could not be read at start-up
        const char* message;
    } cases[] = {
        {"one cause for all", false,
         "終了時に次の内容を保存できませんでした。\r\n"
         "・ログアウトの記録\r\n"
         "・メモ（memo.ini）\r\n"
         "・注目（chuumoku.ini）\r\n"
         "・関門（kanmon.ini）\r\n"
         "・斜線（shasen.ini）\r\n"
         "ディスクの空き容量が不足しています。\r\n"
         "保存できなかったファイルは元の内容のまま残っています。\r\n"
         "次回のログイン時に二重ログインの確認が表示されます。"},
        {"a store unread at start-up besides", true,
         "終了時に次の内容を保存できませんでした。\r\n"
         "・ログアウトの記録：ディスクの空き容量が不足しています。\r\n"
         "・メモ（memo.ini）：起動時に読めなかったため、書き換えていません。\r\n"
         "・注目（chuumoku.ini）：ディスクの空き容量が不足しています。\r\n"
         "・関門（kanmon.ini）：ディスクの空き容量が不足しています。\r\n"
         "・斜線（shasen.ini）：ディスクの空き容量が不足しています。\r\n"
         "保存できなかったファイルは元の内容のまま残っています。\r\n"
         "次回のログイン時に二重ログインの確認が表示されます。"},
    };
    const char* const files[] = {"memo.ini", "chuumoku.ini", "kanmon.ini", "shasen.ini"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangeMarket();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(LoginFlag(), "1");
        TextStoreState& stores = TextStores();
        stores = TextStoreState{};
        for (const char* file : files) {
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(AppPath() + file, "before\r\n", error)) << error;
        }
        stores.MemoText = stores.ChuumokuText = "1301011\tこの回の入力\r\n";
        stores.KanmonText = stores.ShasenText = "この回の線\r\n";
        stores.MemoUnread = c.memoUnread;
        Fill();
        ASSERT_FALSE(HasFatalFailure());
        {
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn, c.message);
            Shutdown();
            EXPECT_TRUE(sink.AllShown());
        }
        ClearAtomicWriteFault();
        disk_.reset();
        for (const char* file : files) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(AppPath() + file, bytes)) << file;
            EXPECT_EQ(bytes, "before\r\n") << file;
        }
        EXPECT_EQ(RemoveStaleTemporaryFiles(AppPath()), 0);
        EXPECT_EQ(LoginFlag(), "1");
    }
}

// Another PC took the session over: the program writes its four stores and ends, leaving the
// user row to that PC. What a full disk kept it from writing is told once, with why.
TEST_P(ClosingOnAFullDisk, ASessionTakenOverTellsWhatCouldNotBeKeptOnce) {
    ArrangeMarket();
    if (IsSkipped() || HasFatalFailure()) return;
    int exits = 0;
    SetSessionLostExit([&exits] { ++exits; });
    TextStoreState& stores = TextStores();
    stores.MemoText = stores.ChuumokuText = "1301011\tこの回の入力\r\n";
    stores.KanmonText = stores.ShasenText = "この回の線\r\n";
    Fill();
    ASSERT_FALSE(HasFatalFailure());
    {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kTextStoresNotKeptOnAFullDisk);
        EndLostSession();
        EXPECT_TRUE(sink.AllShown());
    }
    SetSessionLostExit(nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(LoginFlag(), "1");
}

}  // namespace closing_full_disk_cases
