// kabuto-install: creates an installation of the program. Not a user feature.
//
//   kabuto-install demo DIR [--replace]
//       SQLite catalogs in DIR, the demo user, "settei2.ini" and a synthetic market.
//   kabuto-install create DIR [--pg HOST PORT USER [PASSWORD]] [--replace]
//       the four catalogs with every table (SQLite files in DIR, or PostgreSQL databases)
//       and DIR/settei2.ini naming them.
//   kabuto-install user DIR ID [PASSWORD]
//       adds a user to the catalogs that DIR/settei2.ini names; an ID they hold already is
//       refused.
//   kabuto-install market DIR ISSUES DAYS [SEED]
//       fills the catalogs that DIR/settei2.ini names with a synthetic market; catalogs that
//       hold one already are refused.
//
// Each number is read whole and within the range the usage names (PORT 1 to 65535, ISSUES
// 0 to 8600, DAYS 1 to 10000, SEED 0 to 4294967295); any other is refused, naming it, before
// anything is made.
//
// demo and market then run the program's own analysis over every issue, so that the list
// shows its turns, rates and observations and DIR/ATec.dat is written, as after a run the
// user started. It runs without a session (no sign-in check; user 0 has no lines), on
// the offscreen platform, since its progress bar is a widget.
//
// demo and create refuse catalogs that hold tables already: --replace drops every table
// in them, users and prices included, and on a server only while no other session (a running
// program) is connected to them. A password left off the command line is read from standard
// input (one line), so that it never shows in the process list.
//
// Each command holds DIR's lock, the lock the program holds while it runs there
// (platform/folder_lock.h), from before it changes anything to its end, its undo included; on
// PostgreSQL it holds the server's catalogs too (server_lock.h). A command that finds either
// held, by the program or by another command, is refused with exit status 2 and changes
// nothing.
//
// A command that fails partway (a full disk, a file it cannot write, a server that refuses)
// is undone: DIR, its catalogs and the server are left as they were before it, an
// installation it was to replace included (InstallUndo). So is one stopped by Ctrl+C, a kill
// or its terminal closed (install_stop.h). One that a SIGKILL or a power cut ended is undone
// by the next command of the tool in DIR, before it does anything else, holding the server's
// catalogs as the command did; one of another user is that user's to put back, and the next
// command of this user is refused. Only the command's own work is undone: what else is found in
// a folder it made stays, a market it had committed nothing of leaves the rows there to whoever
// wrote them, and when what it left has been changed since, all it left stays and what it had
// set aside is kept; the tool names each.
//
// DIR is taken from where the command runs, and checked before anything is created or
// changed: demo and create on SQLite make it when missing, as their catalogs go there;
// the other commands need it to be there.
//
// "settei2.ini" holds the connection prefix, credentials included: it is written with
// mode 0600, its one line shifted as the program's GetSettei2 reads it back.
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/connection_string.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "install_stop.h"
#include "install_undo.h"
#include "installation.h"
#include "platform/app_path.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/file_errors.h"
#include "platform/folder_lock.h"
#include "platform/message_box.h"
#include "screening/atec_file.h"
#include "screening/manual_analysis.h"
#include "server_lock.h"
#include "ui/state.h"

namespace {

constexpr const char* kDemoUserId = "demo";
constexpr const char* kDemoPassword = "kabuto";

void Tell(const std::string& message) {
    std::fprintf(stderr, "kabuto-install: %s\n", message.c_str());
}

// The tool has no windows: messages of the program's routines go to the error stream. Those
// of a command being stopped are its stop's doing: the stop is told once, at its end.
class StderrSink : public MessageSink {
  public:
    int Show(MsgKind, const std::string& text, const std::string&) override {
        if (StopSignal() == 0) Tell(text);
        return kAnswerOk;
    }
};

int Fail(const std::string& message) {
    if (StopSignal() == 0) Tell(message);
    return 1;
}

// A step of a command: where a stop signal that came ends it.
int AtStep(const char* step) {
    PauseForTest(step);
    return StopSignal() == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kabuto-install demo DIR [--replace]\n"
                 "       kabuto-install create DIR [--pg HOST PORT USER [PASSWORD]] [--replace]\n"
                 "       kabuto-install user DIR ID [PASSWORD]\n"
                 "       kabuto-install market DIR ISSUES DAYS [SEED]\n"
                 "PORT is 1 to 65535, ISSUES 0 to %d, DAYS 1 to %d, SEED 0 to %u.\n"
                 "A PASSWORD left out is read from standard input.\n",
                 kMaxMarketIssues, kMaxMarketDays, std::numeric_limits<uint32_t>::max());
    return 2;
}

// One command line: the command, its folder, the --pg and --replace options and the
// other arguments in order.
struct Invocation {
    std::string command;
    std::string folder;  // absolute, ends with "/"
    bool pg = false;
    bool replace = false;
    std::vector<std::string> args;
    std::vector<uint32_t> numbers;  // the numbers among args, read whole (by the same place)
};

