// ctest-labels: pfedit edges
// The portfolio's files on a full disk: a save from the portfolio window gives the file's
// error and the program's own, keeps the window open and "PF.txt" as it was, and saves once
// there is room; the news file keeps its old text and says so once.
#include "support/full_disk.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <memory>

#include "pf_fixture.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"

namespace {

std::string Read(const std::string& name) {
    std::string bytes;
    ReadWholeFile(AppPath() + name, bytes);
    return bytes;
}

class FullDiskPortfolio : public PfWindowFixture {
  protected:
    // The quantity of the first row typed anew, as the user does: double-click, type, Enter.
    static void TypeQuantity(FRM_PF& window, const char* text) {
        auto& grid = *window.findChild<FlexGrid*>("FGR_PF");
        const QPoint cell = grid.visualRect(grid.model()->index(0, kPfColQuantity)).center();
        QWidget* viewport = grid.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, cell);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell);
        auto* editor = window.findChild<QLineEdit*>("TXT_Edit");
        editor->clear();
        QTest::keyClicks(editor, QString::fromUtf8(text));
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

TEST_F(FullDiskPortfolio, ASaveThatFailedKeepsTheWindowAndTheFile) {
    const struct {
        const char* button;
        bool closes;  // when the save succeeds
    } saves[] = {{"CMD_Set", false}, {"CMD_OK", true}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.button);
        SetList(0, {{"3001211", 1, 450, 0, 0, 20240105}});
        ASSERT_TRUE(SavePfFile());
        const std::string before = Read(kPfFileName);
        FRM_PF window;
        window.SetTab(0);
        window.show();
        QApplication::setActiveWindow(&window);
        TypeQuantity(window, "5");
        auto* button = window.findChild<QPushButton*>(save.button);
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, kPfSaveQuestion, kAnswerOk)
            .Expect(MsgKind::Warn, kErrDiskFull)
            .Expect(MsgKind::Warn, kPfUpdateFailed);
        InjectAtomicWriteFault(8, ENOSPC);
        button->click();
        ClearAtomicWriteFault();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Read(kPfFileName), before);
        // The lists kept for the other windows and a later save are still the file's.
        EXPECT_EQ(Portfolio().PfLists[0].at(0).Quantity, 1);

        sink.Expect(MsgKind::OkCancel, kPfSaveQuestion, kAnswerOk);
        button->click();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(window.isVisible(), !save.closes);
        EXPECT_NE(Read(kPfFileName), before);
    }
}

TEST(FullDiskNews, TheNewsFileKeepsItsOldTextAndSaysSoOnce) {
    TempAppFolder folder;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder.File(kNewsFileName), "20240104\r\nold\r\n", error));
    News().LatestDataDate = 20240105;
    News().NewsText = "1301 東プ 銘柄1301 の新しいニュース\r\n";
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kErrDiskFull);
    InjectAtomicWriteFault(4, ENOSPC);
    EXPECT_FALSE(SaveNewsFile());
    ClearAtomicWriteFault();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Read(kNewsFileName), "20240104\r\nold\r\n");
}

}  // namespace
