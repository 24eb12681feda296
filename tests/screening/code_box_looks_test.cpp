// ctest-labels: looks issuesearch
// The issue search's code box shows a four-digit code whole in the box's own font.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>

#include "screening/issue_search_window.h"
#include "ui/list_dialogs.h"

namespace {

// The width text takes in the box's own font, with the cursor after it.
int Needed(const QLineEdit& box, const QString& text) {
    return QFontMetrics(box.font()).horizontalAdvance(text) + 1;
}

}  // namespace

TEST(CodeBoxLooksTest, TheCodeBoxHoldsTheWidestFourDigits) {
    FRM_銘柄検索& window = IssueSearchWindow();
    const QLineEdit& code = *window.findChild<QLineEdit*>("TXT_Code");
    ASSERT_EQ(code.maxLength(), 4);
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        EXPECT_LE(Needed(code, QString(4, digit)), LineEditTextRoom(code)) << digit.toLatin1();
    // The box keeps its place and grows to the right only, inside the window.
    EXPECT_EQ(code.x(), 112);
    EXPECT_LE(code.geometry().right(), window.width());
}
