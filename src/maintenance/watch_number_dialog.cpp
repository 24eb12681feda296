/*
 * Builds and opens the watch-number dialog FRM_注目. ShowChuumokuDialog checks command 15 and, in
 * the list view, the selection. It records the dialog in IssueJobs().ChuumokuDialog and shows it
 * over the disabled main frame. The constructor fills the box from InitialChuumokuNumber, which
 * reads the selection window's grid at the selected row, moved by CurrentIssuePos outside the list
 * view. OK only validates the number and hands it to RegisterChuumoku, which closes the dialog
 * itself.
 */
#include "maintenance/watch_number_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "maintenance/state.h"
#include "maintenance/watch_numbers.h"
#include "maintenance/watch_registration.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "ui/child_windows.h"
#include "ui/frame_access.h"
#include "ui/input_boxes.h"
#include "ui/list_dialogs.h"
#include "views/chart_controls.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/state.h"
#include "views/view_rules.h"

namespace {

// Three characters hold the largest watch number, 100.
constexpr int kNumberLength = 3;
// The grid column of the 注目 cell; the range check in InitialChuumokuNumber refuses a grid without
// it.
constexpr int kWatchColumn = 3;

std::string BoxText(const QLineEdit* box) {
    return box->text().toStdString();
}

}  // namespace

FRM_注目::FRM_注目(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRM_注目"));
    setWindowTitle(Utf8("注目指定"));
    setFixedSize(TwipsToPixels(3135), TwipsToPixels(1800));

    auto* frame =
        PlaceControl(new QGroupBox(Utf8("注目指定"), this), "FRA_注目", 120, 120, 2895, 855);
    PlaceControl(new QLabel(Utf8("No："), frame), "", 600, 360, 615, 255);
    number_ = PlaceControl(new QLineEdit(frame), "TXT_注目", 1320, 360, 492, 264);
    auto* spinner = PlaceControl(new UpDownSpinner(frame), "UPD_注目", 1800, 360, 240, 255);
    auto* ok =
        PlaceControl(new QPushButton(QStringLiteral("OK"), this), "CMD_OK", 360, 1380, 1200, 310);
    auto* cancel =
        PlaceControl(new QPushButton(Utf8("ｷｬﾝｾﾙ"), this), "CMD_cancel", 1680, 1380, 1200, 310);
    AddSeparator(this, 120, 1200, 2900);
    ok->setDefault(true);
    setTabOrder(number_, ok);
    setTabOrder(ok, cancel);

    number_->setMaxLength(kNumberLength);
    // With input methods off, keystrokes reach the box as plain characters for the digit binding
    // to check.
    number_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The spinner stands beside the box, covering none of it.
    spinner->move(std::max(spinner->x(), WidenToShowDigits(number_)), spinner->y());
    BindChuumokuBox(number_);
    // An invalid text steps to "1", and a number at its bound stays. Selecting all lets the digits
    // typed next replace the number.
    spinner->OnUp([this] {
        RunTrapped([this] {
            number_->setText(QString::fromStdString(IncChuumokuNumber(BoxText(number_))));
            SelectAllText(number_);
        });
    });
    spinner->OnDown([this] {
        RunTrapped([this] {
            number_->setText(QString::fromStdString(DecChuumokuNumber(BoxText(number_))));
            SelectAllText(number_);
        });
    });
    connect(ok, &QPushButton::clicked, this, [this] { RunTrapped([this] { OnOk(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
    // Esc is the cancel button, also with the focus in the box.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Close(); });

    number_->setText(QString::fromStdString(InitialChuumokuNumber()));
    SelectAllText(number_);
}

void FRM_注目::OnOk() {
    // A refused number leaves the dialog open with its text selected for retyping.
    if (!ValidateChuumokuNumber(BoxText(number_))) {
        MsgWarn(kInvalidChuumokuMessage);
        SelectAllText(number_);
        return;
    }
    // The registration asks, writes, and closes this dialog when it has run.
    RegisterChuumoku();
}

void FRM_注目::Close() {
    // The main frame, when it exists, is passed so that it is enabled again as this dialog closes.
    CloseChildEnable(MainFrameExists() ? &MainFrame() : nullptr, this);
}

void BindChuumokuBox(QLineEdit* box) {
    BindDigitBox(box, kInvalidChuumokuMessage);
}

std::string InitialChuumokuNumber() {
    if (!SelectionWindowExists()) return "1";
    const FlexGrid& grid = SelectionWindow().Grid();
    int32_t first = 0;
    int32_t last = 0;
    GetGridSelRange(grid, first, last);
    // For example, first selected row 3 with CurrentIssuePos 2 in a chart view reads row 5. The
    // sum is held in 64 bits before the range check.
    int64_t row = first;
    if (Views().ViewKind != kViewList) row += IssueSelection().CurrentIssuePos;
    // After a search the chart views' issues need not be rows of the list: then there is
    // no cell to read.
    if (row < grid.FixedRows() || row >= grid.Rows() || grid.Cols() <= kWatchColumn) return "1";
    const std::string& cell = grid.TextMatrix(static_cast<int>(row), kWatchColumn);
    // A cell of only spaces also gives "1"; otherwise the cell is returned untrimmed.
    return TrimSpaces(cell).empty() ? "1" : cell;
}

void ShowChuumokuDialog() {
    if (!IsCommandEnabled(15)) return;
    if (Views().ViewKind == kViewList && !CheckIssueSelected()) {
        // Without a selection no dialog opens, and the pointer is reset.
        SetMainPointer(kDefaultPointer);
        return;
    }
    auto* dialog = new FRM_注目;
    // Recorded before showing, so the registration can read the box and close the dialog.
    IssueJobs().ChuumokuDialog = dialog;
    ShowChildDisabled(&MainFrame(), dialog);
    SelectAllText(dialog->NumberBox());
}
