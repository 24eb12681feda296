#include "ui/grid_wheel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <exception>
#include <vector>

#include "foundation/trap.h"
#include "platform/flex_grid.h"
#include "platform/run_time_errors.h"
#include "ui/dialog_keys.h"
#include "ui/input_boxes.h"

namespace {

constexpr int kNotch = 120;  // wheel units of one notch

class BusyScope {
  public:
    BusyScope() { GridWheel().WheelBusy = true; }
    ~BusyScope() { GridWheel().WheelBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

bool EditorOpen(const GridEditors& editors, const char* name) {
    auto* editor = RequireControl(editors.window->findChild<QWidget*>(QString::fromLatin1(name)));
    return editor->isVisibleTo(editors.window);
}

// The open editor, or null.
QWidget* OpenEditor(const GridEditors& editors) {
    for (const char* name : {"TXT_Edit", "DPC_Edit"})
        if (EditorOpen(editors, name))
            return editors.window->findChild<QWidget*>(QString::fromLatin1(name));
    return nullptr;
}

bool AnyEditorOpen(const GridEditors& editors) {
    return OpenEditor(editors) != nullptr;
}

// Commits an open editor; false when the text editor refused its value.
bool CommitEditors(const GridEditors& editors) {
    if (EditorOpen(editors, "TXT_Edit")) {
        // Only the commit made now may stop this scroll, not one made earlier elsewhere.
        GridWheel().EditRejected = 0;
        if (editors.TXT_Edit_LostFocus) editors.TXT_Edit_LostFocus();
        return GridWheel().EditRejected != -1;
    }
    if (EditorOpen(editors, "DPC_Edit") && editors.DPC_Edit_LostFocus) {
        editors.DPC_Edit_LostFocus();
    }
    return true;
}

void MoveTopRow(FlexGrid& grid, int step) {
    grid.SetTopRow(grid.TopRow() + step);
}

class GridWheelFilter : public QObject {
  public:
    GridWheelFilter(FlexGrid& grid, std::string formName, GridEditors editors)
        : QObject(&grid),
          grid_(grid),
          formName_(std::move(formName)),
          editors_(std::move(editors)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A sideways turn scrolls as the grid does by itself, once an open editor has
        // taken its value: the scroll would end the edit.
        if (delta == 0) return editors_.Present() && !CommitBeforeSideways();
        if (GridWheel().WheelBusy) return true;
        pending_ += delta;
        const int notches = pending_ / kNotch;
        pending_ -= notches * kNotch;
        RunTrapped([&] {
            BusyScope busy;
            for (int i = 0; i < std::abs(notches); ++i) Step(notches < 0);
        });
        return true;
    }

  private:
    bool CommitBeforeSideways() {
        if (GridWheel().WheelBusy) return false;
        bool committed = false;
        RunTrapped([&] {
            BusyScope busy;
            committed = CommitEditors(editors_);
        });
        return committed;
    }

    void Step(bool down) {
        if (editors_.Present()) {
            down ? ScrollEditGridDown(editors_, grid_, formName_)
                 : ScrollEditGridUp(editors_, grid_, formName_);
        } else {
            down ? ScrollGridDown(grid_, formName_) : ScrollGridUp(grid_, formName_);
        }
    }

    FlexGrid& grid_;
    std::string formName_;
    GridEditors editors_;
    int pending_ = 0;  // wheel units short of a whole notch
};

// A press on a scroll bar gives the grid the focus before the bar sees it, and so commits
// an open editor (in the active window; elsewhere the filter commits it). An editor still
// open then holds a refused value: the bar must not move, as its move would end the edit
// and drop what was typed.
class ScrollBarPressFilter : public QObject {
  public:
    ScrollBarPressFilter(FlexGrid& grid, GridEditors editors)
        : QObject(&grid), editors_(std::move(editors)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::ContextMenu:
                break;
            default:
                return false;
        }
        bool open = false;
        IgnoringErrors([&] {
            // A press moves the focus only in the active window: in another one nothing
            // committed the editor yet, so it commits here.
            if (AnyEditorOpen(editors_) && !editors_.window->isActiveWindow())
                CommitEditors(editors_);
            open = AnyEditorOpen(editors_);
        });
        return open;
    }

  private:
    GridEditors editors_;
};

// The user's own scrolls commit an open editor before the list moves (above). A resized
// window moves the list without a scroll: made short, it can leave the edited cell out of
// view. The cell is brought back into view with the editor over it, which keeps the edit
// open: the windows end an edit whose cell scrolled out of view (KeepGridEdit).
class EditorFollower : public QObject {
  public:
    EditorFollower(FlexGrid& grid, GridEditors editors)
        : QObject(&grid), grid_(grid), editors_(std::move(editors)) {}

    // A resize reaches the filter before the grid has set its bars' new ranges: the editor
    // follows once the grid has.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                this, [this] { Follow(); }, Qt::QueuedConnection);
        return false;
    }

  private:
    void Follow() {
        IgnoringErrors([&] {
            const QWidget* editor = OpenEditor(editors_);
            if (!editor) return;
            grid_.scrollTo(EditedCell(editor, &grid_));
            KeepGridEdit(editors_.window, &grid_);
        });
    }

    FlexGrid& grid_;
    GridEditors editors_;
};

}  // namespace

void InstallGridWheel(FlexGrid& grid, const std::string& formName, GridEditors editors) {
    // Over the scroll bars too: a bar would scroll by itself, several rows a notch (or the
    // columns, for the bar below the grid), past an open editor.
    const std::vector<QWidget*> bars = {grid.verticalScrollBar(), grid.horizontalScrollBar()};
    if (editors.Present()) {
        auto* presses = new ScrollBarPressFilter(grid, editors);
        for (QWidget* bar : bars) bar->installEventFilter(presses);
        grid.viewport()->installEventFilter(new EditorFollower(grid, editors));
    }
    auto* filter = new GridWheelFilter(grid, formName, std::move(editors));
    grid.viewport()->installEventFilter(filter);
    grid.horizontalHeader()->viewport()->installEventFilter(filter);
    for (QWidget* bar : bars) bar->installEventFilter(filter);
}

bool GridHasHiddenRows(const FlexGrid& grid, const std::string& formName) {
    const int header = grid.RowHeight(0);
    if (header <= 0) throw std::domain_error(kErrDivisionByZero);
    const auto fits = static_cast<int>(static_cast<float>(grid.Height()) / header);
    const bool selectionList = formName.empty() || formName == "FRM_選択";
    return selectionList ? fits < grid.Rows() : fits < grid.Rows() + 1;
}

void ScrollGridDown(FlexGrid& grid, const std::string& formName) {
    try {
        if (GridHasHiddenRows(grid, formName)) MoveTopRow(grid, 1);
    } catch (const std::exception&) {
    }
}

void ScrollGridUp(FlexGrid& grid, const std::string& formName) {
    try {
        if (GridHasHiddenRows(grid, formName) && grid.TopRow() > 1) MoveTopRow(grid, -1);
    } catch (const std::exception&) {
    }
}

void ScrollEditGridDown(const GridEditors& editors, FlexGrid& grid, const std::string& formName) {
    try {
        if (GridHasHiddenRows(grid, formName) && CommitEditors(editors)) MoveTopRow(grid, 1);
    } catch (const std::exception&) {
    }
}

void ScrollEditGridUp(const GridEditors& editors, FlexGrid& grid, const std::string& formName) {
    try {
        if (GridHasHiddenRows(grid, formName) && grid.TopRow() > 1 && CommitEditors(editors)) {
            MoveTopRow(grid, -1);
        }
    } catch (const std::exception&) {
    }
}
