/*
 * The issue search dialog: the user picks name or code search, types in the matching box, and
 * Enter runs a query whose rows fill the grid. OK hands the chosen rows on and closes; cancel
 * closes and, in the list view, puts the main list's count back in the status panel. The
 * constructor builds and wires the controls, then empties the grid and disables it and OK until a
 * search fills them. As they change, the typed texts are copied into the shared IssueSearch state,
 * and either close clears them. A guarded pointer keeps one window at a time, which
 * ShowIssueSearchWindow runs modally and then deletes.
 */
#include "screening/issue_search_window.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <string>

#include "foundation/issue_list.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "ui/dialog_keys.h"
#include "ui/frame_access.h"
#include "ui/grid_layouts.h"
#include "ui/grid_wheel.h"
#include "ui/input_boxes.h"
#include "ui/list_dialogs.h"
#include "views/list_services.h"
#include "views/state.h"

namespace {

// The view kind in which the main status panel shows how many issues are listed.
constexpr int16_t kListView = 3;
constexpr int kCodeLength = 4;

// A QPointer becomes null when its window is deleted, so IssueSearchWindow builds a fresh window
// after ShowIssueSearchWindow deletes the last one.
QPointer<FRM_銘柄検索>& Instance() {
    static QPointer<FRM_銘柄検索> instance;
    return instance;
}

// An empty text is refused like one with a non-digit, and only ASCII digits pass, which is why a
// code is narrowed before this check.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ShowListCount(int count) {
    SetMainStatusPanel(2, std::to_string(count) + kListCountSuffix);
}

// Enter in a box starts its search.
class SearchBoxKeys : public QObject {
  public:
    SearchBoxKeys(QLineEdit& box, std::function<void()> search)
        : QObject(&box), search_(std::move(search)) {}
    // Return and Enter are swallowed after the search runs, so the box never handles them itself;
    // every other event passes on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        search_();
        return true;
    }

  private:
    std::function<void()> search_;
};

}  // namespace

// With only the header row, control is disabled; if row 1 col 1 has text it is enabled; if that
// cell is empty the state is left unchanged; and if reading the grid throws, control is disabled.
void UpdateOkButton(const FlexGrid& grid, QWidget& control) {
    try {
        if (grid.Rows() < 2) {
            control.setEnabled(false);
        } else if (!grid.TextMatrix(1, 1).empty()) {
            control.setEnabled(true);
        }
    } catch (const std::exception&) {
        control.setEnabled(false);
    }
}

FRM_銘柄検索::FRM_銘柄検索(QWidget* parent) : QDialog(parent) {
    SetUpListDialog(*this, kSearchFormName, "銘柄検索", 5655, 3840);
    BuildControls();
    WireControls();

    // Load.
    GridWheel().CurrentFormName = kSearchFormName;
    // A trapped failure skips the rest of the setup, but the dialog is still shown.
    RunTrapped([this] {
        InitSearchGrid();
        ok_->setEnabled(false);
        grid_->setEnabled(false);
        InstallGridWheel(*grid_, kSearchFormName);
    });
    EnableDialogKeys(this);
    SetMainPointer(kDefaultPointer);
}

FRM_銘柄検索::~FRM_銘柄検索() {
    // The name is cleared only while it is still this form's, so a form that has taken the wheel
    // since then keeps it.
    if (GridWheel().CurrentFormName == kSearchFormName) GridWheel().CurrentFormName.clear();
}

