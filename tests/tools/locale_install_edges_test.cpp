// ctest-labels: tools edges locale
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <map>
#include <string>

#include "foundation/settei2_file.h"
#include "locale_install_cases.h"
#include "platform/atomic_file.h"
#include "support/checkout_paths.h"
#include "support/temp_folder.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LocaleInstall, testing::Values(TestEngine::Sqlite));

namespace {

// What one run of `kabuto-install demo` leaves: its report, its files but the catalogs and the
// connection file (both name the folder), and every row of its catalogs.
struct DemoRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    std::vector<std::vector<FieldValue>> rows;
};

DemoRun RunDemo(const QProcessEnvironment& environment) {
    DemoRun run;
    const TempAppFolder folder;
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QBinaryDir() + QStringLiteral("/kabuto-install"),
               {QStringLiteral("demo"), QString::fromStdString(folder.Path())});
    if (!tool.waitForFinished(600000)) return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    for (size_t at = run.out.find(folder.Path()); at != std::string::npos;
         at = run.out.find(folder.Path()))
        run.out.replace(at, folder.Path().size(), "DIR/");
    QDirIterator files(QString::fromStdString(folder.Path()), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const std::string name =
            QDir(QString::fromStdString(folder.Path())).relativeFilePath(path).toStdString();
        if (name == kSettei2FileName || name.ends_with(".sqlite3")) continue;
        ReadWholeFile(path.toStdString(), run.files[name]);
    }
    if (run.exitCode != 0) return run;
    const std::string prefix = GetSettei2();
    run.rows = MarketTableRows(prefix);
    RecordsetPtr users;
    std::string error;
    EXPECT_TRUE(RunCatalogSql(CatalogConnectionString(prefix, kUserCatalog),
                              "SELECT * FROM velm_user_test ORDER BY 1", {}, &users, error))
        << error;
    for (int r = 0; users && r < users->RecordCount(); ++r) run.rows.push_back(users->Row(r));
    ResetDatabase();
    return run;
}

// A new user's first `scripts/run` on a machine whose locale writes a decimal comma: the demo
// installation is made, and it is the one made under "C", down to its report and its files.
TEST(LocaleDemo, TheDemoMadeUnderTheCommaLocaleIsTheOneMadeUnderC) {
    KABUTO_REQUIRE_COMMA_LOCALE();
    QProcessEnvironment c = QProcessEnvironment::systemEnvironment();
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const DemoRun inC = RunDemo(c);
    ASSERT_EQ(inC.exitCode, 0) << inC.err;
    ASSERT_FALSE(inC.rows.empty());
    const DemoRun underComma = RunDemo(WithCommaLocale(QProcessEnvironment::systemEnvironment()));
    ASSERT_EQ(underComma.exitCode, 0) << underComma.err;
    EXPECT_EQ(underComma.err, inC.err);
    EXPECT_EQ(underComma.out, inC.out);
    EXPECT_TRUE(underComma.files == inC.files);
    EXPECT_EQ(underComma.rows.size(), inC.rows.size());
    EXPECT_TRUE(underComma.rows == inC.rows);
}

}  // namespace