// A number of a command line: the command (and whether --pg is given), its place among the
// other arguments, its name in the usage and its range.
struct NumberArgument {
    const char* command;
    bool pg;
    size_t index;
    const char* name;
    uint32_t min, max;
};

const NumberArgument kNumbers[] = {
    {"create", true, 1, "PORT", 1, 65535},
    {"market", false, 0, "ISSUES", 0, kMaxMarketIssues},
    {"market", false, 1, "DAYS", 1, kMaxMarketDays},
    {"market", false, 2, "SEED", 0, std::numeric_limits<uint32_t>::max()},
};

// Reads the numbers of the command line: each whole (decimal digits only) and within its
// range, or the command is refused, naming it, before anything is made.
int ReadNumbers(Invocation& call) {
    call.numbers.assign(call.args.size(), std::numeric_limits<uint32_t>::max());
    for (const NumberArgument& number : kNumbers) {
        if (call.command != number.command || call.pg != number.pg ||
            number.index >= call.args.size())
            continue;
        const std::string& text = call.args[number.index];
        uint32_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, failed] = std::from_chars(text.data(), end, value);
        // Neither a sign nor a space is read, and a number too large for 32 bits fails.
        if (failed != std::errc() || stop != end || value < number.min || value > number.max) {
            Tell(std::string(number.name) + " must be a whole number from " +
                 std::to_string(number.min) + " to " + std::to_string(number.max) + ", not \"" +
                 text + "\"; nothing was made");
            return Usage();
        }
        call.numbers[number.index] = value;
    }
    return 0;
}

// The folder named on the command line, from where the command runs: the catalogs and
// "settei2.ini" go where the user sees them, and the prefix written names them absolutely.
std::string AbsoluteFolder(const std::string& named) {
    std::error_code failed;
    std::string folder = std::filesystem::absolute(named, failed).string();
    if (failed) folder = named;
    if (folder.back() != '/') folder += '/';
    return folder;
}

Invocation Parse(std::span<char*> argv) {
    Invocation call;
    call.command = argv[1];
    call.folder = AbsoluteFolder(argv[2]);
    for (const char* arg : argv.subspan(3)) {
        const std::string text = arg;
        if (text == "--pg") {
            call.pg = true;
        } else if (text == "--replace") {
            call.replace = true;
        } else {
            call.args.push_back(text);
        }
    }
    return call;
}

// One line of standard input, up to its line end or the input's end. A stop signal ends the
// wait, and then gives false.
bool ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        pollfd waits[] = {{STDIN_FILENO, POLLIN, 0}, {StopDescriptor(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return any;
        }
        if (waits[1].revents != 0) return false;
        char byte = 0;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') return any || got == 1;
        any = true;
        line += byte;
    }
}

// One line of standard input without its line end; on a terminal it is asked for and
// not echoed. False when the input ends before any line, or a stop signal came.
bool ReadPassword(const std::string& prompt, std::string& password) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fprintf(stderr, "%s: ", prompt.c_str());
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool read = ReadLine(password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return read;
}

// The argument at index, or the password read from standard input when it was left out.
bool ArgumentOrPassword(const Invocation& call, size_t index, const std::string& prompt,
                        std::string& password) {
    if (index < call.args.size()) {
        password = call.args[index];
        return true;
    }
    return ReadPassword(prompt, password);
}

// The prefix of an existing installation, read back the way the program reads it.
bool ReadPrefix(std::string& prefix) {
    prefix = GetSettei2();
    return !prefix.empty();
}

int AddOneUser(const std::string& prefix, const std::string& id, const std::string& password) {
    std::string error;
    int32_t rowId = 0;
    if (!AddUser(prefix, UserSpec{id, password}, rowId, error)) return Fail(error);
    std::printf("user %s added (row %d)\n", id.c_str(), rowId);
    return 0;
}

// yyyymmdd one year earlier as "yyyy/mm/dd"; 29 February becomes the 28th.
std::string OneYearBefore(int date) {
    const int month = date / 100 % 100;
    const int day = month == 2 && date % 100 == 29 ? 28 : date % 100;
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", date / 10000 - 1, month, day);
    return text;
}

