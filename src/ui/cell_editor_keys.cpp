#include "ui/cell_editor_keys.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "foundation/text_utils.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "ui/dialog_keys.h"
#include "ui/input_boxes.h"
#include "ui/state.h"

CellEditorKeys::CellEditorKeys(QWidget* window, FlexGrid* grid, QLineEdit* text, QDateEdit* date,
                               std::function<void()> commitText, std::function<void()> commitDate)
    : QObject(window),
      window_(window),
      grid_(grid),
      text_(text),
      date_(date),
      commitText_(std::move(commitText)),
      commitDate_(std::move(commitDate)) {
    text_->installEventFilter(this);
    date_->installEventFilter(this);
    connect(text_, &QLineEdit::textChanged, this, [this] { refusalTold_ = false; });
}

bool CellEditorKeys::eventFilter(QObject* watched, QEvent* event) {
    const bool text = watched == text_;
    if (!text && watched != date_) return false;
    switch (event->type()) {
        // A key in the editor, a button's access key included, is a new try of its value;
        // an editor opened or closed holds a new one.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::Show:
        case QEvent::Hide:
            if (text) refusalTold_ = false;
            break;
        default:
            break;
    }
    if (event->type() == QEvent::FocusOut) {
        // The calendar or a context menu taking the focus is no end of the edit, nor the
        // message box that tells a refused paste: the editor stays open with its own value.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            !tellingRefusal_) {
            if (text) {
                ++textCommits_;
                commitText_();
            } else {
                commitDate_();
            }
        }
        return false;
    }
    // Text that comes other than by typing passes the filter that typing passes: the value
    // entered is the whole number the cell shows.
    switch (event->type()) {
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::MouseButtonRelease:
        case QEvent::InputMethod:
            return text && RefuseOtherText(event);
        default:
            break;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!text) return OnDateKey(key->key());
    if (key->matches(QKeySequence::Paste)) return RefuseOtherText(event);
    if (OnTextKey(key->key())) return true;
    if (key->text().isEmpty()) return false;
    int code = static_cast<int>(key->text().at(0).unicode());
    FilterDigitKey(code);
    return code == 0;  // only digits and Backspace are typed
}

bool CellEditorKeys::RefuseOtherText(QEvent* event) {
    const QScopedValueRollback<bool> telling(tellingRefusal_, true);
    return RefuseText(text_, NumericKeys::Digits, event, kNotNumericMessage);
}

void CellEditorKeys::CommitTextByFocus() {
    const int before = textCommits_;
    grid_->setFocus();
    if (textCommits_ == before) commitText_();
}

bool CellEditorKeys::CommitOpenEditor() {
    if (text_->isVisible()) {
        commitText_();
    } else if (date_->isVisible()) {
        commitDate_();
    }
    return !text_->isVisible();
}

bool CellEditorKeys::TakeValue(const std::function<bool(double)>& refused,
                               const std::string& refusal, double& value) {
    GridWheel().EditRejected = -1;
    if (refusalTold_) {
        SelectAllText(text_);
        return false;
    }
    if (TrimSpaces(text_->text().toStdString()).empty()) text_->setText("0");
    // Marked before any message: a box taking the focus must not tell it a second time.
    refusalTold_ = true;
    if (!CheckIntegerBox(text_)) return false;
    value = NumericValue(text_->text().toStdString());
    if (refused(value)) {
        MsgWarn(refusal);
        SelectAllText(text_);
        return false;
    }
    refusalTold_ = false;
    GridWheel().EditRejected = 0;
    return true;
}

bool CellEditorKeys::OnTextKey(int key) {
    switch (key) {
        case Qt::Key_Escape:
            text_->hide();
            EnableDialogKeys(window_);
            grid_->setFocus();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CommitTextByFocus();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up: {
            CommitTextByFocus();
            QApplication::processEvents();
            if (text_->isVisible()) return true;  // refused: the editor stays
            const int row = grid_->Row();
            if (key == Qt::Key_Down && row < grid_->Rows() - 1) grid_->SetRow(row + 1);
            if (key == Qt::Key_Up && row > 1) grid_->SetRow(row - 1);
            return true;
        }
        default:
            return false;
    }
}

bool CellEditorKeys::OnDateKey(int key) {
    if (key != Qt::Key_Escape) return false;
    date_->hide();
    EnableDialogKeys(window_);
    grid_->setFocus();
    return true;
}
