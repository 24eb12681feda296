#pragma once
// A print to the PDF printer that fails, and the same print once the cause has gone: the list
// and both ways of printing a chart, the print files of the program's folder, and whether a
// file holds a whole document.
#include <QDir>
#include <QFile>
#include <functional>

#include "printing/list_print_fixture.h"

class FailedPrintFixture : public ListPrintFixture {
  protected:
    struct PrintKind {
        const char* name;
        int view;     // the toolbar button of the view printed: 0 the list
        bool redraw;  // a chart drawn again on the printer, else copied as a picture
    };
    static constexpr PrintKind kPrintKinds[] = {
        {"the list", 0, false},
        {"a chart drawn again", 5, true},
        {"a chart as a picture", 5, false},
    };

    QStringList PrintFiles() {
        return QDir(QString::fromStdString(market.Path())).entryList({"print*.pdf"}, QDir::Files);
    }
    // The PDF printer's file ends with the document's trailer when it was written whole.
    bool Whole(const QString& name) {
        QFile file(QString::fromStdString(market.Path()) + "/" + name);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
    }

    // Each kind of print, on rows 2 and 3 of the list: while fail() (which makes the cause and
    // returns it held, or false where it cannot be made) holds, the print says `words` and
    // leaves no file; after, it writes one whole file.
    void FailThenPrint(const char* words, const std::function<std::shared_ptr<void>()>& fail) {
        SelectRows(2, 3);
        for (const PrintKind& print : kPrintKinds) {
            SCOPED_TRACE(print.name);
            if (print.view) Press(print.view);
            Settei().Record.UserSettei.OPT_精細 = print.redraw ? -1 : 0;
            const QStringList before = PrintFiles();
            {
                const std::shared_ptr<void> cause = fail();
                if (!cause) return;
                sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk)
                    .Expect(MsgKind::Warn, words);
                Press(19);
                EXPECT_TRUE(sink.AllShown());
            }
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
};