std::chrono::year_month_day Today() {
    return std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

// The settings the program starts with give the rates' period the start the analysis
// used, so the user settings window shows the period the list's rates cover and saves it
// back unchanged. The folder's other settings and its saved sign-in stay as they are.
bool KeepRatesStart(const std::string& start) {
    LogonPair logon;
    LoadSettei(logon);
    Settei().Record.UserSettei.DPC_開始 = start;
    if (!SaveSettei(logon)) return false;
    std::printf("%s: rates from %s\n", kSetteiFileName, start.c_str());
    return true;
}

// The files of prefix's SQLite catalogs named; none on a server.
std::vector<std::string> CatalogPaths(const std::string& prefix,
                                      const std::vector<std::string>& catalogs) {
    std::vector<std::string> paths;
    if (EngineOf(prefix) != SqlEngine::Sqlite) return paths;
    for (const std::string& catalog : catalogs) paths.push_back(SqliteCatalogFile(prefix, catalog));
    return paths;
}

// The daily, weekly and monthly catalogs, which a market fills and its analysis writes.
std::vector<std::string> PriceCatalogs() {
    const std::vector<std::string> catalogs = InstallationCatalogs();
    return {catalogs.begin(), catalogs.begin() + 3};
}

// A step that writes the files at paths, and the market on a server when market says so: the
// undo notes them as being written while it runs, and then as it left them, so that it tells
// them from what someone else changes afterwards.
int Writes(InstallUndo& undo, const std::vector<std::string>& paths,
           const std::function<int()>& step, bool market = false) {
    std::string error;
    if (!undo.Writing(paths, error, market)) return Fail(error);
    if (int status = step()) return status;
    return undo.Written(error) ? 0 : Fail(error);
}

// The analysis run over every issue with the default settings, the five indicator
// options on and the indicators' period starting a year before the market's last day.
int AnalyseMarket(const std::string& prefix, const MarketSummary& summary, InstallUndo& undo) {
    Database().ConnectionPrefix = prefix;
    if (!OpenPriceDatabases()) return Fail("cannot open the price catalogs");
    SetteiRecord& record = Settei().Record;
    ApplySetteiDefaults(record, Today());
    UserSettei& user = record.UserSettei;
    user.CHK_高値圏006M = user.CHK_高値圏120M = user.CHK_MAx = user.CHK_乖離率D =
        user.CHK_出増005D = 1;
    const std::string ratesStart = OneYearBefore(summary.LastDate);
    user.DPC_開始 = ratesStart;
    MarketScope everyIssue;
    everyIssue.OPT_全て = -1;
    std::string sql;
    if (!MakeAnalysisIssueSql(everyIssue, sql)) return Fail("no issues to analyse");
    // The run stops between issues when its cancel is asked for, as when the user cancels it
    // in the program: a stop signal asks for it at the run's next look at its events.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [] {
        PauseForTest("analysing");
        if (StopSignal() != 0) Progress().CancelRequested = -1;
    });
    std::vector<std::string> written = CatalogPaths(prefix, PriceCatalogs());
    written.push_back(AppPath() + kATecFileName);
    if (int status = Writes(
            undo, written,
            [&sql, &stopWatch] {
                stopWatch.start(0);
                const bool analysed = RunAnalysisLoop(sql);
                stopWatch.stop();
                ClosePriceDatabases();
                return analysed ? 0 : Fail("the analysis run failed");
            },
            true))
        return status;
    if (int status = AtStep("analysed")) return status;
    std::printf("analysis: %d issues analysed, %s written\n", summary.IssueCount, kATecFileName);
    return Writes(undo, {AppPath() + kSetteiFileName}, [&ratesStart] {
        return KeepRatesStart(ratesStart) ? 0
                                          : Fail(std::string("cannot write ") + kSetteiFileName);
    });
}

