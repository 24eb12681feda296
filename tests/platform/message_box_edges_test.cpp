// ctest-labels: util edges
// A message shows its text as written: a text that looks like markup (an issue name, a file
// name, a database error quoting a statement) is never read as formatting.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "platform/message_box.h"
#include "support/modal.h"
#include "support/scripted_sink.h"

namespace {

TEST(MessageBoxText, MarkupInTheTextIsShownAsWritten) {
    const QString text = QStringLiteral("<b>銘柄</b> & <i>a.txt</i> を読めません。");
    MessageSink* scripted = SetMessageSink(nullptr);  // the real QMessageBox
    Qt::TextFormat format = Qt::RichText;
    int shownWidth = 0;
    int writtenWidth = 0;
    AnswerNextModalNamed(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
        auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        format = label->textFormat();
        shownWidth = label->sizeHint().width();
        writtenWidth = QFontMetrics(label->font()).horizontalAdvance(text);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    MsgWarn(text.toStdString());
    SetMessageSink(scripted);
    EXPECT_EQ(format, Qt::PlainText);
    // Formatted, the tags would take no room and the label would be narrower than the text.
    EXPECT_GE(shownWidth, writtenWidth);
}

}  // namespace