void FRM_銘柄検索::BuildControls() {
    grid_ = PlaceControl(new FlexGrid(this), "FGR_該当銘柄", 120, 120, 5412, 2052);
    StyleListGrid(*grid_);
    grid_->SetFixedCols(0);

    auto* frame = PlaceControl(new QFrame(this), "FRA_検索", 240, 2280, 1332, 732);
    byName_ = PlaceControl(new QRadioButton(Utf8("銘柄名："), frame), "OPT_銘柄名検索", 120, 120,
                           1212, 252);
    byCode_ = PlaceControl(new QRadioButton(Utf8("証券ｺｰﾄﾞ："), frame), "OPT_コード検索", 120, 480,
                           1332, 252);
    const IssueSearchState& texts = IssueSearch();
    name_ = PlaceControl(new QLineEdit(QString::fromStdString(texts.NameText), this), "TXT_Name",
                         1680, 2400, 3732, 264);
    code_ = PlaceControl(new QLineEdit(QString::fromStdString(texts.CodeText), this), "TXT_Code",
                         1680, 2760, 492, 264);
    code_->setMaxLength(kCodeLength);
    // With the input method off, keys reach the code box directly, which BindCodeBox narrows to
    // digits.
    code_->setAttribute(Qt::WA_InputMethodEnabled, false);
    WidenToShowDigits(code_);
    ok_ =
        PlaceControl(new QPushButton(QStringLiteral("OK"), this), "CMD_OK", 2880, 3420, 1200, 310);
    auto* cancel =
        PlaceControl(new QPushButton(Utf8("ｷｬﾝｾﾙ"), this), "CMD_cancel", 4200, 3420, 1200, 310);
    AddSeparator(this, 120, 3240, 5410);

    setTabOrder(byName_, name_);
    setTabOrder(name_, byCode_);
    setTabOrder(byCode_, code_);
    setTabOrder(code_, ok_);
    setTabOrder(ok_, cancel);
}

void FRM_銘柄検索::WireControls() {
    connect(byCode_, &QRadioButton::clicked, this, [this] { SetSearchByCode(this); });
    connect(byName_, &QRadioButton::clicked, this, [this] { SetSearchByName(this); });
    connect(name_, &QLineEdit::textChanged, this,
            [](const QString& text) { IssueSearch().NameText = text.toStdString(); });
    connect(code_, &QLineEdit::textChanged, this,
            [](const QString& text) { IssueSearch().CodeText = text.toStdString(); });
    // Each filter is parented to its box, so it is deleted with the box.
    name_->installEventFilter(new SearchBoxKeys(*name_, [this] { SearchByNameText(); }));
    code_->installEventFilter(new SearchBoxKeys(*code_, [this] { SearchByCodeText(); }));
    // Installed after the keys above, so they see every event first: the code box takes only
    // digits from the keyboard, and a paste that is no code, or longer than the box, is told;
    // the name box keeps what it draws.
    BindCodeBox(code_, kBadCodeMessage);
    BindTextBox(name_, TextOverflow::Refuse);
    connect(grid_, &FlexGrid::MouseDown, this, [this](int button, int, double, double) {
        if (button == 1) UpdateOkButton(*grid_, *ok_);
    });
    connect(grid_, &FlexGrid::MouseMove, this,
            [this](int, int, double x, double) { SetGridFlagByMouseX(*grid_, x, false); });
    connect(grid_, &FlexGrid::EnterCell, this, [this] {
        // Entering any cell below the header row enables OK, even before UpdateOkButton has
        // checked the cell's text.
        if (grid_->Row() > 0) ok_->setEnabled(true);
    });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    // Only OK is kept as a member, so cancel is found by the object name BuildControls gave it.
    connect(findChild<QPushButton*>(QStringLiteral("CMD_cancel")), &QPushButton::clicked, this,
            [this] { reject(); });
}

QLineEdit* FRM_銘柄検索::PreparedBox() const {
    return byCode_->isChecked() ? code_ : name_;
}

void FRM_銘柄検索::SearchByNameText() {
    SetMainPointer(kHourglassPointer);
    // An empty name only warns, with no query, and the pointer is reset on both paths.
    if (name_->text().isEmpty()) {
        MsgWarn(kEnterNameMessage);
    } else {
        // A nonzero SearchFromPf selects the NoIndex form of each list mode.
        SearchIssues(IssueSearch().SearchFromPf != 0 ? kListByNameNoIndex : kListByName);
    }
    SetMainPointer(kDefaultPointer);
}

