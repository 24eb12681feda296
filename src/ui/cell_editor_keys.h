#pragma once
// The keys and the focus of the two in-grid editors of an editing window (the data table,
// the portfolio): TXT_Edit for numbers and DPC_Edit for dates, laid over a grid cell.
// Either editor commits when it loses the focus, except to its own calendar or menu. Esc
// drops the edit; Enter, Up and Down of the text editor give the focus back to the grid,
// which commits, and the arrows then move the current row. The text editor takes digits
// and Backspace only, however the text comes: typed, pasted, dropped or from an input method;
// a text it cannot take that comes other than by typing is told, the editor kept open.
// A refused value is told once: one click elsewhere can commit several times (the press
// moves the focus, a double-click's second press moves it again, the clicked control's own
// action commits), and the same text is refused silently after the first time until the
// user types or presses a key in the editor.
#include <QObject>
#include <functional>
#include <string>

class FlexGrid;
class QDateEdit;
class QLineEdit;
class QWidget;

class CellEditorKeys : public QObject {
  public:
    // Watches both editors; the commits are the window's own procedures.
    CellEditorKeys(QWidget* window, FlexGrid* grid, QLineEdit* text, QDateEdit* date,
                   std::function<void()> commitText, std::function<void()> commitDate);

    // The text editor's commit through the grid taking the focus. A window that is not
    // active gets no focus events, so the commit is then called here.
    void CommitTextByFocus();

    // Whichever editor is open commits, before an action that changes, reorders or removes
    // rows. False when the text editor refused its value and stays open: the action waits.
    bool CommitOpenEditor();

    // The text editor's value as its commit takes it: an empty text is 0. A text that is no
    // number, or a value that `refused` turns down, is told (`refusal` for the latter), the
    // text selected and the focus back in the editor; false then. The wheel's EditRejected
    // tells the outcome.
    bool TakeValue(const std::function<bool(double)>& refused, const std::string& refusal,
                   double& value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnTextKey(int key);
    bool OnDateKey(int key);
    // A paste, drop or input method's text the text editor cannot take: refused and told.
    bool RefuseOtherText(QEvent* event);

    QWidget* window_;
    FlexGrid* grid_;
    QLineEdit* text_;
    QDateEdit* date_;
    std::function<void()> commitText_;
    std::function<void()> commitDate_;
    int textCommits_ = 0;          // commits begun by a lost focus, to tell if one ran
    bool refusalTold_ = false;     // the editor's text was refused and the user was told
    bool tellingRefusal_ = false;  // a refused paste is being told
};
