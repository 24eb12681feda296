#pragma once
// The input-box routines every dialog shares: whole-number boxes with an up-down
// spinner, 1..100 boxes, min/max pairs, the boxes of free text, the start/end date pair, check
// boxes that enable a companion box, the enabled and disabled look, and the in-grid cell editor.
// Each routine works on the controls it is handed and keeps no state of its own.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/cp932.h"

class QAbstractButton;
class QAbstractItemView;
class QModelIndex;
class QDateTimeEdit;
class QEvent;
class QLineEdit;
class QToolButton;

// Whole-number boxes run from 0 to this; 1..100 boxes hold watch numbers.
constexpr double kIntegerBoxMax = 999999999;
// What a number box says of a text that is no number, typed or pasted.
inline constexpr const char* kNotNumericMessage = "数値を入力してください。";
constexpr int kPercentMin = 1;
constexpr int kPercentMax = 100;

void FormatIntegerBox(QLineEdit* box);
void FormatCappedIntegerBox(QLineEdit* box);
void FormatPercentBox(QLineEdit* box);
void SpinUp(QLineEdit* box);
void SpinDown(QLineEdit* box);
void SpinUpPercent(QLineEdit* box);
void SpinDownPercent(QLineEdit* box);
void RaiseMaxToMin(QLineEdit* minBox, QLineEdit* maxBox);
void LowerMinToMax(QLineEdit* minBox, QLineEdit* maxBox);
void LowerDecimalMinToMax(QLineEdit* minBox, QLineEdit* maxBox);
bool CheckIntegerBox(QLineEdit* box);
bool CheckDecimalBox(QLineEdit* box);
// The barrier boxes of the main window against the price range the chart's price pane
// shows (pane units: prices divided by the divisor). Only views 4 to 7 have such a pane.
bool CheckPriceInRange(int viewKind, double paneScaleTop, double paneScaleHeight,
                       QLineEdit* lowerBox, QLineEdit* upperBox);
void SelectAllText(QWidget* control);
// Every box whose text ends up in a code page 932 file ("Settei.ini", "memo.ini", and
// "News.txt" through the issue names) is checked here before anything is stored: false,
// with a refusal that names the first character the file could not keep as typed, or a NUL
// (which no file, statement or condition of the program keeps), and that character selected
// in the box, whose text stays as it is. reading is how that file is read back: the text
// stores keep the single bytes only Windows reads.
bool CheckCp932Box(QLineEdit* box, Cp932Reading reading = Cp932Reading::Strict);
void SetEnabledLook(QWidget* control);
void SetDisabledLook(QWidget* dialog, QWidget* control);
void EnableByCheck(QWidget* dialog, QAbstractButton* check, QWidget* control);
void CopyEnabled(QWidget* source, QWidget* target);
// The dialog's DPC_開始 / DPC_終了 pair: the end never precedes the start.
void KeepEndAfterStart(QWidget* dialog);
void KeepStartBeforeEnd(QWidget* dialog);
// Opens editor over grid's current cell for the key (a character code) that started the
// edit: space keeps the cell's value selected, any other key starts a new value with it.
// The editor keeps that cell as its own.
void PlaceCellEditor(int keyCode, QWidget* editor, QAbstractItemView* grid);
// The cell an editor was opened over: a click elsewhere while a refused value holds the
// editor open moves the grid's current cell, but the value still lands in this one.
QModelIndex EditedCell(const QWidget* editor, const QAbstractItemView* grid);
// Lays an open editor over its cell again, after the rows moved under it.
void FitCellEditor(QWidget* editor, QAbstractItemView* grid);

// The up-down spinner beside a box; its arrows repeat while held.
class UpDownSpinner : public QWidget {
  public:
    explicit UpDownSpinner(QWidget* parent = nullptr);
    void OnUp(std::function<void()> action) { up_ = std::move(action); }
    void OnDown(std::function<void()> action) { down_ = std::move(action); }
    QToolButton* UpButton() const { return upButton_; }
    QToolButton* DownButton() const { return downButton_; }

  private:
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
    std::function<void()> up_;
    std::function<void()> down_;
};

// Which characters a numeric box takes while typing. A security code's box takes full-width
// digits too, which its check makes narrow: a code pasted in them is a code all the same.
enum class NumericKeys { Digits, Signed, SignedDecimal, CodeDigits };
// True when typing `inserted` over the selection [selStart, selStart + selLength) of text
// keeps only what the box takes: digits, a leading minus, one decimal point.
bool AcceptsTyping(NumericKeys keys, std::u16string_view text, int selStart, int selLength,
                   std::u16string_view inserted);
