#pragma once
// Writes the catalogs' folder or the server refuses, on SQLite (a read-only folder, a folder
// moved away, catalogs the user made read-only) and on PostgreSQL (a session the server keeps
// read-only, a user without the right to write): every writer tells the engine's refusal in the
// error table's words, never the engine's English, stores nothing, and writes again once the cause
// has gone.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/issue_edit_queue.h"
#include "foundation/signin.h"
#include "installation.h"
#include "issue_edit_window_fixture.h"
#include "platform/file_errors.h"
#include "screening/analysis_run_fixture.h"
#include "screening/manual_analysis.h"
#include "support/read_only_folder.h"
#include "support/transaction_probe.h"

namespace refused_folder_cases {

// Keeps every box a writer shows, answering OK: for the analysis run, whose number of boxes
// after its first failed write is the run's own rule, tested with the run.
class KeptBoxes : public MessageSink {
  public:
    KeptBoxes() : previous_(SetMessageSink(this)) {}
    ~KeptBoxes() override { SetMessageSink(previous_); }
    int Show(MsgKind kind, const std::string& text, const std::string&) override {
        shown.emplace_back(kind, text);
        return kAnswerOk;
    }
    std::vector<std::pair<MsgKind, std::string>> shown;

  private:
    MessageSink* previous_;
};

// The program's own texts and the error table's are Japanese: a Latin letter in a box is the
// engine's text passed on.
inline bool HoldsLatinLetters(const std::string& text) {
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

class RefusedFolder : public IssueAttributes {
  protected:
    void SetUp() override {
        IssueAttributes::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ArrangeAnalysisRun(*market_);
    }
    void TearDown() override {
        cause_.reset();
        IssueAttributes::TearDown();
    }

    // A cause of refused writes: made while it lives, gone when it ends.
    struct Cause {
        virtual ~Cause() = default;
        // False where this system cannot make it.
        virtual bool Made() const { return true; }
    };

    // The catalogs' folder (the program's) bound read-only. Opened: the catalogs were open
    // before, so each write fails on the journal it cannot make beside its catalog; else they
    // open anew, read-only, and a write fails on the catalog itself.
    class ReadOnlyCatalogs : public Cause {
      public:
        ReadOnlyCatalogs(const std::string& folder, bool opened)
            : bind_(std::make_unique<ReadOnlyFolder>(folder)) {
            if (!opened) DisconnectAllCatalogs();
        }
        ~ReadOnlyCatalogs() override { bind_.reset(); }
        bool Made() const override { return bind_->Active(); }

      private:
        std::unique_ptr<ReadOnlyFolder> bind_;
    };

    // The catalogs' files made read-only by their user (no write bit, which holds for root
    // too), and given their bits back at the end: the catalogs open anew.
    class ReadOnlyCatalogFiles : public Cause {
      public:
        explicit ReadOnlyCatalogFiles(const std::string& prefix) {
            DisconnectAllCatalogs();
            for (const std::string& catalog : Catalogs()) {
                const std::string file = SqliteCatalogFile(prefix, catalog);
                struct stat st {};
                if (stat(file.c_str(), &st) != 0) continue;
                files_.emplace_back(file, st.st_mode & 07777);
                chmod(file.c_str(), 0444);
            }
        }
        ~ReadOnlyCatalogFiles() override {
            for (const auto& [file, mode] : files_) chmod(file.c_str(), mode);
        }

      private:
        std::vector<std::pair<std::string, mode_t>> files_;
    };

    // The catalogs' folder renamed while the catalogs are open, and put back at the end.
    class MovedCatalogs : public Cause {
      public:
        explicit MovedCatalogs(const std::string& folder) : moved_(folder) {}
        bool Made() const override { return moved_.Active(); }

      private:
        MovedFolder moved_;
    };

    // Every catalog's sessions kept read-only by the server, as a server that takes no writes.
    class ReadOnlySessions : public Cause {
      public:
        explicit ReadOnlySessions(const std::string& prefix) : prefix_(prefix) {
            Set("SET default_transaction_read_only = on");
        }
        ~ReadOnlySessions() override { Set("RESET default_transaction_read_only"); }

      private:
        void Set(const std::string& setting) {
            std::string error;
            for (const std::string& catalog : Catalogs())
                EXPECT_TRUE(RunCatalogSql(CatalogConnectionString(prefix_, "postgres"),
                                          "ALTER DATABASE \"" + catalog + "\" " + setting, {},
                                          nullptr, error))
                    << error;
            // The setting reaches the sessions that start after it.
            DisconnectAllCatalogs();
        }
        std::string prefix_;
    };

    // The program signed in through a role that may read the catalogs but write none of them.
    class ReadingRole : public Cause {
      public:
        explicit ReadingRole(const std::string& prefix) : prefix_(prefix) {
            std::string error;
            // The role stays on the throwaway server from one test to the next.
            RunCatalogSql(CatalogConnectionString(prefix, "postgres"),
                          std::string("CREATE ROLE ") + kRole + " LOGIN", {}, nullptr, error);
            EXPECT_TRUE(
                RunCatalogSql(CatalogConnectionString(prefix, "postgres"),
                              std::string("ALTER ROLE ") + kRole + " PASSWORD '" + kPassword + "'",
                              {}, nullptr, error))
                << error;
            for (const std::string& catalog : Catalogs())
                EXPECT_TRUE(RunCatalogSql(CatalogConnectionString(prefix, catalog),
                                          std::string("GRANT SELECT ON ALL TABLES IN SCHEMA "
                                                      "public TO ") +
                                              kRole,
                                          {}, nullptr, error))
                    << error;
            Reconnect(PostgresPrefix(std::getenv("KABUTO_PG_HOST"),
                                     std::atoi(std::getenv("KABUTO_PG_PORT")), kRole, kPassword));
        }
        ~ReadingRole() override { Reconnect(prefix_); }

      private:
        static constexpr const char* kRole = "kabuto_reader";
        static constexpr const char* kPassword = "reads-only";
        static void Reconnect(const std::string& prefix) {
            DisconnectAllCatalogs();
            Database().ConnectionPrefix = prefix;
            OpenPriceDatabases();
        }
        std::string prefix_;
    };

    static std::vector<std::string> Catalogs() {
        return {PriceCatalogName(kDailyCatalog), PriceCatalogName(kWeeklyCatalog),
                PriceCatalogName(kMonthlyCatalog), kUserCatalog};
    }

    struct CauseKind {
        const char* Name;
        std::function<std::unique_ptr<Cause>(const MarketFixture&)> Make;
        const char* Words;  // the error table's words for it
    };
    std::vector<CauseKind> Causes() const {
        if (GetParam() == TestEngine::Postgres)
            return {
                {"a session the server keeps read-only",
                 [](const MarketFixture& m) {
                     return std::make_unique<ReadOnlySessions>(m.Prefix());
                 },
                 kErrPermissionDenied},
                {"a user without the right to write",
                 [](const MarketFixture& m) { return std::make_unique<ReadingRole>(m.Prefix()); },
                 kErrPermissionDenied},
            };
        return {
            {"a read-only folder, the catalogs open",
             [](const MarketFixture& m) {
                 return std::make_unique<ReadOnlyCatalogs>(m.Path(), true);
             },
             kErrPermissionDenied},
            {"a read-only folder, the catalogs opened in it",
             [](const MarketFixture& m) {
                 return std::make_unique<ReadOnlyCatalogs>(m.Path(), false);
             },
             kErrPermissionDenied},
            {"the folder moved away",
             [](const MarketFixture& m) { return std::make_unique<MovedCatalogs>(m.Path()); },
             kErrPathNotFound},
            {"catalogs the user made read-only",
             [](const MarketFixture& m) {
                 return std::make_unique<ReadOnlyCatalogFiles>(m.Prefix());
             },
             kErrPermissionDenied},
        };
    }

    // Makes the cause; false (the case skipped) where the system cannot.
    bool Make(const CauseKind& kind) {
        cause_ = kind.Make(*market_);
        if (cause_->Made()) return true;
        std::printf("skipped: %s (not possible here)\n", kind.Name);
        cause_.reset();
        return false;
    }
    void Remove() { cause_.reset(); }

    static std::string WatchAndName(int row) {
        RecordsetPtr rs =
            Daily("SELECT 注目, 銘柄名 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {IdOfRow(row)});
        return rs->Text(0) + "|" + rs->Text(1);
    }
    // The user row as this run's sign-in left it, so that a sign-out has a flag to clear.
    static void MarkSignedIn() {
        std::string error;
        EXPECT_TRUE(
            RunCatalogSql(UserConnectionString(),
                          "UPDATE velm_user_test SET login_flg='1' WHERE velm_user_test_id=?",
                          {static_cast<int64_t>(Signin().UserRowId)}, nullptr, error))
            << error;
    }
    static std::string SignInFlag() {
        RecordsetPtr rs;
        std::string error;
        const std::string statement =
            "SELECT login_flg FROM velm_user_test WHERE velm_user_test_id=?";
        if (!RunCatalogSql(UserConnectionString(), statement,
                           {static_cast<int64_t>(Signin().UserRowId)}, &rs, error))
            return error;
        return rs->Text(0);
    }
    // What the analysis run writes: every issue's row.
    static std::string RunRows(int) {
        std::string rows;
        RecordsetPtr rs = Daily("SELECT * FROM TBL銘柄属性 ORDER BY 銘柄ID");
        for (int r = 0; rs && r < rs->RecordCount(); ++r)
            for (const FieldValue& field : rs->Row(r)) rows += FieldText(field) + "|";
        return rows;
    }
    static bool RunAnalysis() {
        std::string sql;
        EXPECT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
        return RunAnalysisLoop(sql, 1);
    }
    static void ApplyName(int row, const char* name) {
        FRM_銘柄修正* window = Open(row, row);
        ASSERT_NE(window, nullptr);
        Type("TXT_銘柄名", name);
        Press("CMD_適用");
        EXPECT_EQ(IssueEditWindow(), window) << "the window stays open";
        window->reject();
    }

    std::unique_ptr<Cause> cause_;
};

// A writer the user starts: the boxes it shows before its write, its write of the value of a
// round (each round writes a value of its own), the boxes of its failure after the engine's,
// and what it would change.
struct Writer {
    const char* Name;
    int Row;
    std::vector<std::pair<MsgKind, const char*>> Asked;
    std::function<void(int row, int round)> Write;
    const char* Failed;  // the program's own box after the engine's
    std::function<std::string(int row)> Stored;
    const char* Done = nullptr;  // the box of a write that went through, if any
};

TEST_P(RefusedFolder, EveryWriterTellsTheRefusalInTheErrorTablesWords) {
    const Writer writers[] = {
        {"attributes, 適用",
         5,
         {},
         [](int row, int round) { ApplyName(row, ("新しい名前" + std::to_string(round)).c_str()); },
         kUpdateFailedMessage,
         WatchAndName},
        {"watch numbers",
         6,
         {{MsgKind::OkCancel, "1銘柄を注目登録しますか？"}},
         [](int, int round) { RegisterWatchNumber(std::to_string(round + 2).c_str()); },
         kUpdateFailedMessage,
         WatchAndName,
         kJobDoneMessage},
        {"the sign-out record",
         0,
         {},
         [](int, int) { SignOutSession(); },
         kSignOutFailedMessage,
         [](int) { return SignInFlag(); }},
    };
    int round = 0;
    for (const CauseKind& kind : Causes()) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + writer.Name);
            ++round;
            if (writer.Row) SelectRows(writer.Row, writer.Row);
            MarkSignedIn();
            const std::string before = writer.Stored(writer.Row);
            if (!Make(kind)) break;
            {
                ScriptedSink sink;
                for (const auto& [boxKind, text] : writer.Asked) sink.Expect(boxKind, text);
                sink.Expect(MsgKind::Warn, kind.Words).Expect(MsgKind::Warn, writer.Failed);
                writer.Write(writer.Row, round);
                EXPECT_TRUE(sink.AllShown());
            }
            EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
            Remove();
            EXPECT_EQ(writer.Stored(writer.Row), before);
            EXPECT_TRUE(MainFrame().isEnabled());
            // Once the cause has gone the same write goes through.
            ScriptedSink sink;
            for (const auto& [boxKind, text] : writer.Asked) sink.Expect(boxKind, text);
            if (writer.Done) sink.Expect(MsgKind::Info, writer.Done);
            writer.Write(writer.Row, round);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_NE(writer.Stored(writer.Row), before);
        }
    }
}

TEST_P(RefusedFolder, TheAnalysisRunTellsItInTheErrorTablesWordsAndStoresNothing) {
    for (const CauseKind& kind : Causes()) {
        SCOPED_TRACE(kind.Name);
        Daily("UPDATE TBL銘柄属性 SET 法則 = 'before'");
        const std::string before = RunRows(0);
        if (!Make(kind)) continue;
        {
            KeptBoxes boxes;
            EXPECT_FALSE(RunAnalysis());
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_EQ(boxes.shown.front(), std::make_pair(MsgKind::Warn, std::string(kind.Words)));
            for (const auto& [boxKind, text] : boxes.shown)
                EXPECT_FALSE(HoldsLatinLetters(text)) << text;
        }
        EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
        Remove();
        EXPECT_EQ(RunRows(0), before);
        ScriptedSink sink;
        EXPECT_TRUE(RunAnalysis());
        EXPECT_NE(RunRows(0), before);
    }
}

}  // namespace refused_folder_cases