int FillMarket(const std::string& prefix, const MarketSpec& size, InstallUndo& undo) {
    std::string error;
    MarketSummary summary;
    const auto stopped = [] {
        PauseForTest("filling");
        return StopSignal() != 0;
    };
    // On a server the ids of the fill's transactions are noted before they commit: a command
    // ended meanwhile left what those that committed wrote, and only that.
    const auto committing = [&undo](const std::vector<std::string>& ids, std::string& failed) {
        if (!undo.NoteMarketCommits(ids, failed)) return false;
        if (AtStep("committing") == 0) return true;
        failed = "stopped";
        return false;
    };
    if (int status = Writes(
            undo, CatalogPaths(prefix, PriceCatalogs()),
            [&] {
                return FillSyntheticMarket(prefix, size, summary, error, stopped, committing)
                           ? 0
                           : Fail(error);
            },
            true))
        return status;
    if (int status = AtStep("filled")) return status;
    std::printf("market: %d issues, %lld daily rows, %d to %d\n", summary.IssueCount,
                static_cast<long long>(summary.DailyRows), summary.FirstDate, summary.LastDate);
    return AnalyseMarket(prefix, summary, undo);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// The exit status of a command refused because another holds what it would change.
constexpr int kRefused = 2;

// The server a connection prefix names, as "host:port".
std::string ServerOf(const std::string& prefix) {
    const ConnectionFields fields = ParseConnectionString(prefix);
    return ConnectionField(fields, "host") + ":" + ConnectionField(fields, "port");
}

// The refusal of a command whose server catalogs another command holds.
int RefuseHeldServer(const std::string& prefix) {
    Tell("another kabuto-install command is working on the catalogs " +
         JoinNames(InstallationCatalogs()) + " of the server " + ServerOf(prefix) +
         "; nothing was changed. Wait for it to end, then run the command again");
    return kRefused;
}

// The server's catalogs, held for the rest of the command: a second command on them is refused
// at once, before it changes anything. A create holds them before they are made.
int HoldServer(const std::string& prefix, bool creating = false) {
    std::string error;
    switch (TakeServerLock(prefix, creating, error)) {
        case ServerLockResult::Taken:
            PauseForTest("locked-server");
            return 0;
        case ServerLockResult::Held:
            return RefuseHeldServer(prefix);
        case ServerLockResult::Failed:
            break;
    }
    return Fail("cannot lock the catalogs of the server " + ServerOf(prefix) + ": " + error +
                "; nothing was changed");
}

// The sessions of the server connected to the catalogs, but this command's own, for the user:
// where from, which program, as which role, on which catalog; the same ones counted once.
std::string DescribeSessions(const std::vector<ServerSession>& sessions) {
    std::vector<std::pair<std::string, int>> kinds;
    for (const ServerSession& session : sessions) {
        const std::string address = session.Address.empty() ? "an address not shown to this role"
                                    : session.Address == "local" ? "the server's own socket"
                                                                 : session.Address;
        const std::string kind =
            (session.Program.empty() ? "a program without a name" : session.Program) + " from " +
            address + " as " + session.Role + " on " + session.Catalog;
        const auto same = std::find_if(kinds.begin(), kinds.end(),
                                       [&kind](const auto& known) { return known.first == kind; });
        if (same == kinds.end()) {
            kinds.emplace_back(kind, 1);
        } else {
            ++same->second;
        }
    }
    std::string text;
    for (const auto& [kind, count] : kinds)
        text += (text.empty() ? "" : "; ") + kind +
                (count > 1 ? " (" + std::to_string(count) + " sessions)" : "");
    return text;
}

// A replacement drops every table of the catalogs: as the server itself refuses to drop a
// database that sessions are connected to, it is refused while any other session is connected
// to them (a running program would go on with its users and prices gone, and take it for
// another PC's doing). ours names the server processes of the command's own connections.
int RefuseSessions(const std::string& prefix, const std::vector<int>& ours) {
    std::vector<ServerSession> sessions;
    std::string error;
    if (!OtherSessions(InstallationCatalogs(), ours, sessions, error))
        return Fail("cannot ask the server " + ServerOf(prefix) + " which sessions use the " +
                    "catalogs: " + error + "; nothing was changed");
    if (sessions.empty()) return 0;
    const size_t count = sessions.size();
    Tell("the catalogs " + JoinNames(InstallationCatalogs()) + " of the server " +
         ServerOf(prefix) + " are in use: " + std::to_string(count) + " other session" +
         (count == 1 ? " is" : "s are") + " connected to them (" + DescribeSessions(sessions) +
         "); nothing was changed. --replace drops every table in them: end the programs " +
         "that use them (Kabuto included) first, then run the command again");
    return kRefused;
}

// The server processes of the command's own connections to the catalogs.
std::vector<int> OwnSessions(const std::string& prefix) {
    std::vector<int> ours;
    for (const std::string& catalog : InstallationCatalogs()) {
        RecordsetPtr pid;
        std::string error;
        if (!RunCatalogSql(CatalogConnectionString(prefix, catalog), "SELECT pg_backend_pid()", {},
                           &pid, error))
            continue;
        pid->MoveFirst();
        ours.push_back(static_cast<int>(FieldNumber(pid->Field(0))));
    }
    return ours;
}

// Creating drops every table of the catalogs: an installation in use is kept unless the
// caller asked for it to go.
int RefuseCatalogsInUse(const std::string& prefix) {
    std::string error;
    std::vector<std::string> held;
    if (!FindCatalogsWithTables(prefix, held, error)) return Fail(error);
    if (held.empty()) return 0;
    return Fail("the catalogs " + JoinNames(held) +
                " hold tables already; nothing was changed. --replace drops every table in "
                "them, users and prices included, and creates them empty");
}

// The refusal of the character at `at` of text, which "settei2.ini" could not keep as given.
int RefuseCharacter(const std::string& text, size_t at) {
    size_t end = at;
    const char32_t character = NextCodePoint(text, end);
    return Fail(std::string(kSettei2FileName) + " cannot keep \"" + text.substr(at, end - at) +
                "\" (" + CodePointLabel(character) +
                ") of the folder or the connection as given; no catalog was created");
}

// A folder or credential that "settei2.ini" would give back otherwise than as given names
// another installation: the program would not find this one, and the catalogs would go
// where the other's are. The file is code page 932 and read to its first line break, and a
// ';' ends a field of the prefix, so a value holding one of those (values: those the prefix
// carries) is read back cut.
int RefuseUnkeptPrefix(const std::string& prefix, const std::vector<std::string>& values) {
    for (const std::string& value : values)
        if (const size_t at = value.find_first_of(";\r\n"); at != std::string::npos)
            return RefuseCharacter(value, at);
    const size_t at = FindUnkeptCp932Character(prefix);
    return at == std::string::npos ? 0 : RefuseCharacter(prefix, at);
}

// A catalog the user made read-only is never written, as no file the user protected is: the
// command that would write it is refused before it changes anything, naming it (exit status
// 2, as for a command line the tool cannot take). A server's catalogs are its own to refuse.
int RefuseReadOnlyCatalogs(const std::string& prefix, const std::vector<std::string>& catalogs) {
    if (EngineOf(prefix) != SqlEngine::Sqlite) return 0;
    for (const std::string& catalog : catalogs) {
        const std::string file =
            std::filesystem::path(SqliteCatalogFile(prefix, catalog)).lexically_normal();
        if (!IsReadOnlyFile(file)) continue;
        Fail(file + ": " + kErrPermissionDenied +
             " the catalog is read-only and is not written; nothing was changed");
        return 2;
    }
    return 0;
}

// The files of the command's folder named, as paths.
std::vector<std::string> FolderFiles(const Invocation& call, std::vector<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(call.folder + name);
    return paths;
}

int Create(const Invocation& call, const std::string& prefix, InstallUndo& undo,
           const std::vector<std::string>& values = {}) {
    if (int status = RefuseUnkeptPrefix(prefix, values)) return status;
    if (int status = RefuseReadOnlyCatalogs(prefix, InstallationCatalogs())) return status;
    const bool server = EngineOf(prefix) == SqlEngine::Postgres;
    if (server) CancelOnStop(prefix);
    std::string error;
    if (!call.replace) {
        if (int status = RefuseCatalogsInUse(prefix)) return status;
    } else if (server) {
        // The tool's own connections are let go of first: only others' count.
        DisconnectAllCatalogs();
        if (int status = RefuseSessions(prefix, {})) return status;
    }
    // What is there now comes back if anything below fails: the old installation under
    // --replace included, whose SQLite files are set aside rather than emptied, and whose
    // server tables are replaced all at once or not at all.
    const bool sqlite = EngineOf(prefix) == SqlEngine::Sqlite;
    const std::vector<std::string> settei2 = FolderFiles(call, {kSettei2FileName});
    if (!undo.KeepFiles(settei2, error) ||
        !(sqlite ? undo.SetCatalogsAside(prefix, error) : undo.NoteServerCatalogs(prefix, error)))
        return Fail(error);
    if (int status = AtStep("set-aside")) return status;
    if (int status = Writes(undo, settei2, [&] {
            return WriteSettei2(call.folder, prefix, error) ? 0 : Fail(error);
        }))
        return status;
    // On a server the catalogs are held as soon as they are all there, before their tables are
    // made; those connected meanwhile are refused as those connected before were.
    int refused = 0;
    const auto noSessions = [&](std::string& failed) {
        refused = RefuseSessions(prefix, OwnSessions(prefix));
        if (refused != 0) failed = "refused";
        return refused == 0;
    };
    if (server) {
        if (!MakeMissingCatalogs(prefix, error)) return Fail(error);
        if (int status = HoldServer(prefix, true)) return status;
    }
    if (int status = Writes(undo, CatalogPaths(prefix, InstallationCatalogs()), [&] {
            const std::function<bool(std::string&)> check =
                server && call.replace ? noSessions : std::function<bool(std::string&)>();
            if (CreateCatalogs(prefix, error, check)) return 0;
            return refused != 0 ? refused : Fail(error);
        }))
        return status;
    if (int status = AtStep("catalogs-made")) return status;
    std::printf("catalogs created; %s%s written\n", call.folder.c_str(), kSettei2FileName);
    return 0;
}

int RunDemo(const Invocation& call, InstallUndo& undo) {
    // The demo folder names its catalogs relative to itself, so it can be moved.
    const std::string prefix = SqlitePrefix("./");
    if (int status = Create(call, prefix, undo)) return status;
    std::string error;
    if (!undo.KeepFiles(FolderFiles(call, {kSetteiFileName, kATecFileName}), error))
        return Fail(error);
    if (int status = Writes(undo, CatalogPaths(prefix, {kUserCatalog}),
                            [&prefix] { return AddOneUser(prefix, kDemoUserId, kDemoPassword); }))
        return status;
    if (int status = AtStep("user-added")) return status;
    return FillMarket(prefix, kDemoMarket, undo);
}

int RunCreateSqlite(const Invocation& call, InstallUndo& undo) {
    return Create(call, SqlitePrefix(call.folder), undo, {call.folder});
}

int RunCreatePostgres(const Invocation& call, InstallUndo& undo) {
    std::string password;
    if (!ArgumentOrPassword(call, 3, "password of " + call.args[2], password))
        return Fail("no password on standard input");
    const std::string prefix =
        PostgresPrefix(call.args[0], static_cast<int>(call.numbers[1]), call.args[2], password);
    if (int status = HoldServer(prefix, true)) return status;
    return Create(call, prefix, undo, {call.args[0], call.args[2], password});
}

int RunUser(const Invocation& call, InstallUndo&) {
    std::string prefix;
    if (!ReadPrefix(prefix)) return Fail("cannot read settei2.ini");
    if (int status = RefuseReadOnlyCatalogs(prefix, {kUserCatalog})) return status;
    if (EngineOf(prefix) == SqlEngine::Postgres) {
        if (int status = HoldServer(prefix)) return status;
        CancelOnStop(prefix);
    }
    std::string password;
    if (!ArgumentOrPassword(call, 1, "password of " + call.args[0], password))
        return Fail("no password on standard input");
    // The program asks again for a sign-in without a password, so such a user could
    // never sign in.
    if (password.empty()) return Fail("the password is empty");
    return AddOneUser(prefix, call.args[0], password);
}

// A market goes into tables without one: its markets, issues and bars would meet those there.
int RefuseMarketThere(const Invocation& call, const std::string& prefix) {
    int64_t issues = 0;
    int64_t rows = 0;
    std::string error;
    if (!CountMarketRows(prefix, issues, rows, error)) return Fail(error);
    if (rows == 0) return 0;
    return Fail("the catalogs that " + call.folder + kSettei2FileName + " names hold a market " +
                "already (" + std::to_string(issues) + " issues); nothing was changed. market " +
                "fills an installation without one: create one in another folder, or empty " +
                "this one with \"kabuto-install create ... --replace\", which drops its users " +
                "too");
}

int RunMarket(const Invocation& call, InstallUndo& undo) {
    std::string prefix;
    if (!ReadPrefix(prefix)) return Fail("cannot read settei2.ini");
    const std::vector<std::string> catalogs = InstallationCatalogs();
    if (int status = RefuseReadOnlyCatalogs(prefix, {catalogs.begin(), catalogs.begin() + 3}))
        return status;
    const bool sqlite = EngineOf(prefix) == SqlEngine::Sqlite;
    if (!sqlite) {
        if (int status = HoldServer(prefix)) return status;
        CancelOnStop(prefix);
    }
    MarketSpec size{static_cast<int>(call.numbers[0]), static_cast<int>(call.numbers[1])};
    if (call.args.size() == 3) size.Seed = call.numbers[2];
    if (int status = RefuseMarketThere(call, prefix)) return status;
    // The tables were empty, so a market that does not finish is taken out again; SQLite's
    // files are copied first, since a full disk may refuse the deletion itself.
    std::string error;
    if (!undo.KeepFiles(FolderFiles(call, {kSetteiFileName, kATecFileName}), error))
        return Fail(error);
    if (sqlite) {
        if (!undo.CopyCatalogs(prefix, {catalogs.begin(), catalogs.begin() + 3}, error))
            return Fail("cannot keep a copy of the catalogs before the market goes in: " + error);
    } else if (!undo.NoteMarket(prefix, error)) {
        return Fail(error);
    }
    if (int status = AtStep("set-aside")) return status;
    return FillMarket(prefix, size, undo);
}

// The command lines the tool takes: the command, whether --pg is given, how many other
// arguments, whether --replace may be given, whether the folder is made when missing, and
// what runs.
struct CommandShape {
    const char* command;
    bool pg;
    size_t minArgs, maxArgs;
    bool replaceAllowed;
    bool makesFolder;
    int (*run)(const Invocation&, InstallUndo&);
};

const CommandShape kCommands[] = {
    {"demo", false, 0, 0, true, true, RunDemo},
    {"create", false, 0, 0, true, true, RunCreateSqlite},
    {"create", true, 3, 4, true, false, RunCreatePostgres},
    {"user", false, 1, 2, false, false, RunUser},
    {"market", false, 2, 3, false, false, RunMarket},
};

// A folder the command can write its files into; checked before any catalog is touched,
// so that a command that cannot finish leaves the catalogs as they were.
int CheckFolder(const std::string& folder, bool make) {
    std::string unmade;
    if (make) MakeFolders(folder, unmade);
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && access(folder.c_str(), W_OK | X_OK) == 0) return 0;
    return Fail(folder + ": " + FileErrorText(errno, folder));
}

