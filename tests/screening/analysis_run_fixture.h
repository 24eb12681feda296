#pragma once
// A fresh market, on SQLite or PostgreSQL, with the settings an analysis run starts from, and
// the reads its tests make of the issue table and of "ATec.dat".
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "screening/atec_file.h"
#include "screening/commands.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

// The settings an analysis run of the market starts from: the rates from 300 days after its
// first day, every issue in scope, the screening commands installed.
inline void ArrangeAnalysisRun(const MarketFixture& market) {
    Settei().FixedToday = std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
    LogonPair logon;
    InitSettei(logon);
    Settei().Record.UserSettei.DPC_開始 = FormatDateNumber(market.Summary().FirstDate + 300);
    Settei().Record.ManualSettei.OPT_全て = -1;
    InstallScreeningCommands();
}

class AnalysisRunFixture : public testing::TestWithParam<TestEngine> {
  protected:
    // The market and the settings every case starts from (ArrangeAnalysisRun). A caller goes
    // on only where the market is there (neither IsSkipped nor HasFatalFailure).
    void ArrangeMarket() {
        market_.reset();  // its folder goes before the next one is the program's
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
        ArrangeAnalysisRun(*market_);
    }
    void TearDown() override { market_.reset(); }

    static void AllOptions(int16_t value) {
        UserSettei& user = Settei().Record.UserSettei;
        user.CHK_高値圏006M = user.CHK_高値圏120M = user.CHK_MAx = user.CHK_乖離率D =
            user.CHK_出増005D = value;
    }
    RecordsetPtr Run(const CatalogConnection& catalog, std::string statement,
                     const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(catalog, statement, rs, parameters)) << statement;
        return rs;
    }
    RecordsetPtr Daily(std::string statement, const std::vector<FieldValue>& parameters = {}) {
        return Run(Database().DailyConnection, std::move(statement), parameters);
    }
    std::vector<std::string> Ids(const std::string& where = "") {
        return FirstColumnTexts(
            Daily("SELECT 銘柄ID FROM TBL銘柄属性 " + where + " ORDER BY 銘柄ID"));
    }
    // Every issue's attribute row, each field as text.
    std::vector<std::string> AttributeRows() {
        std::vector<std::string> rows;
        RecordsetPtr rs = Daily("SELECT * FROM TBL銘柄属性 ORDER BY 銘柄ID");
        for (int r = 0; rs && r < rs->RecordCount(); ++r) {
            std::string row;
            for (const FieldValue& field : rs->Row(r)) row += FieldText(field) + "|";
            rows.push_back(row);
        }
        return rows;
    }
    // Refuses the row write of one issue, as a failing statement on the server would.
    void RefuseRowWriteOf(const std::string& id) {
        if (GetParam() == TestEngine::Sqlite) {
            Daily(
                "CREATE TRIGGER refuse_row BEFORE UPDATE OF 法則 ON TBL銘柄属性 WHEN NEW.銘柄ID = "
                "'" +
                id + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
            return;
        }
        Daily(
            "CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS 'BEGIN RAISE EXCEPTION "
            "''refused''; "
            "END' LANGUAGE plpgsql");
        Daily(
            "CREATE TRIGGER refuse_row BEFORE UPDATE OF 法則 ON TBL銘柄属性 FOR EACH ROW WHEN "
            "(NEW.銘柄ID = '" +
            id + "') EXECUTE FUNCTION refuse_row()");
    }
    // Refuses an update of an issue's flags where when holds (a condition on OLD and NEW).
    void RefuseFlagsWhen(const std::string& when) {
        if (GetParam() == TestEngine::Sqlite) {
            Daily("CREATE TRIGGER refuse_flags BEFORE UPDATE OF 斜線D ON TBL銘柄属性 WHEN " + when +
                  " BEGIN SELECT RAISE(ABORT, 'refused'); END");
            return;
        }
        Daily(
            "CREATE OR REPLACE FUNCTION refuse_flags() RETURNS trigger AS 'BEGIN RAISE "
            "EXCEPTION ''refused''; END' LANGUAGE plpgsql");
        Daily(
            "CREATE TRIGGER refuse_flags BEFORE UPDATE OF 斜線D ON TBL銘柄属性 FOR EACH ROW WHEN "
            "(" +
            when + ") EXECUTE FUNCTION refuse_flags()");
    }
    static std::string ATecBytes() {
        std::string bytes;
        ReadWholeFile(AppPath() + kATecFileName, bytes);
        return bytes;
    }

    std::unique_ptr<MarketFixture> market_;
    ScriptedSink sink_;
};
