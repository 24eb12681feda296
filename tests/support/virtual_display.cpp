/*
 * Runs an Xvfb server for as long as a VirtualDisplay lives and learns its display number from the
 * server's first output line. EnvironmentOn gives each child process (xwininfo, the copy of the
 * test) this process's environment with DISPLAY set to that display. RanOnVirtualDisplay uses a
 * VirtualDisplay to rerun the current test in a copy of this program when the selection clipboard
 * is missing.
 */
#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// How long the display or a copy of the test may take to come up or finish: each wait ends as
// soon as what it waits for is there, so only a loaded machine comes near these.
constexpr int kServerWaitMs = 60000;
constexpr int kCopyWaitMs = 300000;

QProcessEnvironment EnvironmentOn(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) return;
    // With -displayfd 1, Xvfb picks a free display itself and writes its number to standard
    // output, which server_ reads below.
    server_.start(server,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    // Polls in 200 ms steps until a whole line has come or 60 s have passed; if none comes,
    // readLine gives empty text and display_ stays empty.
    QElapsedTimer clock;
    clock.start();
    while (!server_.canReadLine() && clock.elapsed() < kServerWaitMs) server_.waitForReadyRead(200);
    const QString number = QString::fromUtf8(server_.readLine()).trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + number;
}

VirtualDisplay::~VirtualDisplay() {
    server_.kill();
    server_.waitForFinished(5000);
}

QString VirtualDisplay::WindowNames() const {
    QProcess list;
    list.setProcessEnvironment(EnvironmentOn(display_));
    list.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    list.waitForFinished(kServerWaitMs);
    return QString::fromUtf8(list.readAllStandardOutput());
}

bool RanOnVirtualDisplay() {
    // In the copy, which runs on xcb, the clipboard supports selection, so the copy goes on with
    // the test instead of starting yet another copy.
    if (QGuiApplication::clipboard()->supportsSelection()) return false;
    VirtualDisplay screen;
    if (screen.Display().isEmpty()) {
        ADD_FAILURE() << "no virtual X display (Xvfb) for the selection clipboard";
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') +
                         QString::fromUtf8(test->name());
    QProcess copy;
    QProcessEnvironment environment = EnvironmentOn(screen.Display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    // A filter of Suite.Name runs only this test in the copy, and the copy's output goes straight
    // to this process's own channels.
    copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool finished = copy.waitForFinished(kCopyWaitMs);
    EXPECT_TRUE(finished) << "the copy on the virtual display did not finish";
    if (!finished) copy.kill();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << "the test failed on the virtual display "
                                  << name.toStdString();
    return true;
}