// The refusal of a command whose folder's lock another holds, saying who and what to do.
int RefuseHeldFolder(const Invocation& call, const FolderLockOutcome& found) {
    const std::string process =
        found.HolderProcess > 0 ? " (process " + std::to_string(found.HolderProcess) + ")" : "";
    switch (found.Holder) {
        case FolderLockHolder::Program:
            Tell("Kabuto is running in " + call.folder + process +
                 "; nothing was changed. Close the program, then run the command again");
            break;
        case FolderLockHolder::InstallCommand:
            Tell("another kabuto-install command is working in " + call.folder + process +
                 "; nothing was changed. Wait for it to end, then run the command again");
            break;
        case FolderLockHolder::Unknown:
            Tell("Kabuto or another kabuto-install command is starting in " + call.folder +
                 "; nothing was changed. Run the command again once it has ended");
            break;
    }
    return kRefused;
}

// The refusal of a command whose folder's lock cannot be taken, saying why and what to do.
int RefuseLockFailure(const Invocation& call, const FolderLockOutcome& found) {
    const std::string lock = call.folder + kFolderLockFileName;
    const std::string why = lock + ": " + (found.Why.empty() ? "cannot be made" : found.Why);
    switch (found.Fault) {
        case FolderLockFault::NotAFile:
            return Fail(why + " (it is not a file, and is left as it is); nothing was changed. " +
                        "Rename it or move it elsewhere");
        case FolderLockFault::Unreadable:
            return Fail(why + "; nothing was changed. If neither Kabuto nor another " +
                        "kabuto-install command works in " + call.folder + ", remove this file");
        case FolderLockFault::Folder:
            break;
    }
    return Fail(why + "; nothing was changed");
}

