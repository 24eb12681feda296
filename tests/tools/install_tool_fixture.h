#pragma once
// kabuto-install run as a separate process against a folder of its own, on SQLite or on
// the throwaway PostgreSQL server.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/database.h"
#include "platform/atomic_file.h"
#include "support/checkout_paths.h"
#include "support/market_fixture.h"
#include "support/temp_folder.h"

using UserRows = std::vector<std::pair<std::string, std::string>>;

struct ToolRun {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it
    std::string out;
    std::string err;
};

// How the tool is run besides its arguments.
struct ToolOptions {
    std::string input;          // its standard input, closed after the text
    std::string workingFolder;  // where it runs (this process's own folder when empty)
    // The system's limit on the size of each file it writes: a disk that fills up.
    std::optional<size_t> fileSizeLimit;
    // Run as a root shell or a service runs it: without a runtime folder, with this temporary
    // folder (when not empty).
    bool withoutRuntimeFolder = false;
    std::string tempFolder;
    // The step where it waits for a signal (KABUTO_INSTALL_TEST_PAUSE); none when empty.
    std::string pauseAt;
};

// The tool running, paused at a step of its own until the test sends it a signal there.
class PausedTool {
  public:
    // False when it did not reach the step (it ended before, or hung); the test then fails.
    bool Start(const std::vector<std::string>& args, const ToolOptions& options);
    // The signal sent; then the run, once it has ended.
    ToolRun Signal(int signal);
    ~PausedTool() {
        if (tool_.state() != QProcess::NotRunning) {
            tool_.kill();
            tool_.waitForFinished();
        }
    }

  private:
    QProcess tool_;
    std::string err_;
};

