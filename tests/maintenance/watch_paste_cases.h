#pragma once
// Letters pasted with the middle button into the issue attribute window's watch number,
// run on SQLite and on PostgreSQL: they never reach the box, the refusal is told, and the
// attribute row and the watch store keep the same number.
#include <QClipboard>
#include <QGuiApplication>

#include "issue_edit_window_fixture.h"
#include "maintenance/watch_numbers.h"
#include "support/virtual_display.h"

class WatchPaste : public IssueAttributes {
  protected:
    // The copy of the test on the virtual display makes a market of its own; the PostgreSQL
    // catalogs have fixed names, so this process, which waits for it, makes none.
    void SetUp() override {
        ranElsewhere_ = RanOnVirtualDisplay();
        if (!ranElsewhere_) IssueAttributes::SetUp();
    }
    void TearDown() override {
        if (!ranElsewhere_) IssueAttributes::TearDown();
    }
    bool ranElsewhere_ = false;
};

TEST_P(WatchPaste, LettersPastedWithTheMiddleButtonNeverReachTheWatchNumber) {
    if (ranElsewhere_) return;
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    SetWatch(true, "5");
    QLineEdit* box = Get<QLineEdit>("TXT_注目");
    QGuiApplication::clipboard()->setText(QStringLiteral("x9"), QClipboard::Selection);
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kInvalidChuumokuMessage);
    QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_EQ(TextOf("TXT_注目"), "5");
    Press("CMD_適用");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(Stored(id)[1], "5");
    EXPECT_EQ(FindChuumoku(id), "5");
}
