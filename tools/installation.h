#pragma once
// Installation steps shared by kabuto-install and the test fixtures: catalogs with the
// whole schema on SQLite or PostgreSQL, users, "settei2.ini" and a deterministic
// synthetic market. None of these runs the sign-in's ownership check.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Connection prefixes of the two engines, ending with ";" as "Initial catalog=" follows.
std::string SqlitePrefix(const std::string& folder);
std::string PostgresPrefix(const std::string& host, int port, const std::string& user,
                           const std::string& password);

// The four catalogs of an installation (daily, weekly, monthly, user), in the order they
// are made.
std::vector<std::string> InstallationCatalogs();
// The file of a SQLite catalog.
std::string SqliteCatalogFile(const std::string& prefix, const std::string& catalog);
// Those of the four catalogs that exist (files or databases).
bool FindInstallationCatalogs(const std::string& prefix, std::vector<std::string>& present,
                              std::string& error);
// Drops a PostgreSQL catalog (a database) of the server the prefix names.
bool DropPostgresCatalog(const std::string& prefix, const std::string& catalog, std::string& error);

// The rows of the tables a market fills (markets, industries, issues, bars, splits), and the
// issues among them.
bool CountMarketRows(const std::string& prefix, int64_t& issues, int64_t& rows, std::string& error);
// Empties the tables a market fills, all or nothing per catalog.
bool EmptyMarketTables(const std::string& prefix, std::string& error);
// What the market tables of a PostgreSQL prefix hold now, for a command that filled them to note
// what it left there: the server's transaction number now and their rows.
bool MarketMark(const std::string& prefix, std::string& mark, std::string& error);
// Whether the market tables were empty when mark was taken.
bool MarketMarkEmpty(const std::string& mark);
// Whether rows of the market tables were written or removed since mark was taken. Tables that
// are empty now are as a market's undo leaves them: not changed.
bool MarketChangedSince(const std::string& prefix, const std::string& mark, bool& changed,
                        std::string& error);
// How the transactions of a market (their ids, as the server gave them) ended: those committed
// go to committed, and running says whether one still runs. One whose end the server no longer
// keeps counts as committed.
bool MarketTransactionsEnded(const std::string& prefix, const std::vector<std::string>& ids,
                             std::vector<std::string>& committed, bool& running,
                             std::string& error);
// Whether the market tables hold a row that none of the transactions ids wrote (a row another
// wrote, or changed, after them).
bool MarketRowsOfOthers(const std::string& prefix, const std::vector<std::string>& ids,
                        bool& others, std::string& error);
// Whether a PostgreSQL catalog holds any row in any of its tables.
bool CatalogHoldsRows(const std::string& prefix, const std::string& catalog, bool& holds,
                      std::string& error);

// The catalogs of an installation (daily, weekly, monthly, user) that exist and hold any
// table: what CreateCatalogs would wipe.
bool FindCatalogsWithTables(const std::string& prefix, std::vector<std::string>& found,
                            std::string& error);

// Makes those of the daily, weekly, monthly and user catalogs (files or databases) that are
// missing, without tables. A SQLite user catalog, which holds the passwords, is readable by its
// owner only.
bool MakeMissingCatalogs(const std::string& prefix, std::string& error);
// Makes the catalogs that are missing and (re)creates every table in them, empty: tables there
// already are dropped, users and prices included, all four catalogs' or (on a failure) none.
// beforeCommit, when given, is asked once every table is made, before anything is committed:
// false (with error) keeps the tables there before.
bool CreateCatalogs(const std::string& prefix, std::string& error,
                    const std::function<bool(std::string&)>& beforeCommit = {});

struct UserSpec {
    std::string UserId;
    std::string Password;
    std::string YukoFlag = "1";   // "0": the account is not valid
    std::string DelFlag = "0";    // "1": the account is deleted
    std::string LoginFlag = "0";  // "1": signed in somewhere
};
// Adds one user row; rowId receives its velm_user_test_id. An ID that has a row already is
// refused, naming it: the sign-in would take either row.
bool AddUser(const std::string& prefix, const UserSpec& user, int32_t& rowId, std::string& error);

// Writes "settei2.ini" into folder (which ends with "/") with the shifted prefix, mode 0600.
bool WriteSettei2(const std::string& folder, const std::string& prefix, std::string& error);

struct MarketSpec {
    int Issues = 12;  // ordinary issues besides the four index issues and the joined listing
    int Days = 600;   // trading days of daily bars per issue
    uint32_t Seed = 20240601;
};

// The sizes a market may have. The ordinary issues take the security codes from 1301 on, four
// digits each, below the joined listing's 9901; the trading days run from January 2004.
inline constexpr int kMaxMarketIssues = 8600;
inline constexpr int kMaxMarketDays = 10000;

// The market of the demo installation.
inline constexpr MarketSpec kDemoMarket{60, 1500};

// What the generator made, for tests that look rows up.
struct MarketSummary {
    int IssueCount = 0;  // rows of TBL銘柄属性
    int64_t DailyRows = 0;
    int FirstDate = 0;  // yyyymmdd of the first and last trading day
    int LastDate = 0;
    std::string SplitIssueId;  // an issue with a split in TBL分割係数
    int SplitDate = 0;
    double SplitFactor = 0;
    std::string JoinedIssueId;       // the newer listing of the joined issue ("…011")
    std::string JoinedOlderIssueId;  // its older listing ("…012")
    std::string FirstIssueId;        // the first ordinary issue
};

// Fills the markets (twelve, in their fixed display order), industries, issues, daily
// bars with splits, a joined listing and weekly and monthly rows built from the daily
// ones; an issue with a split has period rows only for the periods that end on or before
// its first split day. The same size gives the same rows. A size outside the limits above is
// refused. stopped, when given, is asked before each issue: when it says so, nothing is kept.
// On a server, committing, when given, is told the ids of the fill's transactions before any
// of them commits: false (with error) keeps nothing.
bool FillSyntheticMarket(
    const std::string& prefix, const MarketSpec& size, MarketSummary& summary, std::string& error,
    const std::function<bool()>& stopped = {},
    const std::function<bool(const std::vector<std::string>&, std::string&)>& committing = {});
