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
// demo and market then run the program's own analysis over every issue, so that the list
// shows its turns, rates and observations and DIR/ATec.dat is written, as after a run the
// user started. It runs without a session (no sign-in check; user 0 has no lines), on
// the offscreen platform, since its progress bar is a widget.
//
// demo and create refuse catalogs that hold tables already: --replace drops every table
// in them, users and prices included. A password left off the command line is read from
// standard input (one line), so that it never shows in the process list.
//
// A command that fails partway (a full disk, a file it cannot write, a server that refuses)
// is undone: DIR, its catalogs and the server are left as they were before it, an
// installation it was to replace included (InstallUndo).
//
// DIR is taken from where the command runs, and checked before anything is created or
// changed: demo and create on SQLite make it when missing, as their catalogs go there;
// the other commands need it to be there.
//
// "settei2.ini" holds the connection prefix, credentials included: it is written with
// mode 0600, its one line shifted as the program's GetSettei2 reads it back.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "install_undo.h"
#include "installation.h"
#include "platform/app_path.h"
#include "platform/cp932.h"
#include "platform/file_errors.h"
#include "platform/message_box.h"
#include "screening/atec_file.h"
#include "screening/manual_analysis.h"

namespace {

constexpr const char* kDemoUserId = "demo";
constexpr const char* kDemoPassword = "kabuto";

// The tool has no windows: messages of the program's routines go to the error stream.
class StderrSink : public MessageSink {
  public:
    int Show(MsgKind, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "kabuto-install: %s\n", text.c_str());
        return kAnswerOk;
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "kabuto-install: %s\n", message.c_str());
    return 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kabuto-install demo DIR [--replace]\n"
                 "       kabuto-install create DIR [--pg HOST PORT USER [PASSWORD]] [--replace]\n"
                 "       kabuto-install user DIR ID [PASSWORD]\n"
                 "       kabuto-install market DIR ISSUES DAYS [SEED]\n"
                 "A PASSWORD left out is read from standard input.\n");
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
};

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

// One line of standard input without its line end; on a terminal it is asked for and
// not echoed. False when the input ends before any line.
bool ReadPassword(const std::string& prompt, std::string& password) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fprintf(stderr, "%s: ", prompt.c_str());
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, password));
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

// The analysis run over every issue with the default settings, the five indicator
// options on and the indicators' period starting a year before the market's last day.
int AnalyseMarket(const std::string& prefix, const MarketSummary& summary) {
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
    const bool analysed = RunAnalysisLoop(sql);
    ClosePriceDatabases();
    if (!analysed) return Fail("the analysis run failed");
    std::printf("analysis: %d issues analysed, %s written\n", summary.IssueCount, kATecFileName);
    if (!KeepRatesStart(ratesStart)) return Fail(std::string("cannot write ") + kSetteiFileName);
    return 0;
}

