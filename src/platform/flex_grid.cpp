/*
 * Keeps a table of UTF-8 text rows, with per-cell colours, column widths in twips and a current
 * cell with a selection block, and shows it through a QTableView. FlexGridModel is only a window
 * on that row vector: the grid edits cells_ and colours_ directly and then either tells the model
 * about one cell, resets it through Publish, or, while Redraw is off, sets pending_ so that the
 * next Publish does it. Row 0 is shown as the horizontal header when there is one fixed row, so
 * grid rows and model rows differ by fixedRows_. Rows may be filled lazily from a RowSource until
 * a structural edit makes every row real. The view's selection, column widths and mouse and key
 * events are turned back into grid rows, twips and numeric codes.
 */
#include "platform/flex_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <charconv>
#include <numeric>

#include "platform/ascii_text.h"
#include "platform/cp932.h"
#include "platform/twips.h"

namespace {

constexpr int kDefaultColWidth = 960;  // twips, the grid's own default
constexpr int kDataRowHeight = 270;    // twips: one line of Japanese text

// The colour number holds red in its lowest byte, then green, then blue: 0x0000FF gives red 255,
// green 0, blue 0.
QColor FromColourNumber(uint32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// General alignment depends on the text: "1,025" reads as a grid number and goes right, "abc" goes
// left.
Qt::Alignment ToQt(FlexAlign align, std::string_view text) {
    switch (align) {
        case FlexAlign::LeftCenter:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case FlexAlign::CenterCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case FlexAlign::RightCenter:
            return Qt::AlignRight | Qt::AlignVCenter;
        case FlexAlign::General:
            break;
    }
    double ignored = 0;
    return (ReadGridNumber(text, ignored) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The section whose border a header press at x grabs, as the header itself finds it for
// resizing: within the style's grip margin of a section's right edge, or of its left edge
// (which is the right edge of the nearest shown section before it); -1 elsewhere.
int BorderSectionAt(const QHeaderView& header, int x) {
    // visualIndexAt gives -1 past the last section, so a press beyond every column grabs nothing.
    const int visual = header.visualIndexAt(x);
    if (visual < 0) return -1;
    const int logical = header.logicalIndex(visual);
    const int start = header.sectionViewportPosition(logical);
    const int grip = header.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &header);
    // Within the grip of a section's left edge the border belongs to the previous shown section;
    // hidden sections in between are skipped, and none before it gives -1.
    if (x < start + grip) {
        for (int v = visual - 1; v >= 0; --v) {
            const int before = header.logicalIndex(v);
            if (!header.isSectionHidden(before)) return before;
        }
        return -1;
    }
    return x > start + header.sectionSize(logical) - grip ? logical : -1;
}

// A left press (or double click) on a border the user may drag starts resizing a column.
bool StartsColumnResize(const QHeaderView& header, const QMouseEvent& event) {
    const bool press =
        event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    // A right or middle press never starts a resize, so it still reaches the grid as a mouse
    // event.
    if (!press || event.button() != Qt::LeftButton) return false;
    const int section = BorderSectionAt(header, static_cast<int>(event.position().x()));
    return section >= 0 && header.sectionResizeMode(section) == QHeaderView::Interactive;
}

// Bit values: Shift 1, Control 2, Alt 4; Control+Shift gives 3.
int ShiftState(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// Bit values: left 1, right 2, middle 4; left and right held together give 3.
int ButtonCode(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// The platform's virtual key code of a key, for handlers written against those codes.
int VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    // Function keys count up from 112: F3 gives 112 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        // Any key not listed, punctuation included, gives 0.
        default:
            return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- sort keys

bool ReadGridNumber(std::string_view text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A leading '+' is removed by hand, and then no '-' may follow it, so "+-5" is not a number.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);  // from_chars takes no '+'
    const size_t first = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
    // A digit or a point must start the number: "inf" and "nan" are texts here.
    if (first >= text.size()) return false;
    const char lead = text[first];
    // A lone "." passes this test but then fails from_chars, so it stays a text.
    if (!IsAsciiDigit(lead) && lead != '.') return false;
    // Thousands separators after a digit of the whole part, as the typed numbers take
    // them: "-1,025.0" is a number, not a text that sorts by its characters.
    std::string plain(text.substr(0, first));
    size_t at = first;
    // Commas are dropped only inside the leading run of digits and only after its first character,
    // so ",5" stays a text while "-1,025.0" becomes "-1025.0" and parses as -1025.
    for (; at < text.size() && (IsAsciiDigit(text[at]) || (text[at] == ',' && at > first)); ++at) {
        if (text[at] != ',') plain.push_back(text[at]);
    }
    plain.append(text.substr(at));
    const char* end = plain.data() + plain.size();
    const auto [ptr, ec] = std::from_chars(plain.data(), end, value);
    // The whole text must be used: "12abc" leaves ptr short of end and is a text.
    return ec == std::errc() && ptr == end;
}

bool IsDescending(FlexSort kind) {
    // The FlexSort values alternate between the two directions, and an even underlying value is
    // read as descending.
    return static_cast<int>(kind) % 2 == 0;
}

GridSortKey MakeGridSortKey(std::string_view cell, FlexSort kind) {
    GridSortKey key;
    key.raw = cell;
    // An empty cell keeps the key's default rank and no number or text, whatever the sort kind.
    if (cell.empty()) return key;
    // Kinds from StringNoCaseAscending on compare as text only, so "10" sorts before "9" there.
    const bool textOnly = kind >= FlexSort::StringNoCaseAscending;
    if (!textOnly && ReadGridNumber(cell, key.number)) {
        // Numbers take rank 1 and texts rank 2, so in an ascending sort every number comes before
        // every text.
        key.rank = 1;
        return key;
    }
    key.rank = 2;
    // Code page 932 order is the order of the Japanese character set the users know.
    key.text = ToCp932(cell);
    if (kind == FlexSort::StringNoCaseAscending || kind == FlexSort::StringNoCaseDescending) {
        for (size_t i = 0; i < key.text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(key.text[i]);
            // A CP932 byte in these ranges leads a two-byte character; its trail byte may equal an
            // ASCII capital, and lowering it would change the character.
            const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
            if (lead)
                ++i;  // the trail byte of a double-byte character is no letter
            else
                key.text[i] = AsciiLower(key.text[i]);
        }
    }
    return key;
}

int CompareGridSortKeys(const GridSortKey& a, const GridSortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    // Equal numbers such as "1" and "1.0" fall through to the raw text, so the result is 0 only
    // for identical cells.
    if (a.rank == 1 && a.number != b.number) return a.number < b.number ? -1 : 1;
    if (a.rank == 2) {
        const int byText = a.text.compare(b.text);
        if (byText != 0) return byText < 0 ? -1 : 1;
    }
    // The raw UTF-8 text breaks every remaining tie, so the order of different cells never depends
    // on where they started.
    const int byRaw = a.raw.compare(b.raw);
    return byRaw < 0 ? -1 : (byRaw > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- model

// The view's window on the row vector. It reports the shape it last published, so a
// grid whose Redraw is off can change its rows freely without the view seeing them.
class FlexGridModel : public QAbstractTableModel {
  public:
    // The model has the grid as its QObject parent, so the grid's destruction deletes it.
    explicit FlexGridModel(FlexGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : cols_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Model rows start below the fixed row, which the view shows as its header: model row 0 is
        // grid row 1 when fixedRows_ is 1.
        const int row = index.row() + grid_.fixedRows_;
        const int col = index.column();
        const std::string* text = Cell(row, col);
        switch (role) {
            case Qt::DisplayRole:
                return text ? QString::fromStdString(*text) : QString();
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(ToQt(grid_.align_[col], text ? *text : ""));
            case Qt::BackgroundRole:
                // Fixed columns are painted in the button colour, like the header, whatever colour
                // their cells hold.
                if (col < grid_.fixedCols_) return grid_.palette().button();
                return CellBrush(row, col, &FlexGrid::CellColours::back);
            case Qt::ForegroundRole:
                return CellBrush(row, col, &FlexGrid::CellColours::fore);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Without a fixed row the header has nothing to show, and vertical header data is never
        // asked for because that header is hidden.
        if (orientation != Qt::Horizontal || grid_.fixedRows_ == 0) return {};
        const std::string* text = Cell(0, section);
        if (role == Qt::DisplayRole) return text ? QString::fromStdString(*text) : QString();
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(ToQt(grid_.FixedAlignment(section), text ? *text : ""));
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // No ItemIsEditable flag: cells change only through the grid's own setters.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void Reset() {
        beginResetModel();
        // rows_ is clamped at 0 so a grid with fewer rows than fixed rows publishes an empty
        // table.
        rows_ = std::max(0, static_cast<int>(grid_.cells_.size()) - grid_.fixedRows_);
        cols_ = grid_.cols_;
        endResetModel();
    }
    void BeginInsert(int modelRow) { beginInsertRows({}, modelRow, modelRow); }
    void EndInsert() {
        // rows_ grows between beginInsertRows and endInsertRows, so rowCount reports the new row
        // only once the view has been told of it.
        ++rows_;
        endInsertRows();
    }
    void CellChanged(int row, int col) {
        // A change in the fixed row is a header change, since that row is only shown in the
        // header.
        if (row < grid_.fixedRows_) {
            emit headerDataChanged(Qt::Horizontal, col, col);
            return;
        }
        const QModelIndex at = index(row - grid_.fixedRows_, col);
        // index() is invalid for a cell beyond the published shape, so a change the view cannot
        // yet see sends nothing.
        if (at.isValid()) emit dataChanged(at, at);
    }
    void AllChanged() {
        if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }

  private:
    QVariant CellBrush(int row, int col, uint32_t FlexGrid::CellColours::*which) const {
        const FlexGrid::CellColours* colours = grid_.ColoursOf(row, col);
        // An empty QVariant lets the view use its palette, which is how a cell without its own
        // colour shows the grid's colours.
        if (!colours || colours->*which == FlexGrid::kNoColour) return {};
        return QBrush(FromColourNumber(colours->*which));
    }
    const std::string* Cell(int row, int col) const {
        if (row < 0 || row >= static_cast<int>(grid_.cells_.size())) return nullptr;
        // Reading a cell may build its row from the row source the first time.
        const auto& cells = grid_.MadeRow(row);
        return col >= 0 && col < static_cast<int>(cells.size()) ? &cells[col] : nullptr;
    }

    FlexGrid& grid_;
    int rows_ = 0;
    int cols_ = 0;
};

// ---------------------------------------------------------------- grid

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent) {
    // The grid starts with two empty rows, and its colour rows are empty vectors, meaning no cell
    // has its own colour.
    cells_.assign(2, GridRow(cols_));
    colours_.resize(2);
    // A width of -1 means the default width, and fixedAlign_ 0 means the fixed row follows the
    // column's alignment.
    widthTwips_.assign(cols_, -1);
    align_.assign(cols_, FlexAlign::General);
    fixedAlign_.assign(cols_, 0);
    model_ = new FlexGridModel(*this);
    setModel(model_);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(TwipsToPixels(kDataRowHeight));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse events on the header are filtered so that presses on column titles reach the grid's
    // mouse signals too.
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // syncing_ is set while the grid itself sets widths, so only a user's drag is written
        // back; otherwise every published width would be replaced by its pixel-rounded twips.
        if (syncing_ || col >= static_cast<int>(widthTwips_.size())) return;
        widthTwips_[col] = static_cast<int>(PixelsToTwips(size));
    });
    // Both signals are needed: a click can move the current cell without changing the selection,
    // and the reverse.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SyncSelectionFromView(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SyncSelectionFromView(); });
    ApplyPalette();
    // Publish brings the model to the initial two rows so the view starts in step with cells_.
    Publish();
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::CheckRow(int row) const {
    if (row < 0 || row >= Rows()) throw FlexGridError();
}

void FlexGrid::CheckCol(int col) const {
    if (col < 0 || col >= cols_) throw FlexGridError();
}

int FlexGrid::Rows() const {
    return static_cast<int>(cells_.size());
}

void FlexGrid::SetRows(int rows) {
    if (rows < 0) throw FlexGridError();
    // New rows are blank rows of the current width, and their colour rows are empty.
    cells_.resize(rows, GridRow(cols_));
    colours_.resize(rows);
    StructureChanged();
}

int FlexGrid::Cols() const {
    return cols_;
}

void FlexGrid::SetCols(int cols) {
    if (cols < 0) throw FlexGridError();
    // Rows still waiting for the source must be made first: once resized to the new width they
    // would no longer be empty, and MadeRow would never fill them.
    MakeEveryRow();
    cols_ = cols;
    for (auto& row : cells_) row.resize(cols);
    for (auto& row : colours_)
        if (!row.empty()) row.resize(cols);
    widthTwips_.resize(cols, -1);
    align_.resize(cols, FlexAlign::General);
    fixedAlign_.resize(cols, 0);
    StructureChanged();
}

void FlexGrid::SetFixedRows(int fixed) {
    // Only one fixed row is supported, because it is shown as the single horizontal header.
    if (fixed < 0 || fixed > 1) throw FlexGridError();
    fixedRows_ = fixed;
    horizontalHeader()->setVisible(fixed == 1);
    StructureChanged();
}

void FlexGrid::SetFixedCols(int fixed) {
    if (fixed < 0 || fixed > cols_) throw FlexGridError();
    fixedCols_ = fixed;
    // Fixed columns change only how cells are painted, not the shape, so a repaint is enough.
    model_->AllChanged();
}

const std::string& FlexGrid::TextMatrix(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    return MadeRow(row)[col];
}

void FlexGrid::SetTextMatrix(int row, int col, std::string text) {
    CheckRow(row);
    CheckCol(col);
    MadeRow(row)[col] = std::move(text);
    // While pending_ is set the view shows an older shape, and the coming Publish resets it
    // anyway.
    if (!pending_) model_->CellChanged(row, col);
}

const FlexGrid::GridRow& FlexGrid::RowCells(int row) const {
    CheckRow(row);
    return MadeRow(row);
}

void FlexGrid::AddItem(std::string_view tabText) {
    AddItem(tabText, Rows());
}

void FlexGrid::AddItem(std::string_view tabText, int index) {
    if (index < 0 || index > Rows()) throw FlexGridError();
    GridRow row(cols_);
    size_t start = 0;
    for (int col = 0; col < cols_; ++col) {
        const size_t tab = tabText.find('\t', start);
        // When no tab follows, npos minus start still makes substr take the rest; "a\tb" in three
        // columns gives "a", "b" and "". Fields beyond the last column are dropped.
        row[col] = std::string(tabText.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    // Inserting before the end moves rows after the insert point, and lazy rows are found by their
    // position from sourceFirstRow_, so they must be made before they move.
    if (index < Rows()) MakeEveryRow();
    // The view is told of the single new row only when it is live and the row is a data row; a new
    // fixed row or a hidden grid needs a full reset instead.
    const bool tellView = redraw_ && !pending_ && index >= fixedRows_;
    if (tellView) model_->BeginInsert(index - fixedRows_);
    cells_.insert(cells_.begin() + index, std::move(row));
    colours_.insert(colours_.begin() + index, std::vector<CellColours>());
    if (tellView) {
        model_->EndInsert();
    } else {
        StructureChanged();
    }
}

void FlexGrid::SetScrollingRows(int count, RowSource source) {
    if (count < 0) throw FlexGridError();
    const int fixed = std::min(fixedRows_, Rows());
    // Only the fixed rows survive, and every colour row is cleared by cutting colours_ down to
    // them before growing it again.
    cells_.resize(static_cast<size_t>(fixed));
    colours_.resize(static_cast<size_t>(fixed));
    colours_.resize(static_cast<size_t>(fixed + count));
    if (cols_ == 0 || !source) {
        source_ = nullptr;
        // Without a column or a source the rows are plain blank rows.
        cells_.resize(static_cast<size_t>(fixed + count), GridRow(cols_));
    } else {
        source_ = std::move(source);
        sourceFirstRow_ = fixed;
        // With a source the rows are left empty; MadeRow asks the source for each on first use,
        // source row 0 being the first row after the fixed ones.
        cells_.resize(static_cast<size_t>(fixed + count));
    }
    StructureChanged();
}

FlexGrid::GridRow& FlexGrid::MadeRow(int row) const {
    GridRow& cells = cells_[static_cast<size_t>(row)];
    if (cells.empty() && source_ && row >= sourceFirstRow_ && cols_ > 0) {
        // The source's row is cut or padded to the grid's width, so a short row reads as empty
        // trailing cells.
        cells = source_(row - sourceFirstRow_);
        cells.resize(static_cast<size_t>(cols_));
    }
    return cells;
}

void FlexGrid::MakeEveryRow() {
    if (!source_) return;
    for (int row = sourceFirstRow_; row < Rows(); ++row) MadeRow(row);
    // Once every row is real the source is dropped, so later edits that move rows cannot make
    // MadeRow ask it for the wrong index.
    source_ = nullptr;
}

void FlexGrid::RemoveItem(int row) {
    CheckRow(row);
    MakeEveryRow();
    cells_.erase(cells_.begin() + row);
    colours_.erase(colours_.begin() + row);
    StructureChanged();
}

void FlexGrid::Clear() {
    // Clear keeps the row and column counts; only texts, lazy rows and cell colours go.
    source_ = nullptr;
    for (auto& row : cells_) row.assign(static_cast<size_t>(cols_), std::string());
    for (auto& row : colours_) row.clear();
    if (!pending_) model_->AllChanged();
}

int FlexGrid::ColWidth(int col) const {
    CheckCol(col);
    const int twips = widthTwips_[col] < 0 ? kDefaultColWidth : widthTwips_[col];
    // The width is passed through pixels and back, so it reports what the view can show rather
    // than the twips asked for.
    return static_cast<int>(PixelsToTwips(TwipsToPixels(twips)));
}

void FlexGrid::SetColWidth(int col, int twips) {
    CheckCol(col);
    // Any negative width becomes -1, the default, and a width of 0 hides the column.
    widthTwips_[col] = std::max(-1, twips);
    ApplyColumnToView(col);
}

FlexAlign FlexGrid::ColAlignment(int col) const {
    CheckCol(col);
    return align_[col];
}

void FlexGrid::SetColAlignment(int col, FlexAlign align) {
    CheckCol(col);
    align_[col] = align;
    if (!pending_) model_->AllChanged();
}

void FlexGrid::SetFixedAlignment(int col, FlexAlign align) {
    CheckCol(col);
    fixedAlign_[col] = static_cast<int>(align);
    if (!pending_) model_->AllChanged();
}

FlexAlign FlexGrid::FixedAlignment(int col) const {
    CheckCol(col);
    // A column whose fixed alignment was never set shows its header with the column's own
    // alignment.
    return fixedAlign_[col] == 0 ? align_[col] : static_cast<FlexAlign>(fixedAlign_[col]);
}

int FlexGrid::RowHeight(int row) const {
    CheckRow(row);
    if (row < fixedRows_) {
        // The fixed row's height is the stored one once set, else whatever height the header asks
        // for.
        if (headerHeight_ >= 0) return headerHeight_;
        return static_cast<int>(PixelsToTwips(horizontalHeader()->sizeHint().height()));
    }
    return static_cast<int>(PixelsToTwips(verticalHeader()->defaultSectionSize()));
}

void FlexGrid::SetRowHeight(int row, int twips) {
    CheckRow(row);
    if (row < fixedRows_) {
        headerHeight_ = static_cast<int>(PixelsToTwips(TwipsToPixels(twips)));
        horizontalHeader()->setFixedHeight(TwipsToPixels(twips));
        return;
    }
    // Every data row shares one height, so setting any data row's height sets all of them, at
    // least one pixel.
    verticalHeader()->setDefaultSectionSize(std::max(1, TwipsToPixels(twips)));
}

void FlexGrid::SetAllowUserResizing(bool allow) {
    allowResizing_ = allow;
    horizontalHeader()->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void FlexGrid::SetRow(int row) {
    CheckRow(row);
    const bool moved = row != row_;
    // Moving the current row also collapses the selection to it; EnterCell fires only when the row
    // really changed.
    row_ = rowSel_ = row;
    SyncSelectionToView();
    if (moved) emit EnterCell();
}

void FlexGrid::SetCol(int col) {
    CheckCol(col);
    const bool moved = col != col_;
    col_ = colSel_ = col;
    SyncSelectionToView();
    if (moved) emit EnterCell();
}

void FlexGrid::SetRowSel(int row) {
    CheckRow(row);
    // Setting RowSel moves only the selection's far end, leaving the current cell, so no
    // EnterCell.
    rowSel_ = row;
    SyncSelectionToView();
}

void FlexGrid::SetColSel(int col) {
    CheckCol(col);
    colSel_ = col;
    SyncSelectionToView();
}

void FlexGrid::SetSelectionByRow(bool byRow) {
    byRow_ = byRow;
    setSelectionBehavior(byRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    SyncSelectionToView();
}

int FlexGrid::TopRow() const {
    // With a change pending the scroll bar still describes the old rows, so the view is published
    // first, even from this const getter.
    if (pending_) const_cast<FlexGrid*>(this)->Publish();
    return verticalScrollBar()->value() + fixedRows_;
}

void FlexGrid::SetTopRow(int row) {
    if (row < fixedRows_ || row >= Rows()) throw FlexGridError();
    if (pending_) Publish();
    // The scroll bar's range is updated before the value is set, otherwise a row just added could
    // be clamped away.
    updateGeometries();
    verticalScrollBar()->setValue(row - fixedRows_);
}

int FlexGrid::LeftCol() const {
    const int at = horizontalHeader()->logicalIndexAt(0);
    // logicalIndexAt gives -1 on an empty header, and the fixed columns never scroll, so the first
    // scrolling column is the least answer.
    return std::max(fixedCols_, at);
}

void FlexGrid::SetRedraw(bool on) {
    redraw_ = on;
    // Turning Redraw off also stops painting; structural changes then only set pending_ until it
    // is turned back on.
    setUpdatesEnabled(on);
    if (on && pending_) Publish();
}

void FlexGrid::SetBackColor(uint32_t colour) {
    backColor_ = colour;
    ApplyPalette();
}

void FlexGrid::SetBackColorBkg(uint32_t colour) {
    backColorBkg_ = colour;
    viewport()->update();
}

void FlexGrid::paintEvent(QPaintEvent* event) {
    // The view fills all of itself with the cells' background first; what lies beyond the
    // last row and column takes the grid's own background instead.
    const QRect cells(0, 0, horizontalHeader()->length() - horizontalHeader()->offset(),
                      verticalHeader()->length() - verticalHeader()->offset());
    const QRegion outside = QRegion(viewport()->rect()).subtracted(cells);
    if (!outside.isEmpty()) {
        QPainter painter(viewport());
        const QColor colour = FromColourNumber(backColorBkg_);
        // outside may be several rectangles, one to the right and one below the cells, and each is
        // filled.
        for (const QRect& part : outside) painter.fillRect(part, colour);
    }
    QTableView::paintEvent(event);
}

const FlexGrid::CellColours* FlexGrid::ColoursOf(int row, int col) const {
    // Rows with no colour set hold an empty vector, which gives null here for every column.
    if (row < 0 || row >= static_cast<int>(colours_.size())) return nullptr;
    const auto& colours = colours_[row];
    return col >= 0 && col < static_cast<int>(colours.size()) ? &colours[col] : nullptr;
}

FlexGrid::CellColours& FlexGrid::ColoursFor(int row, int col) {
    CheckRow(row);
    CheckCol(col);
    auto& colours = colours_[row];
    // The first colour set in a row creates colours for all its columns, each starting as
    // kNoColour.
    if (colours.empty()) colours.resize(cols_);
    return colours[col];
}

uint32_t FlexGrid::CellBackColor(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    const CellColours* colours = ColoursOf(row, col);
    // A cell without its own back colour reports the grid's back colour, and one without its own
    // fore colour reports 0.
    return colours && colours->back != kNoColour ? colours->back : backColor_;
}

void FlexGrid::SetCellBackColor(int row, int col, uint32_t colour) {
    ColoursFor(row, col).back = colour;
    if (!pending_) model_->CellChanged(row, col);
}

uint32_t FlexGrid::CellForeColor(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    const CellColours* colours = ColoursOf(row, col);
    return colours && colours->fore != kNoColour ? colours->fore : 0;
}

void FlexGrid::SetCellForeColor(int row, int col, uint32_t colour) {
    ColoursFor(row, col).fore = colour;
    if (!pending_) model_->CellChanged(row, col);
}

void FlexGrid::SetBackColorSel(uint32_t colour) {
    backColorSel_ = colour;
    ApplyPalette();
}

void FlexGrid::SetForeColorSel(uint32_t colour) {
    foreColorSel_ = colour;
    ApplyPalette();
}

int FlexGrid::Height() const {
    return static_cast<int>(PixelsToTwips(height()));
}
int FlexGrid::Width() const {
    return static_cast<int>(PixelsToTwips(width()));
}

int FlexGrid::CellLeft() const {
    // visualRect is measured in the viewport, so the point is mapped through it into the control's
    // twips.
    const QRect rect = visualRect(ViewIndex(row_, col_));
    return static_cast<int>(TwipsInControl(viewport(), rect.topLeft()).x());
}

int FlexGrid::CellTop() const {
    // The fixed row has no model index, so its top is 0, the top of the control.
    if (row_ < fixedRows_) return 0;
    const QRect rect = visualRect(ViewIndex(row_, col_));
    return static_cast<int>(TwipsInControl(viewport(), rect.topLeft()).y());
}

int FlexGrid::CellWidth() const {
    return ColWidth(col_);
}

int FlexGrid::CellHeight() const {
    return RowHeight(row_);
}

void FlexGrid::ReorderRows(int first, const std::vector<int>& order) {
    // order[i] is the old offset of the row that goes to position first + i: with first 2 and
    // order {1, 0}, rows 2 and 3 swap.
    const int count = static_cast<int>(order.size());
    if (first < fixedRows_ || first + count > Rows()) throw FlexGridError();
    for (int i = 0; i < count; ++i)
        if (order[i] < 0 || order[i] >= count) throw FlexGridError();
    // Lazy rows are made first because they are found by position, which the reorder changes.
    MakeEveryRow();
    const auto reorder = [&](auto& rows) {
        std::vector<typename std::decay_t<decltype(rows)>::value_type> moved(count);
        for (int i = 0; i < count; ++i) moved[i] = std::move(rows[first + order[i]]);
        std::move(moved.begin(), moved.end(), rows.begin() + first);
    };
    reorder(cells_);
    reorder(colours_);
    // While Redraw is off or a change is pending the view is reset later by Publish, so it is only
    // marked pending.
    if (pending_ || !redraw_) {
        pending_ = true;
        return;
    }
    model_->AllChanged();
}

void FlexGrid::SortRows(int first, int last, int col, FlexSort kind) {
    CheckCol(col);
    if (first < fixedRows_ || last >= Rows()) throw FlexGridError();
    // A range of one row or none is already in order.
    if (last <= first) return;
    std::vector<GridSortKey> keys;
    keys.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        keys.push_back(MakeGridSortKey(MadeRow(row)[col], kind));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Negating the comparison reverses the order, and the stable sort keeps equal keys in their
    // old order in both directions.
    const int sign = IsDescending(kind) ? -1 : 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sign * CompareGridSortKeys(keys[a], keys[b]) < 0;
    });
    ReorderRows(first, order);
}

void FlexGrid::StructureChanged() {
    // As the grid's own Row and Col: never beyond the last row or column.
    const int lastRow = std::max(0, Rows() - 1);
    const int lastCol = std::max(0, cols_ - 1);
    row_ = std::min(row_, lastRow);
    rowSel_ = std::min(rowSel_, lastRow);
    col_ = std::min(col_, lastCol);
    colSel_ = std::min(colSel_, lastCol);
    if (redraw_) {
        Publish();
    } else {
        pending_ = true;
    }
}

void FlexGrid::Publish() {
    syncing_ = true;
    // syncing_ stays set through the reset and the column widths, so the view's resized sections
    // and selection changes are not taken as the user's.
    model_->Reset();
    // pending_ is cleared before the columns are applied, because ApplyColumnToView does nothing
    // while it is set.
    pending_ = false;
    for (int col = 0; col < cols_; ++col) ApplyColumnToView(col);
    // The resize mode is set again after the reset so the new sections take it.
    SetAllowUserResizing(allowResizing_);
    syncing_ = false;
    // The selection is restored only after syncing_ is cleared, since SyncSelectionToView does
    // nothing while it is set.
    SyncSelectionToView();
}

void FlexGrid::ApplyColumnToView(int col) {
    // A column the model has not yet published has no section to size; Publish applies it later.
    if (pending_ || col >= model_->columnCount()) return;
    const bool wasSyncing = syncing_;
    // The earlier syncing_ value is kept because Publish calls this with syncing_ already set.
    syncing_ = true;
    const int twips = widthTwips_[col];
    setColumnHidden(col, twips == 0);
    if (twips != 0) setColumnWidth(col, TwipsToPixels(twips < 0 ? kDefaultColWidth : twips));
    syncing_ = wasSyncing;
}

void FlexGrid::ApplyPalette() {
    QPalette colours = palette();
    // The Inactive group is set as well, so the colours stay when the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base, FromColourNumber(backColor_));
        colours.setColor(group, QPalette::Highlight, FromColourNumber(backColorSel_));
        colours.setColor(group, QPalette::HighlightedText, FromColourNumber(foreColorSel_));
    }
    setPalette(colours);
}

QModelIndex FlexGrid::ViewIndex(int row, int col) const {
    // The fixed row maps to model row -1, an invalid index.
    return model_->index(row - fixedRows_, col);
}

void FlexGrid::SyncSelectionToView() {
    if (pending_ || syncing_) return;
    syncing_ = true;
    QItemSelectionModel* selection = selectionModel();
    // col_ is clamped for a grid with no columns, and a current cell in the fixed row gives an
    // invalid index, which clears the view's selection.
    const QModelIndex current = ViewIndex(row_, std::clamp(col_, 0, std::max(0, cols_ - 1)));
    if (!current.isValid()) {
        selection->clear();
    } else {
        // NoUpdate moves the current index without touching the selection, which the next call
        // replaces in one step.
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        // The view cannot select the fixed row, so the block starts no higher than the first data
        // row.
        const int top = std::max(fixedRows_, std::min(row_, rowSel_));
        const int bottom = std::max(row_, rowSel_);
        const int left = byRow_ ? 0 : std::min(col_, colSel_);
        const int right = byRow_ ? cols_ - 1 : std::max(col_, colSel_);
        const QItemSelection block(ViewIndex(top, left), ViewIndex(bottom, right));
        selection->select(block, QItemSelectionModel::ClearAndSelect);
    }
    syncing_ = false;
}

void FlexGrid::SyncSelectionFromView() {
    if (syncing_ || pending_) return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const int row = current.row() + fixedRows_;
    const int col = current.column();
    int top = row, bottom = row, left = col, right = col;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // The block is the bounding box of every selected range and the current cell, which
        // ContiguousSelection keeps to one rectangle.
        top = std::min(top, range.top() + fixedRows_);
        bottom = std::max(bottom, range.bottom() + fixedRows_);
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    // The moving end of a block is the view's current cell; the anchor is the other end.
    const bool moved = row_ != (row == top ? bottom : top) || col_ != col;
    rowSel_ = row;
    row_ = row == top ? bottom : top;
    colSel_ = col;
    // When rows are selected whole, the column follows the current cell rather than the block's
    // edges.
    col_ = byRow_ ? col : (col == left ? right : left);
    if (moved) emit EnterCell();
}

QPointF FlexGrid::TwipsInControl(QWidget* source, QPointF pos) const {
    const QPointF inControl =
        QPointF(source->mapTo(this, QPoint(0, 0))) + pos - QPointF(frameWidth(), frameWidth());
    return {PixelsToTwips(inControl.x()), PixelsToTwips(inControl.y())};
}

void FlexGrid::EmitMouse(QWidget* source, QMouseEvent* event) {
    const QPointF at = TwipsInControl(source, event->position());
    const int shift = ShiftState(event->modifiers());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press or release reports the one button that changed, a move the buttons held.
            emit MouseDown(ButtonCode(event->button()), shift, at.x(), at.y());
            break;
        case QEvent::MouseMove:
            emit MouseMove(ButtonCode(event->buttons()), shift, at.x(), at.y());
            break;
        case QEvent::MouseButtonRelease:
            emit MouseUp(ButtonCode(event->button()), shift, at.x(), at.y());
            break;
        case QEvent::MouseButtonDblClick:
            // A double click reports no button or position, only that it happened.
            emit DblClick();
            break;
        default:
            break;
    }
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    QWidget* header = horizontalHeader()->viewport();
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (watched != header || mouse == nullptr) return QTableView::eventFilter(watched, event);
    // Dragging a column border only resizes that column: the press, the moves and the
    // release of the drag are not the grid's mouse events, so no window takes the press
    // for a click on the column's title.
    if (StartsColumnResize(*horizontalHeader(), *mouse)) resizingColumn_ = true;
    // While a border drag lasts, the press, moves and release are all kept from the grid's mouse
    // signals.
    if (!resizingColumn_) EmitMouse(header, mouse);
    // The flag is cleared only after the release was skipped, so the drag's release is not
    // reported either.
    if (event->type() == QEvent::MouseButtonRelease) resizingColumn_ = false;
    return QTableView::eventFilter(watched, event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    // The view handles the press first, so the current cell and EnterCell have already moved when
    // MouseDown is sent.
    QTableView::mousePressEvent(event);
    EmitMouse(viewport(), event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    EmitMouse(viewport(), event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    EmitMouse(viewport(), event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    EmitMouse(viewport(), event);
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // KeyDown is sent before the view moves the current cell, so a handler sees the cell the key
    // was pressed on.
    emit KeyDown(VirtualKey(*event), ShiftState(event->modifiers()));
    QTableView::keyPressEvent(event);
}
