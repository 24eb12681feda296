// ctest-labels: listprint edges
// Printing to the PDF printer on a full disk: a print whose file could not be written whole
// leaves no file behind and tells why, the list and both ways of printing a chart alike; the
// same print works once there is room.
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include "platform/file_errors.h"
#include "printing/list_print_fixture.h"

namespace {

class FullDiskPrint : public ListPrintFixture {
  protected:
    QStringList PrintFiles() {
        return QDir(QString::fromStdString(market.Path())).entryList({"print*.pdf"}, QDir::Files);
    }
    // The PDF printer's file ends with the document's trailer when it was written whole.
    bool Whole(const QString& name) {
        QFile file(QString::fromStdString(market.Path()) + "/" + name);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
    }
};

TEST_F(FullDiskPrint, AFailedPrintLeavesNoFileAndSaysWhy) {
    const struct {
        const char* name;
        int view;     // the toolbar button of the view printed: 0 the list
        bool redraw;  // a chart drawn again on the printer, else copied as a picture
    } prints[] = {
        {"the list", 0, false},
        {"a chart drawn again", 5, true},
        {"a chart as a picture", 5, false},
    };
    SelectRows(2, 3);
    for (const auto& print : prints) {
        SCOPED_TRACE(print.name);
        if (print.view) Press(print.view);
        Settei().Record.UserSettei.OPT_精細 = print.redraw ? -1 : 0;
        const QStringList before = PrintFiles();
        sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk)
            .Expect(MsgKind::Warn, kErrDiskFull);
        {
            FileSizeLimit full(512);
            Press(19);
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(PrintFiles(), before);

        sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk);
        Press(19);
        EXPECT_TRUE(sink.AllShown());
        const QStringList after = PrintFiles();
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const QString& name : after) {
            if (before.contains(name)) continue;
            EXPECT_TRUE(Whole(name)) << name.toStdString();
        }
    }
}

}  // namespace