// The number of characters a box takes, typed or pasted, where a window keeps it apart from
// the box's maxLength: a stored text longer than that is then shown as it is, not cut.
// Without it a box takes its maxLength.
void SetNumberBoxLength(QLineEdit* box, int length);
int NumberBoxLength(const QLineEdit* box);
// True when event would put into box a text that typing could not put there (the paste keys,
// the context menu's paste, a drop, the middle button's paste of the selection, an input
// method's commit), or one longer than the box takes, which then must not reach the box: the
// box would keep only the part that fits. The context menu is shown here, with its paste
// disabled for such a text.
bool RefusesText(QLineEdit* box, NumericKeys keys, QEvent* event);
// The rule every number box keeps for the text that comes other than by typing, in whichever
// window: a text it cannot take whole (RefusesText) is refused whole and told with refusal,
// the box's own message for a text it cannot take, once for the whole text; the box keeps its
// own text, selected for the digits typed next. True when event must not reach the box (the
// context menu too, whose disabled paste refuses nothing and tells nothing).
bool RefuseText(QLineEdit* box, NumericKeys keys, QEvent* event, const std::string& refusal);

// What a box of free text (a name, a memo, a sign-in) says of a text it cannot hold whole, and
// of a NUL, which it never keeps.
inline constexpr const char* kTextTooLongMessage = "文字数が上限を超えるため、入力できません。";
inline constexpr const char* kNulCharacterMessage = "NUL 文字(U+0000)は使用できない文字です。";
// What a box of free text does with a text that comes whole (a paste, a drop, the middle
// button's paste of the selection, an input method's commit) and does not fit in it: refuses
// it, or keeps as much as fits, as the sign-in boxes do.
enum class TextOverflow { Refuse, Cut };
// The one rule of every box of free text, whichever window holds it: what the box keeps is
// what it draws. A text that comes whole keeps the blanks the box draws in place of its
// control characters (DrawnBoxText); one with a NUL is refused whole and told once. One the
// box cannot hold whole (beyond its maxLength, which is Qt's 32,767 characters where the
// window gives none) is refused whole and told once, or cut at the last whole character that
// fits (overflow); a typed character that does not fit whole is dropped, as a full box drops
// it. A pair of UTF-16 halves is never split by any cut. A refused text leaves the box with
// its own text, selected, as a number box refuses one.
void BindTextBox(QLineEdit* box, TextOverflow overflow);

// The bindings the dialogs use, one per kind of box: typing filter, check and format on
// leaving the box, and the spinner's arrows. A text the box cannot take whole is told with
// the check's own message (kNotNumericMessage).
void BindIntegerBox(QLineEdit* box, UpDownSpinner* spinner = nullptr);
// A whole number that may be negative (the previous-day change pair).
void BindCappedIntegerBox(QLineEdit* box, UpDownSpinner* spinner = nullptr);
void BindPercentBox(QLineEdit* box, UpDownSpinner* spinner = nullptr);
// A box that takes only digits from the keyboard; refusal is what it says of a text it cannot
// take whole (RefuseText); leave, when given, runs when the user leaves the box for another
// control of the window. A typed key that is no digit is dropped without a word.
void BindDigitBox(QLineEdit* box, const std::string& refusal, std::function<void()> leave = {});
// The same for a security code's box, which takes full-width digits from a paste too.
void BindCodeBox(QLineEdit* box, const std::string& refusal, std::function<void()> leave = {});
// After the boxes' own bindings: leaving min raises max, leaving max lowers min.
void BindMinMaxPair(QLineEdit* minBox, QLineEdit* maxBox);
// Two decimal boxes (the deviation pairs): checked and ordered on leaving either.
void BindDecimalPair(QLineEdit* minBox, QLineEdit* maxBox);
// Calls onPopup with a calendar picker's popup window when the picker makes it, at its
// first opening (or when its calendar is first asked for). Asking for the calendar at once
// would build it, and a calendar costs more than the rest of a dialog's controls.
void WhenCalendarPopupMade(QDateTimeEdit* picker, std::function<void(QWidget* popup)> onPopup);
// The DPC_開始 / DPC_終了 pair kept in order: at every change typed or stepped in a box,
// and when a picker's calendar closes for a date chosen there.
void BindDateRange(QWidget* dialog);
// A condition line: its check box enables the box, and the companion follows the box.
void BindConditionLine(QWidget* dialog, QAbstractButton* check, QWidget* box,
                       QWidget* companion = nullptr);