// The folder made when the command makes it, checked, and its lock taken: the command's first
// change, the put-back of commands ended there before, comes after. A failure to make the folder
// or the lock is undone as any failure (what the command made goes); a lock another holds is
// refused as it is, since the folder is then the holder's.
struct EnterResult {
    int status = 0;
    bool refused = false;  // the lock was held: nothing is undone
};
EnterResult EnterFolder(const Invocation& call, bool makesFolder, InstallUndo& undo) {
    if (makesFolder) undo.NoteFolder(call.folder);
    if (int status = CheckFolder(call.folder, makesFolder)) return {status};
    FolderLockOutcome found;
    switch (TakeFolderLock(call.folder, kInstallToolName, found)) {
        case FolderLockResult::Taken:
            return {};
        case FolderLockResult::Held:
            return {RefuseHeldFolder(call, found), true};
        case FolderLockResult::Failed:
            break;
    }
    return {RefuseLockFailure(call, found)};
}

// The end of a command: what a failed or stopped one changed is undone, and the user told so.
// A stop that comes when a command without anything to undo has done its work leaves it done.
// A stopped command gives the stop signal's number above 128, as a shell counts it.
int Finish(const Invocation& call, InstallUndo& undo, int status) {
    EndCancelling();
    const int stop = StopSignal();
    if (status == 0 && (stop == 0 || !undo.Any())) {
        undo.Keep();
        return 0;
    }
    const int ended = stop != 0 ? 128 + stop : status;
    const std::string what = stop != 0 ? call.command + " was stopped by " + StopSignalName(stop)
                                       : call.command + " did not finish";
    const std::string asBefore = call.folder + " and its catalogs are as they were before it";
    if (!undo.Any()) {
        if (stop != 0) Tell(what + "; nothing was changed: " + asBefore);
        return ended;
    }
    bool changed = false;
    std::string error;
    std::string left;
    if (!undo.PutBack(changed, error, left)) {
        Tell("not all could be put back as it was before " + call.command + ": " + error +
             "; the next command of kabuto-install in " + call.folder + " tries again");
    } else if (!left.empty()) {
        Tell(what + "; " + left);
    } else if (changed) {
        Tell(what + " and was undone: " + asBefore);
    } else {
        Tell(what + "; nothing was changed: " + asBefore);
    }
    if (!undo.Found().empty()) Tell(undo.Found());
    return ended;
}

