/*
 * Sets up the market a benchmark runs on, either by holding a MarketFixture that builds one or by
 * pointing the application path at a given installation and signing in there. Both constructors
 * install the stderr sink first and finish by listing the issue IDs, so Ready() is true only when
 * the market and that listing both succeeded. The destructor undoes the folder path's sign-in and
 * path change itself, then drops the sink. GivenOrSyntheticMarket picks the constructor from
 * whatever folder GivenMarketFolder finds.
 */
#include "support/bench_market.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/state.h"
#include "foundation/database.h"
#include "foundation/settei2_file.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "platform/app_path.h"
#include "platform/message_box.h"

namespace {

constexpr const char* kBenchUser = "bench";
constexpr const char* kBenchPassword = "bench001";

// A benchmark has no windows: a message goes to the error stream, and the double sign-in
// question left by a run that was stopped is answered yes.
class StderrSink : public MessageSink {
  public:
    int Show(MsgKind kind, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return kind == MsgKind::YesNo ? kAnswerYes : kAnswerOk;
    }
};

// One file-scope sink serves every BenchMarket, so the pointer handed to SetMessageSink stays
// valid for the whole run.
StderrSink sink;

bool HasBenchUser(const std::string& prefix, std::string& error) {
    RecordsetPtr found;
    if (!RunCatalogSql(CatalogConnectionString(prefix, kUserCatalog),
                       "SELECT 1 FROM velm_user_test WHERE velm_user_id=?", {kBenchUser}, &found,
                       error))
        return false;
    // Reached only when the query ran; on failure false comes back with error set, which SignIn
    // tells apart from a missing user.
    return found->RecordCount() > 0;
}

}  // namespace

// The path is taken before anything changes it, so the destructor can put it back.
BenchMarket::BenchMarket(TestEngine engine, MarketSpec size) : previousAppPath_(AppPath()) {
    SetMessageSink(&sink);
    fixture_ = std::make_unique<MarketFixture>(engine, size);
    error_ = fixture_->Error();
    prefix_ = fixture_->Prefix();
    // The short circuit skips the issue listing when the fixture is not ready.
    ready_ = fixture_->Ready() && ReadIssueIds();
}

BenchMarket::BenchMarket(const std::string& folder) : previousAppPath_(AppPath()) {
    SetMessageSink(&sink);
    // The database and sign-in state are reset before the path switch, so nothing from an earlier
    // market carries over.
    ResetDatabase();
    Signin() = SigninState{};
    SetAppPath(folder);
    prefix_ = GetSettei2();
    if (prefix_.empty()) {
        error_ = "no settei2.ini in " + folder;
        return;
    }
    ready_ = SignIn() && ReadIssueIds();
}

BenchMarket::~BenchMarket() {
    // Only the folder constructor signed in and moved the path here, so only that case is undone.
    if (!fixture_) {
        SignOutSession();
        ResetDatabase();
        Signin() = SigninState{};
        SetAppPath(previousAppPath_);
    }
    fixture_.reset();
    // The sink goes last, after the fixture, so messages during teardown still reach stderr.
    SetMessageSink(nullptr);
}

bool BenchMarket::SignIn() {
    std::string error;
    int32_t rowId = 0;
    const bool known = HasBenchUser(prefix_, error);
    // The user is added only when the lookup ran and found no row; a lookup error fails without
    // adding.
    if (!error.empty() ||
        (!known && !AddUser(prefix_, UserSpec{kBenchUser, kBenchPassword}, rowId, error))) {
        error_ = error;
        return false;
    }
    Signin().LogonInfo = {kBenchUser, kBenchPassword};
    if (SignInUser() != SigninResult::SignedIn) {
        error_ = "the sign-in failed";
        return false;
    }
    // The price databases are opened only after a successful sign-in.
    OpenPriceDatabases();
    return true;
}

bool BenchMarket::ReadIssueIds() {
    std::string statement = "SELECT 銘柄ID FROM TBL銘柄属性 ORDER BY 銘柄ID";
    RecordsetPtr rows;
    if (!ExecuteSql(Database().DailyConnection, statement, rows)) {
        error_ = "cannot list the issues";
        return false;
    }
    for (int32_t r = 0; r < rows->RecordCount(); ++r)
        issueIds_.push_back(FieldText(rows->Row(r).at(0)));
    return true;
}

std::string GivenMarketFolder(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Arguments starting with "--" are benchmark flags; for {prog, --benchmark_filter=X, D}, D
        // is taken and argv becomes {prog, --benchmark_filter=X} with argc 2.
        if (std::strncmp(argv[i], "--", 2) == 0) continue;
        std::string folder = argv[i];
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        return folder;
    }
    const char* folder = std::getenv("KABUTO_BENCH_MARKET");
    return folder ? folder : "";
}

std::unique_ptr<BenchMarket> GivenOrSyntheticMarket(int& argc, char** argv, TestEngine engine,
                                                    MarketSpec size) {
    const std::string folder = GivenMarketFolder(argc, argv);
    return folder.empty() ? std::make_unique<BenchMarket>(engine, size)
                          : std::make_unique<BenchMarket>(folder);
}

void UseDefaultSettings() {
    ApplySetteiDefaults(Settei().Record, std::chrono::year{2026} / 1 / 5);
    ResetAnalysisState();  // every rule family
    // The day is fixed so the projections do not depend on when the benchmark runs.
    KagiAnalysis().Today = [] { return std::string("2026/01/05"); };
}