void FRM_銘柄検索::SearchByCodeText() {
    SetMainPointer(kHourglassPointer);
    // A code pasted in full-width digits is a code all the same.
    const std::string code = ToNarrow(code_->text().toStdString());
    // For example, "７２０３" narrows to "7203", passes, and is written back; "72a3" warns and empties
    // the box.
    if (!AllDigits(code)) {
        MsgWarn(kBadCodeMessage);
        code_->clear();
    } else {
        code_->setText(QString::fromStdString(code));
        SearchIssues(IssueSearch().SearchFromPf != 0 ? kListByCodeNoIndex : kListByCode);
    }
    SetMainPointer(kDefaultPointer);
}

void FRM_銘柄検索::SearchIssues(int mode) {
    RunTrapped([&] {
        RecordsetPtr result;
        const bool queried = QueryIssueList(mode, result);
        // After a failure (told by ExecuteSql) nothing found before may be handed on.
        found_ = queried ? std::move(result) : nullptr;
        HideGrid(*grid_);
        InitSearchGrid();
        // When the query fails, the grid is left empty without the not-found message that
        // FillSearchGrid would show.
        const bool filled = queried && FillSearchGrid();
        ShowGrid(*grid_);
        SelectAllText(PreparedBox());
        // The grid itself is enabled or disabled by the same rule, so an empty result leaves it
        // unclickable.
        UpdateOkButton(*grid_, *grid_);
        if (!filled) ok_->setEnabled(false);
        // Scrolls to the first data row; when there are only headers there is nothing to scroll
        // to.
        if (grid_->Rows() > 1) grid_->SetTopRow(1);
    });
}

void FRM_銘柄検索::InitSearchGrid() {
    InitFoundIssuesGrid(*grid_);
}

bool FRM_銘柄検索::FillSearchGrid() {
    // No recordset, or one with zero records, shows the not-found message and resets the pointer
    // here, because SearchIssues resets nothing on this path.
    if (!found_ || found_->RecordCount() == 0) {
        ShowGrid(*grid_);
        MsgInfo(kNotFoundMessage);
        SetMainPointer(kDefaultPointer);
        return false;
    }
    AddFoundIssueRows(*grid_, *found_);
    grid_->SetCol(0);
    if (Views().ViewKind == kListView) ShowListCount(found_->RecordCount());
    return true;
}

void FRM_銘柄検索::OnOk() {
    SetMainPointer(kHourglassPointer);
    // When no row is handed over, the dialog stays open and SearchResult keeps its value.
    if (!HandOverChosenRows(*grid_, found_)) {
        MsgWarn(kSelectIssueMessage);
        SetMainPointer(kDefaultPointer);
        return;
    }
    // The caller reads -1 after OK and 0 after cancel.
    IssueSearch().SearchResult = -1;
    Unload();
    done(Accepted);
}

void FRM_銘柄検索::reject() {
    SetMainPointer(kHourglassPointer);
    IssueSearch().SearchResult = 0;
    if (Views().ViewKind == kListView) {
        const FlexGrid* list = ListServices().Links.FGR_該当銘柄;
        // The header row is not counted, and a missing list or one without rows shows 0; for
        // example, 11 rows give 10.
        ShowListCount(std::max(list ? list->Rows() : 1, 1) - 1);
    }
    Unload();
    QDialog::reject();
}

// The texts belong to this search: the next one starts empty.
void FRM_銘柄検索::Unload() {
    IssueSearch().NameText.clear();
    IssueSearch().CodeText.clear();
}

FRM_銘柄検索& IssueSearchWindow() {
    auto& instance = Instance();
    if (!instance) instance = new FRM_銘柄検索(FindMainFrame());
    return *instance;
}

void ShowIssueSearchWindow() {
    FRM_銘柄検索& window = IssueSearchWindow();
    // exec blocks until either button closes the window, and the delete then nulls the QPointer
    // for the next call.
    window.exec();
    delete &window;
}