// What earlier commands in the folder left when a kill or a power cut ended them: the
// installation they were changing comes back, and is told of, before anything else is done.
// Not 0 when not all of it could come back (1), or another holds what it goes back into, or it
// is another user's to put back (refused, 2): the command then does nothing.
int PutBackEndedCommands(const std::string& folder) {
    int status = 0;
    for (const InstallUndo::Recovered& ended : InstallUndo::Recover(folder)) {
        if (!ended.OtherUser.empty()) {
            Tell("a kabuto-install command of " + ended.OtherUser + " was stopped in " + folder +
                 " before it finished, and only " + ended.OtherUser + " can put back what it " +
                 "changed (its journal is in " + ended.Journal + "); nothing was changed. Run " +
                 "the next kabuto-install command in " + folder + " as " + ended.OtherUser);
            status = kRefused;
            continue;
        }
        if (!ended.HeldServer.empty()) {
            Tell("an earlier " + ended.Command + " in " + folder + " was ended before it " +
                 "finished, and what it changed on the server is to be put back");
            status = RefuseHeldServer(ended.HeldServer);
            continue;
        }
        if (!ended.Unnoted.empty()) {
            Tell(ended.Unnoted +
                 " holds what an earlier kabuto-install set aside, with no note of "
                 "where it goes back; it is left as it is: look at what it holds "
                 "(an installation that was to be replaced) before removing it");
            continue;
        }
        const std::string what = "an earlier " +
                                 (ended.Command.empty() ? "command" : ended.Command) + " in " +
                                 folder + " was ended before it finished";
        const std::string found = ended.Found.empty() ? "" : "; " + ended.Found;
        if (!ended.Done) {
            Tell(what + ", and not all it changed could be put back: " + ended.Error +
                 "; nothing else was done");
            if (status == 0) status = 1;
        } else if (!ended.Left.empty()) {
            Tell(what + "; " + ended.Left + "; nothing else was done");
            if (status == 0) status = 1;
        } else if (ended.Changed) {
            Tell(what + "; what it had changed is put back now: " + folder +
                 " and its catalogs are as they were before it" + found);
        } else {
            Tell(what + "; it had changed nothing" + found);
        }
    }
    return status;
}

