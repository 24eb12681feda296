/*
 * Converts layout coordinates in twips to pixels to place and name controls, and sets up the
 * shared look of list dialogs: a grid styled for whole-row selection, an etched separator line,
 * and a modal fixed-size window. WidenToShowDigits works out the room a line edit really gives its
 * text with LineEditTextRoom, then grows the box to the right until its longest digit value fits.
 * Each routine works only on the widgets it is handed and keeps no state of its own.
 */
#include "ui/list_dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "platform/flex_grid.h"
#include "platform/twips.h"

namespace {

constexpr uint32_t kCyan = 0xFFFF00;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kSeparatorHeight = 30;
// A line edit sets its text this far inside its contents on either side.
constexpr int kLineEditMargin = 2;

}  // namespace

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

void PlaceWidget(QWidget* control, const char* name, int left, int top, int width, int height) {
    // An empty name leaves any existing object name in place.
    if (*name) control->setObjectName(Utf8(name));
    control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                         TwipsToPixels(height));
}

int LineEditTextRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.contentsRect();
    // The frame option is rebuilt the way the line edit builds its own, so subElementRect returns
    // the same contents rectangle the box lays its text in; a box without a frame has no frame
    // width.
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    const QMargins text = box.textMargins();
    return box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box).width() -
           text.left() - text.right() - 2 * kLineEditMargin;
}

// Takes the widest of the ten digits, not one fixed digit. For example, a widest digit of 7 px and
// a maxLength of 9 need 7 × 9 + 1 = 64 px; with 58 px of room, the box grows by 6 px.
int WidenToShowDigits(QLineEdit* box) {
    const QFontMetrics metrics(box->font());
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    // The cursor stands after the last digit.
    const int needed = digit * box->maxLength() + 1;
    const int room = LineEditTextRoom(*box);
    // resize keeps the top-left corner, so only the right edge moves.
    if (needed > room) box->resize(box->width() + needed - room, box->height());
    // QRect::right is inclusive, hence the + 1.
    return box->geometry().right() + 1;
}

void StyleListGrid(FlexGrid& grid) {
    grid.SetSelectionByRow(true);
    grid.SetBackColorSel(kCyan);
    grid.SetForeColorSel(kBlack);
    grid.SetBackColor(kWhite);
}

void AddSeparator(QWidget* parent, int left, int top, int width) {
    auto* line = PlaceControl(new QFrame(parent), "LIN_区切", left, top, width, kSeparatorHeight);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
}

void SetUpListDialog(QDialog& dialog, const char* name, const char* caption, int width,
                     int height) {
    dialog.setObjectName(Utf8(name));
    dialog.setWindowTitle(Utf8(caption));
    dialog.setModal(true);
    // A fixed size keeps the user from resizing the window, so the twips layout stays as placed.
    dialog.setFixedSize(TwipsToPixels(width), TwipsToPixels(height));
}