int FillMarket(const std::string& prefix, const MarketSpec& size) {
    std::string error;
    MarketSummary summary;
    if (!FillSyntheticMarket(prefix, size, summary, error)) return Fail(error);
    std::printf("market: %d issues, %lld daily rows, %d to %d\n", summary.IssueCount,
                static_cast<long long>(summary.DailyRows), summary.FirstDate, summary.LastDate);
    return AnalyseMarket(prefix, summary);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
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

// The files of the command's folder named, as paths.
std::vector<std::string> FolderFiles(const Invocation& call, std::vector<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(call.folder + name);
    return paths;
}

int Create(const Invocation& call, const std::string& prefix, InstallUndo& undo,
           const std::vector<std::string>& values = {}) {
    if (int status = RefuseUnkeptPrefix(prefix, values)) return status;
    if (!call.replace) {
        if (int status = RefuseCatalogsInUse(prefix)) return status;
    }
    std::string error;
    // What is there now comes back if anything below fails: the old installation under
    // --replace included, whose SQLite files are set aside rather than emptied, and whose
    // server tables are replaced all at once or not at all.
    const bool sqlite = EngineOf(prefix) == SqlEngine::Sqlite;
    if (!undo.KeepFiles(FolderFiles(call, {kSettei2FileName}), error) ||
        !(sqlite ? undo.SetCatalogsAside(prefix, error) : undo.NoteServerCatalogs(prefix, error)))
        return Fail(error);
    if (!WriteSettei2(call.folder, prefix, error)) return Fail(error);
    if (!CreateCatalogs(prefix, error)) return Fail(error);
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
    if (int status = AddOneUser(prefix, kDemoUserId, kDemoPassword)) return status;
    return FillMarket(prefix, kDemoMarket);
}

int RunCreateSqlite(const Invocation& call, InstallUndo& undo) {
    return Create(call, SqlitePrefix(call.folder), undo, {call.folder});
}

int RunCreatePostgres(const Invocation& call, InstallUndo& undo) {
    std::string password;
    if (!ArgumentOrPassword(call, 3, "password of " + call.args[2], password))
        return Fail("no password on standard input");
    return Create(
        call, PostgresPrefix(call.args[0], std::atoi(call.args[1].c_str()), call.args[2], password),
        undo, {call.args[0], call.args[2], password});
}

int RunUser(const Invocation& call, InstallUndo&) {
    std::string prefix;
    if (!ReadPrefix(prefix)) return Fail("cannot read settei2.ini");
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
    MarketSpec size{std::atoi(call.args[0].c_str()), std::atoi(call.args[1].c_str())};
    if (call.args.size() == 3)
        size.Seed = static_cast<uint32_t>(std::strtoul(call.args[2].c_str(), nullptr, 10));
    if (size.Issues < 0 || size.Days < 1) return Usage();
    if (int status = RefuseMarketThere(call, prefix)) return status;
    // The tables were empty, so a market that does not finish is taken out again; SQLite's
    // files are copied first, since a full disk may refuse the deletion itself.
    std::string error;
    const bool sqlite = EngineOf(prefix) == SqlEngine::Sqlite;
    if (!undo.KeepFiles(FolderFiles(call, {kSetteiFileName, kATecFileName}), error))
        return Fail(error);
    if (sqlite) {
        const std::vector<std::string> catalogs = InstallationCatalogs();
        if (!undo.CopyCatalogs(prefix, {catalogs.begin(), catalogs.begin() + 3}, error))
            return Fail("cannot keep a copy of the catalogs before the market goes in: " + error +
                        "; nothing was changed");
    } else {
        undo.NoteMarket(prefix);
    }
    return FillMarket(prefix, size);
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
    if (make) QDir().mkpath(QString::fromStdString(folder));
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && access(folder.c_str(), W_OK | X_OK) == 0) return 0;
    return Fail(folder + ": " + FileErrorText(errno, folder));
}

// The end of a command: what a failed one made or changed is undone, and the user told so.
int Finish(const Invocation& call, InstallUndo& undo, int status) {
    if (status == 0) {
        undo.Keep();
        return 0;
    }
    if (!undo.Any()) return status;
    std::string error;
    if (undo.PutBack(error)) {
        std::fprintf(stderr,
                     "kabuto-install: %s did not finish and was undone: %s and its catalogs are "
                     "as they were before it\n",
                     call.command.c_str(), call.folder.c_str());
    } else {
        Fail("not all could be put back as it was before " + call.command + ": " + error);
    }
    return status;
}

int Run(int argc, char** argv) {
    if (argc < 3 || argv[2][0] == '\0') return Usage();
    // An option where the folder goes is a command line that left the folder out: taken as
    // one, it would make a folder of that name and create the catalogs there.
    for (const char* option : {"--pg", "--replace"})
        if (std::string_view(argv[2]) == option) return Usage();
    const Invocation call = Parse(std::span<char*>(argv, static_cast<size_t>(argc)));
    // Relative SQLite folders in a connection prefix are the program's folder.
    SetAppPath(call.folder);
    for (const CommandShape& shape : kCommands) {
        if (call.command != shape.command || call.pg != shape.pg) continue;
        if (call.args.size() < shape.minArgs || call.args.size() > shape.maxArgs) break;
        if (call.replace && !shape.replaceAllowed) break;
        InstallUndo undo;
        if (shape.makesFolder) undo.NoteFolder(call.folder);
        int status = CheckFolder(call.folder, shape.makesFolder);
        if (status == 0) status = shape.run(call, undo);
        return Finish(call, undo, status);
    }
    return Usage();
}

// A runtime folder of the tool's own, for as long as it runs, where the system gave none (a
// root shell, a service). Qt's platform start looks there for a display server's socket and
// warns on the error stream when there is none; the tool shows no window and uses no runtime
// file, so an empty private folder serves, and its output stays its own lines. Other warnings
// of Qt still reach the user.
class PrivateRuntimeFolder {
  public:
    PrivateRuntimeFolder() {
        if (std::getenv("XDG_RUNTIME_DIR")) return;
        const char* temp = std::getenv("TMPDIR");
        std::string name = std::string(temp && *temp ? temp : "/tmp") + "/kabuto-install-XXXXXX";
        if (!mkdtemp(name.data())) return;
        folder_ = name;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        if (!folder_.empty()) QDir(QString::fromStdString(folder_)).removeRecursively();
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  private:
    std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const PrivateRuntimeFolder runtime;
    QApplication app(argc, argv);
    StderrSink sink;
    SetMessageSink(&sink);
    const int status = Run(argc, argv);
    ResetDatabase();
    return status;
}