// The temporary folder, where the tool's runtime folders go.
std::string TemporaryFolder() {
    const char* temp = std::getenv("TMPDIR");
    std::string folder = temp && *temp ? temp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

constexpr const char* kRuntimeFolderPrefix = "kabuto-install-";

// The runtime folders of earlier commands that a kill ended: no running command holds them,
// and nothing is in them, as the tool puts nothing there. A folder of that name that holds
// anything is someone else's.
void RemoveEndedRuntimeFolders() {
    for (const InstallFolder& found : InstallFoldersIn(TemporaryFolder(), kRuntimeFolderPrefix)) {
        if (found.Owner != geteuid()) continue;
        const std::string folder = found.Path.substr(0, found.Path.size() - 1);
        const LockedFolder left = LockedFolder::TakeLeft(folder);
        if (left.Held()) rmdir(folder.c_str());
    }
}

int Run(int argc, char** argv) {
    if (argc < 3 || argv[2][0] == '\0') return Usage();
    // An option where the folder goes is a command line that left the folder out: taken as
    // one, it would make a folder of that name and create the catalogs there.
    for (const char* option : {"--pg", "--replace"})
        if (std::string_view(argv[2]) == option) return Usage();
    Invocation call = Parse(std::span<char*>(argv, static_cast<size_t>(argc)));
    // Relative SQLite folders in a connection prefix are the program's folder.
    SetAppPath(call.folder);
    for (const CommandShape& shape : kCommands) {
        if (call.command != shape.command || call.pg != shape.pg) continue;
        if (call.args.size() < shape.minArgs || call.args.size() > shape.maxArgs) break;
        if (call.replace && !shape.replaceAllowed) break;
        if (int status = ReadNumbers(call)) return status;
        InstallUndo undo(call.command, call.folder);
        // Held to the command's end, the undo included, and let go of before the tool ends.
        struct FolderLockRelease {
            ~FolderLockRelease() { ReleaseFolderLock(); }
        } release;
        EnterResult entered = EnterFolder(call, shape.makesFolder, undo);
        if (entered.refused) return entered.status;
        if (entered.status != 0) return Finish(call, undo, entered.status);
        PauseForTest("locked");
        if (int status = PutBackEndedCommands(call.folder)) return status;
        RemoveEndedRuntimeFolders();
        if (StopSignal() != 0) return Finish(call, undo, 1);
        // A put-back that took away the folder an ended command had made let go of the lock in
        // it: the command starts in the folder anew.
        if (!HoldsFolderLock()) {
            entered = EnterFolder(call, shape.makesFolder, undo);
            if (entered.refused) return entered.status;
            if (entered.status != 0) return Finish(call, undo, entered.status);
        }
        return Finish(call, undo, shape.run(call, undo));
    }
    return Usage();
}

// A runtime folder of the tool's own, for as long as it runs, where the system gave none (a
// root shell, a service). Qt's platform start looks there for a display server's socket and
// warns on the error stream when there is none; the tool shows no window and uses no runtime
// file, so an empty private folder serves, and its output stays its own lines. Other warnings
// of Qt still reach the user. It is locked while the tool runs, so that the next command
// removes it when a kill left it, and only then.
class PrivateRuntimeFolder {
  public:
    PrivateRuntimeFolder() {
        if (std::getenv("XDG_RUNTIME_DIR")) return;
        std::string error;
        folder_ = LockedFolder::Make(TemporaryFolder() + kRuntimeFolderPrefix + "XXXXXX", error);
        if (folder_.Held()) setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    }
    ~PrivateRuntimeFolder() { folder_.Remove(); }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  private:
    LockedFolder folder_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int status = 0;
    {
        const PrivateRuntimeFolder runtime;
        // After the last change to the environment, which the canceller's thread reads.
        WatchStopSignals();
        QApplication app(argc, argv);
        KeepCNumbers();
        StderrSink sink;
        SetMessageSink(&sink);
        status = Run(argc, argv);
        ResetDatabase();
    }
    if (status > 128) EndBySignal(status - 128);
    return status;
}
