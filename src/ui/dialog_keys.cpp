/*
 * Switches a dialog's Enter and Esc between the window and an in-grid editor, finding every
 * control by name through RequireControl. SetDialogKeys moves both keys together: CMD_OK's default
 * flag and the enabled state of one window-wide Esc action. EscAction makes that action on first
 * use and also installs DroppedEsc, so an Esc is dropped while the action is off. KeepGridEdit and
 * EndGridEdit rely on the same editor names, TXT_Edit and DPC_Edit.
 */
#include "ui/dialog_keys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "foundation/trap.h"
#include "ui/input_boxes.h"

namespace {

QWidget* Control(QWidget& window, const char* name) {
    return RequireControl(window.findChild<QWidget*>(QString::fromLatin1(name)));
}

QPushButton* Button(QWidget& window, const char* name) {
    return RequireControl(window.findChild<QPushButton*>(QString::fromLatin1(name)));
}

// A dialog closes itself on an Esc that nothing took. While the cancel key is off that
// would bypass CMD_cancel, so an Esc reaching the window itself is dropped instead.
class DroppedEsc : public QObject {
  public:
    DroppedEsc(QWidget& window, QAction& esc) : QObject(&window), esc_(esc) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // Only a key press is eaten, and only while the Esc action is disabled; with it on, the
        // event goes on as usual.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !esc_.isEnabled();
    }

  private:
    QAction& esc_;
};

void SetDialogKeys(QWidget* window, bool on) {
    QWidget& form = *RequireControl(window);
    Button(form, "CMD_OK")->setDefault(on);
    EscAction(form)->setEnabled(on);
}

}  // namespace

QAction* EscAction(QWidget& window) {
    // Found by name first, so repeated calls share one action and one DroppedEsc filter.
    if (auto* found = window.findChild<QAction*>(QString::fromLatin1(kEscActionName))) return found;
    auto* esc = new QAction(&window);
    esc->setObjectName(QString::fromLatin1(kEscActionName));
    esc->setShortcut(Qt::Key_Escape);
    esc->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(esc, &QAction::triggered, &window, [&window] {
        // With no CMD_cancel, or with it disabled, the Esc does nothing.
        if (auto* cancel = window.findChild<QPushButton*>(QStringLiteral("CMD_cancel")))
            if (cancel->isEnabled()) cancel->click();
    });
    window.addAction(esc);
    window.installEventFilter(new DroppedEsc(window, *esc));
    return esc;
}

void EnableDialogKeys(QWidget* window) {
    SetDialogKeys(window, true);
}

void DisableDialogKeys(QWidget* window) {
    SetDialogKeys(window, false);
}

bool KeepGridEdit(QWidget* window, QAbstractItemView* grid) {
    QWidget& form = *RequireControl(window);
    for (const char* name : {"TXT_Edit", "DPC_Edit"}) {
        QWidget* editor = Control(form, name);
        if (!editor->isVisible()) continue;
        // Only the first visible editor is judged; its cell out of the viewport gives false
        // without refitting.
        if (!grid->viewport()->rect().intersects(grid->visualRect(EditedCell(editor, grid))))
            return false;
        FitCellEditor(editor, grid);
        return true;
    }
    return false;
}

void EndGridEdit(QWidget* window) {
    QWidget& form = *RequireControl(window);
    Control(form, "TXT_Edit")->setVisible(false);
    Control(form, "DPC_Edit")->setVisible(false);
    EnableDialogKeys(window);
}