class InstallTool : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        if (GetParam() == TestEngine::Postgres && PostgresTestPrefix().empty())
            GTEST_SKIP() << "no PostgreSQL test server";
    }
    void TearDown() override { ResetDatabase(); }

    static std::string Env(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    }

    // Runs the tool with args, standard input given the text and then closed, in the
    // folder workingFolder (this process's own when empty).
    static ToolRun Run(const std::vector<std::string>& args, const std::string& input = {},
                       const std::string& workingFolder = {}) {
        ToolOptions options;
        options.input = input;
        options.workingFolder = workingFolder;
        return Run(args, options);
    }
    static ToolRun Run(const std::vector<std::string>& args, const ToolOptions& options) {
        QProcess tool;
        ToolRun run;
        if (!StartTool(tool, args, options)) return run;
        if (!tool.waitForFinished(120000)) return run;
        return Ended(tool);
    }
    // Runs the tool until it pauses at step, where it is sent signal.
    static ToolRun RunStopped(const std::vector<std::string>& args, const std::string& step,
                              int signal, ToolOptions options = {}) {
        options.pauseAt = step;
        PausedTool tool;
        if (!tool.Start(args, options)) {
            ADD_FAILURE() << "the tool did not pause at " << step;
            return tool.Signal(SIGKILL);
        }
        return tool.Signal(signal);
    }

  public:
    // Starts the tool with args as options say, standard input given and then closed.
    static bool StartTool(QProcess& tool, const std::vector<std::string>& args,
                          const ToolOptions& options) {
        // The tool drops tables: this process lets go of its connections first.
        ResetDatabase();
        QStringList arguments;
        for (const std::string& arg : args) arguments << QString::fromStdString(arg);
        if (!options.workingFolder.empty())
            tool.setWorkingDirectory(QString::fromStdString(options.workingFolder));
        if (options.fileSizeLimit) {
            const rlim_t limit = *options.fileSizeLimit;
            tool.setChildProcessModifier([limit] {
                // Past the limit the system would end the process; ignored, the write fails.
                signal(SIGXFSZ, SIG_IGN);
                rlimit size{};
                getrlimit(RLIMIT_FSIZE, &size);
                size.rlim_cur = limit;
                setrlimit(RLIMIT_FSIZE, &size);
            });
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (options.withoutRuntimeFolder) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            if (!options.tempFolder.empty())
                environment.insert(QStringLiteral("TMPDIR"),
                                   QString::fromStdString(options.tempFolder));
        }
        if (!options.pauseAt.empty())
            environment.insert(QStringLiteral("KABUTO_INSTALL_TEST_PAUSE"),
                               QString::fromStdString(options.pauseAt));
        tool.setProcessEnvironment(environment);
        tool.start(QBinaryDir() + QStringLiteral("/kabuto-install"), arguments);
        if (!tool.waitForStarted(10000)) return false;
        const std::string& input = options.input;
        tool.write(input.data(), static_cast<qint64>(input.size()));
        // Written now: the caller may not wait on the tool until it has read it.
        if (!input.empty()) tool.waitForBytesWritten(10000);
        tool.closeWriteChannel();
        return true;
    }
    // The run of a tool that has ended; err follows what was read of it before.
    static ToolRun Ended(QProcess& tool, const std::string& errBefore = {}) {
        ToolRun run;
        const bool signalled = tool.exitStatus() == QProcess::CrashExit;
        run.exitCode = signalled ? -1 : tool.exitCode();
        run.signal = signalled ? tool.exitCode() : 0;
        run.out = tool.readAllStandardOutput().toStdString();
        run.err = errBefore + tool.readAllStandardError().toStdString();
        return run;
    }

  protected:
    // The create command of the engine for folder (the test's own when empty);
    // PostgreSQL's password comes from standard input.
    std::vector<std::string> CreateArgs(const std::string& folder = {}) const {
        const std::string target = folder.empty() ? folder_.Path() : folder;
        if (GetParam() == TestEngine::Sqlite) return {"create", target};
        return {"create",
                target,
                "--pg",
                Env("KABUTO_PG_HOST"),
                Env("KABUTO_PG_PORT"),
                Env("KABUTO_PG_USER")};
    }
    std::string CreateInput() const {
        return GetParam() == TestEngine::Sqlite ? "" : Env("KABUTO_PG_PASSWORD") + "\n";
    }
    // An installation with its tables empty. The PostgreSQL server keeps the catalogs of
    // the tests before, so there it is a replacement.
    ToolRun CreateFresh() const {
        std::vector<std::string> args = CreateArgs();
        if (GetParam() == TestEngine::Postgres) args.push_back("--replace");
        return Run(args, CreateInput());
    }

    // The (ID, password) rows of the user catalog that settei2.ini names.
    static UserRows Users() {
        UserRows users;
        RecordsetPtr rows;
        std::string error;
        const std::string connection = CatalogConnectionString(GetSettei2(), kUserCatalog);
        if (!RunCatalogSql(connection,
                           "SELECT velm_user_id, velm_user_pwd FROM velm_user_test ORDER BY "
                           "velm_user_test_id",
                           {}, &rows, error)) {
            ADD_FAILURE() << error;
            return users;
        }
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            users.emplace_back(FieldText(rows->Field(0)), FieldText(rows->Field(1)));
        return users;
    }

    TempAppFolder folder_;
};

inline bool PausedTool::Start(const std::vector<std::string>& args, const ToolOptions& options) {
    if (!InstallTool::StartTool(tool_, args, options)) return false;
    const std::string paused = "kabuto-install: test pause at " + options.pauseAt + "\n";
    tool_.setReadChannel(QProcess::StandardError);
    while (err_.find(paused) == std::string::npos) {
        if (!tool_.waitForReadyRead(120000)) return false;
        err_ += tool_.readAllStandardError().toStdString();
    }
    return true;
}

inline ToolRun PausedTool::Signal(int signal) {
    // A tool that has ended has no process to signal (and pid 0 would be this process's group).
    if (tool_.state() != QProcess::NotRunning && tool_.processId() > 0)
        ::kill(static_cast<pid_t>(tool_.processId()), signal);
    tool_.waitForFinished(120000);
    return InstallTool::Ended(tool_, err_);
}
