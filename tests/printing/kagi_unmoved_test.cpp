// ctest-labels: chartprint edges
// An issue whose closes never move the kagi line by its reversal width, as closes near 1.8e19
// that differ by two representable steps: its kagi chart has no stroke. Where its daily chart
// draws, the kagi views and the printed pages say in the chart's place that there is no line,
// instead of staying blank as for an issue without bars, which stays blank.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <cfloat>
#include <cmath>
#include <string>

#include "analysis/state.h"
#include "drawing/kagi_chart.h"
#include "drawing/pane_images.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "platform/app_path.h"
#include "platform/printers.h"
#include "printing/chart_print.h"
#include "printing/state.h"
#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/chart_window.h"

namespace {

class KagiUnmovedTest : public ChartViewFixture {
  protected:
    void SetUp() override {
        ChartViewFixture::SetUp();
        Settei().PrinterNames = {kPdfPrinterName};
        // Rising and falling days in turn between two prices two steps apart.
        const double high = std::nextafter(1.8e19, DBL_MAX);
        const double low = std::nextafter(std::nextafter(high, 0.0), 0.0);
        for (const int64_t rising : {0, 1}) {
            std::string sql =
                "UPDATE TBL日次 SET 始値 = ?, 高値 = ?, 安値 = ?, 終値 = ? WHERE 銘柄ID = ? AND "
                "日付 % 2 = ?";
            RecordsetPtr none;
            ASSERT_TRUE(ExecuteSql(
                Database().DailyConnection, sql, none,
                {rising ? low : high, high, low, rising ? high : low, IssueIdOfRow(1), rising}));
        }
    }

    std::string IssueIdOfRow(int row) {
        return FieldText(IssueList().IssueListRecordset->Row(PositionOfRow(row)).at(0));
    }
    void Choose(int kind, const char* item) { FindChartWindow(kind)->MenuItem(item)->trigger(); }

    static int64_t Ink(const QImage& image) {
        int64_t ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
        return ink;
    }
    int64_t KagiPaneInk() { return Ink(FindChartWindow(4)->PricePane().image()); }

    // The text of the view printed by redraw; the file is removed.
    static std::string PrintedText() {
        PrintSettei settings;
        settings.OPT_縦 = -1;
        settings.TXT_Count = 1;
        PrintChartsRedraw(settings);
        const QString path = QString::fromStdString(AppPath() + kPdfPrintFileName);
        QProcess text;
        text.start("pdftotext", {path, "-"});
        text.waitForFinished(60000);
        QFile::remove(path);
        return text.readAllStandardOutput().toStdString();
    }
    static bool Says(const std::string& text) {
        return text.find(kKagiUnmovedText) != std::string::npos;
    }
};

TEST_F(KagiUnmovedTest, TheKagiViewsAndTheirPagesSayThereIsNoLine) {
    SelectRows(1, 1);
    for (const int code : {4, 8, 11}) {
        Press(code);
        ASSERT_EQ(Views().ViewKind, code);
        EXPECT_EQ(Series().KagiSeries.Count, 0) << code;
        EXPECT_GT(KagiPaneInk(), 200) << code;
        RedrawChart(4);
        EXPECT_GT(KagiPaneInk(), 200) << "drawn again, view " << code;
        EXPECT_TRUE(Says(PrintedText())) << code;
        EXPECT_TRUE(FindChartWindow(4)->grab().save(
            ReviewPath(("kagi_unmoved_view" + std::to_string(code) + ".png").c_str())));
    }
    EXPECT_GT(Series().DailySeries.Count, 0);

    SelectRows(1, 3);
    Press(4);
    Choose(4, "MNU_表示銘柄数004");
    ASSERT_EQ(Views().ViewKind, 104);
    EXPECT_GT(Ink(FindChartWindow(4)->Cell(0).image()), 200);
    EXPECT_TRUE(Says(PrintedText()));
    EXPECT_TRUE(sink.Shown().empty());
}

// The note belongs to the chart it was drawn for: the next issue, without bars, is blank.
TEST_F(KagiUnmovedTest, AnIssueWithoutBarsAfterItStaysBlank) {
    SelectRows(1, 2);
    Press(4);
    ASSERT_GT(KagiPaneInk(), 200);
    std::string sql = "DELETE FROM TBL日次 WHERE 銘柄ID = ?";
    RecordsetPtr none;
    ASSERT_TRUE(ExecuteSql(Database().DailyConnection, sql, none, {IssueIdOfRow(2)}));
    Press(25);  // the next issue
    EXPECT_EQ(KagiPaneInk(), 0);
    RedrawChart(4);
    EXPECT_EQ(KagiPaneInk(), 0);
    EXPECT_FALSE(Says(PrintedText()));
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
