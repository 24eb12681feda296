/*
 * Runs scripts/pg commands for the pg tests. ControlTestServer waits up to 90 seconds and succeeds
 * only on a normal exit with code 0, with standard error merged into the output. OwnTestServer
 * runs "start", keeps the KABUTO_PG_ variables the script printed, and stops that server by its
 * folder only if it kept any.
 */
#include "support/halted_server.h"

#include <QProcess>
#include <sstream>

#include "support/checkout_paths.h"

bool ControlTestServer(const char* command, std::string& output, const std::string& folder) {
    QProcess pg;
    pg.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KABUTO_PG_DIR"), QString::fromStdString(folder));
        pg.setProcessEnvironment(environment);
    }
    pg.start(QSourceDir() + QStringLiteral("/scripts/pg"), {QString::fromLatin1(command)});
    const bool finished = pg.waitForFinished(90'000);
    output = pg.readAll().toStdString();
    // The output is read first, and only then is a script still running past the wait killed.
    if (!finished) pg.kill();
    return finished && pg.exitStatus() == QProcess::NormalExit && pg.exitCode() == 0;
}

OwnTestServer::OwnTestServer() {
    ControlTestServer("start", output_);
    std::istringstream lines(output_);
    for (std::string line; std::getline(lines, line);) {
        const size_t is = line.find('=');
        if (line.rfind("export KABUTO_PG_", 0) != 0 || is == std::string::npos) continue;
        // Dropping "export " (7 characters): the line "export KABUTO_PG_PORT=5433" keys
        // "KABUTO_PG_PORT" to "5433".
        variables_[line.substr(7, is - 7)] = line.substr(is + 1);
    }
}

OwnTestServer::~OwnTestServer() {
    std::string output;
    if (Started()) ControlTestServer("stop", output, Folder());
}

std::string OwnTestServer::Folder() const {
    const auto found = variables_.find("KABUTO_PG_DIR");
    return found == variables_.end() ? "" : found->second;
}

bool OwnTestServer::NoPostgres() const {
    return !Started() && output_.find("the pg tests will skip") != std::string::npos;
}
