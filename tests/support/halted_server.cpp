#include "support/halted_server.h"

#include <QProcess>

#include "support/checkout_paths.h"

bool ControlTestServer(const char* command, std::string& output) {
    QProcess pg;
    pg.setProcessChannelMode(QProcess::MergedChannels);
    pg.start(QSourceDir() + QStringLiteral("/scripts/pg"), {QString::fromLatin1(command)});
    const bool finished = pg.waitForFinished(90'000);
    output = pg.readAll().toStdString();
    if (!finished) pg.kill();
    return finished && pg.exitStatus() == QProcess::NormalExit && pg.exitCode() == 0;
}
