// ctest-labels: looks
// The demo installation's settings agree with the list it made: the user settings window
// shows the start date of the rates that the demo's analysis worked out, and keeps it.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <string>

#include "foundation/database.h"
#include "screening/user_settings_fixture.h"
#include "support/checkout_paths.h"

namespace {

// The last market day the tool reports ("market: … rows, FIRST to LAST"), a year earlier,
// as the analysis takes it: "yyyy/mm/dd".
std::string YearBeforeLastDay(const std::string& report) {
    const size_t to = report.find(" to ");
    if (to == std::string::npos) return {};
    const int last = std::stoi(report.substr(to + 4, 8));
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", last / 10000 - 1, last / 100 % 100,
                  last % 100);
    return text;
}

class DemoSettings : public UserSettingsFixture {};

TEST_F(DemoSettings, TheWindowShowsAndKeepsTheStartOfTheDemosRates) {
    QProcess tool;
    tool.start(QBinaryDir() + QStringLiteral("/kabuto-install"),
               {QStringLiteral("demo"), QString::fromStdString(folder.Path())});
    ASSERT_TRUE(tool.waitForFinished(600000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ResetDatabase();
    const std::string start = YearBeforeLastDay(tool.readAllStandardOutput().toStdString());
    ASSERT_FALSE(start.empty());

    LogonPair logon;
    LoadSettei(logon);
    Open();
    window->Tabs()->setCurrentIndex(2);
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QStringLiteral("/tmp/looks-demo-settings.png")));
    // "yy/MM/dd" on the screen.
    EXPECT_EQ(Get<QDateEdit>("DPC_開始")->text().toStdString(), start.substr(2));

    QTest::mouseClick(Get("CMD_OK"), Qt::LeftButton);
    Settei().Record.UserSettei.DPC_開始.clear();
    LoadSettei(logon);
    EXPECT_EQ(Settei().Record.UserSettei.DPC_開始, start);
}

}  // namespace
