/*
 * Draws and operates a table that owns its cells and can show rows and columns in another order
 * than it stores them. Headers and lines keep storage order; a header's uiIndex gives its place on
 * screen, and linesOrder lists the stored rows from top to bottom, so painting and hit testing go
 * through the index converters. Mouse motion records the hovered column and row, the press handler
 * acts on that record, and releasing a pressed header sorts by it. A line from AddLine is not
 * painted until SetMinSize, a sort or ResetLinesOrder has rebuilt linesOrder.
 */
#include "wxUI/qvWXTable.h"

#include "Utils/qvLogging.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

QvWXColor tableColor(QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
    return QvWXColor::FromTable(type, state);
}

void fill(wxGraphicsContext* gc, const QvWXColor& colour, double x, double y, double w, double h) {
    gc->SetBrush(wxBrush(colour));
    gc->DrawRectangle(x, y, w, h);
}

// The column a header menu was opened for, kept as the menu's client data.
class MenuColumn : public wxClientData {
public:
    explicit MenuColumn(int index) : column(index) {}
    int column;
};

} // namespace

qvWXTable::qvWXTable(wxWindow* parent, int id, bool removalColumn, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), withRemovalColumn(removalColumn) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also leaves the whole background to
    // the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXTable::OnMouseLost, this);
    Bind(wxEVT_LEAVE_WINDOW, &qvWXTable::OnMouseLeave, this);
    Bind(wxEVT_LEFT_UP, &qvWXTable::OnMouseUp, this);
    Bind(wxEVT_LEFT_DOWN, &qvWXTable::OnMouseDown, this);
    // The second press of a fast pair arrives as a double click instead of a left down, so without
    // this binding quick clicks on a button cell would be lost.
    Bind(wxEVT_LEFT_DCLICK, &qvWXTable::OnMouseDown, this);
    Bind(wxEVT_ENTER_WINDOW, &qvWXTable::OnMouseEnter, this);
    Bind(wxEVT_MOTION, &qvWXTable::OnMouseMotion, this);
    // The header menu opens when the right button is released, despite the handler's name.
    Bind(wxEVT_RIGHT_UP, &qvWXTable::OnRightMouseDown, this);
    Bind(wxEVT_PAINT, &qvWXTable::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXTable::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXTable::OnResize, this);
    // Created before AddColumn can be called, so the removal column takes storage index 0. Its
    // width of 20 matches the cross cells made in MakeLineCell, which keeps header and cells
    // aligned.
    if (withRemovalColumn) {
        const double s = QV_GetDPIScaleFactor(this);
        headers.push_back(new qvWXTableHeaderInfo(wxPoint2DDouble(20 * s, 40 * s), GetFont(), 0,
                                                  QV_WX_TABLE_CELL_CROSS, true, false));
    }
}

qvWXTable::~qvWXTable() {
    for (std::vector<qvWXTableCell*>& line : lines) {
        for (qvWXTableCell* cell : line) {
            delete cell;
        }
    }
    for (qvWXTableHeaderInfo* header : headers) {
        delete header;
    }
}

// Makes the cell that belongs under the given header and hands its ownership to the caller. With
// fromAddLine false an icon button yields null, because AddColumn runs before
// AddColumnWithIconInfo has put the icon into the header. Callbacks are copied from the header at
// this moment, so changing the header's callback later doesn't reach cells that already exist.
qvWXTableCell* qvWXTable::MakeLineCell(const qvWXTableHeaderInfo& header, bool fromAddLine, double s) {
    const double width = header.GetSize().m_x;
    switch (header.columnType) {
    case QV_WX_TABLE_CELL_TEXT:
        return new qvWXTableCell_Text(wxPoint2DDouble(width, 20 * s), GetFont(), true);
    case QV_WX_TABLE_CELL_BUTTON_ICON: {
        if (!fromAddLine) {
            return nullptr;
        }
        qvWXTableCell* cell =
            new qvWXTableCell_ButtonIcon(wxPoint2DDouble(width, 20 * s), header.icon, header.iconTint);
        std::function<void(int)> callback = header.clickedCallback;
        cell->SetOnClickedCallback(callback);
        return cell;
    }
    case QV_WX_TABLE_CELL_CROSS: {
        qvWXTableCell* cell = new qvWXTableCell_Cross(wxPoint2DDouble(20 * s, 20 * s));
        // The line number comes in with the click instead of being captured, so it stays right
        // after other lines have been removed. Capturing this is fine because the table deletes
        // its cells in its own destructor.
        std::function<void(int)> removal = [this](int line) { OnLineAskedRemoval(line); };
        cell->SetOnClickedCallback(removal);
        return cell;
    }
    case QV_WX_TABLE_CELL_BOOL: {
        qvWXTableCell* cell =
            new qvWXTableCell_Bool(wxPoint2DDouble(fromAddLine ? width : 20 * s, 20 * s), false);
        if (fromAddLine) {
            std::function<void(int)> callback = header.clickedCallback;
            cell->SetOnClickedCallback(callback);
        }
        return cell;
    }
    default:
        throw std::runtime_error("Not the good type");
    }
}

// Takes the width before DPI scaling: 120 at a scale of 1.5 gives a header 180 wide and 60 high.
// Lines that already exist are then extended with a cell for the new column.
void qvWXTable::AddColumn(const wxString& title, double width, const qvWXTableCellType& type) {
    const double s = QV_GetDPIScaleFactor(this);
    qvWXTableHeaderInfo* header = new qvWXTableHeaderInfo(
        wxPoint2DDouble(width * s, 40 * s), GetFont(), static_cast<int>(headers.size()), type, false, true);
    header->SetText(title);
    headers.push_back(header);
    for (std::vector<qvWXTableCell*>& line : lines) {
        // The new header is already in the list, so a complete line has exactly one cell fewer
        // than there are headers.
        if (line.size() + 1 != headers.size()) {
            throw std::runtime_error("Impossible Case when Adding Column");
        }
        if (qvWXTableCell* cell = MakeLineCell(*header, false, s)) {
            line.push_back(cell);
        }
    }
}

// Adds the column first and then fills in the header AddColumn has just appended. Lines added
// afterwards take their icon and click callback from that header.
void qvWXTable::AddColumnWithIconInfo(const wxString& title, double width, const qvWXTableCellType& type,
                                      std::function<void(int)>& onClick, const unsigned char* pngData,
                                      unsigned long pngSize, double iconScale, bool tint, bool locked,
                                      bool separatorAfter) {
    AddColumn(title, width, type);
    qvWXTableHeaderInfo* header = headers.back();
    header->SetButtonIconInfo(pngData, pngSize, QV_GetDPIScaleFactor(this) * iconScale, tint);
    header->clickedCallback = onClick;
    header->locked = locked;
    header->separatorAfter = separatorAfter;
}

// Appends a line with one cell per header, selects it and returns its storage index. The selection
// changes without a call to selectionCallback.
int qvWXTable::AddLine() {
    const double s = QV_GetDPIScaleFactor(this);
    std::vector<qvWXTableCell*> line;
    try {
        for (const qvWXTableHeaderInfo* header : headers) {
            line.push_back(MakeLineCell(*header, true, s));
        }
    } catch (...) {
        // MakeLineCell throws on a column type it doesn't know. The cells made so far are held
        // only by the local vector, so they are freed here, and the table's lines remain as they
        // were.
        for (qvWXTableCell* cell : line) {
            delete cell;
        }
        throw;
    }
    lines.push_back(line);
    selectedLine = static_cast<int>(lines.size()) - 1;
    return selectedLine;
}

// Returns null for an index out of range, including the -1 of the index converters, so their
// results can be passed in unchecked. The column is checked against the line's own length, not the
// number of headers.
qvWXTableCell* qvWXTable::CellAt(int line, int column) const {
    if (line < 0 || line >= static_cast<int>(lines.size()) || column < 0 ||
        column >= static_cast<int>(lines[static_cast<size_t>(line)].size())) {
        return nullptr;
    }
    return lines[static_cast<size_t>(line)][static_cast<size_t>(column)];
}

void qvWXTable::SetCellString(int line, int column, const wxString& text) {
    if (column < 0 || column >= static_cast<int>(headers.size())) {
        throw std::runtime_error("SetCellString wrong column");
    }
    if (line < 0 || line >= static_cast<int>(lines.size())) {
        throw std::runtime_error("SetCellString wrong row");
    }
    // The cast gives null for a missing cell as well as for a cell of another class, so both cases
    // end in the exception below.
    qvWXTableCell_Text* cell = dynamic_cast<qvWXTableCell_Text*>(CellAt(line, column));
    if (cell == nullptr || cell->GetType() != QV_WX_TABLE_CELL_TEXT) {
        throw std::runtime_error("SetCellString wrong Column : Not Text !");
    }
    cell->SetText(text);
}

void qvWXTable::SetCellBool(int line, int column, bool value) {
    if (column < 0 || column >= static_cast<int>(headers.size())) {
        throw std::runtime_error("SetCellBool wrong column");
    }
    if (line < 0 || line >= static_cast<int>(lines.size())) {
        throw std::runtime_error("SetCellBool wrong row");
    }
    qvWXTableCell_Bool* cell = dynamic_cast<qvWXTableCell_Bool*>(CellAt(line, column));
    if (cell == nullptr) {
        throw std::runtime_error("SetCellBool wrong Column : Not Bool !");
    }
    cell->SetBool(value);
}

void qvWXTable::SetSelected(int line) {
    // The exchange stores the new line and returns the old one in one step, so selecting the same
    // line again costs no repaint. The selection callback isn't called from here; clicks and
    // SelectFromList do that.
    if (selectedLine.exchange(line) != line) {
        Refresh();
    }
}

void qvWXTable::SelectFromList(int offset) {
    const int position = FromVectorToUIRowIndex(selectedLine);
    if (position < 0) {
        return;
    }
    const int target = position + offset;
    if (target < 0 || (offset > 0 && position >= static_cast<int>(lines.size()) - 1)) {
        return;
    }
    const int line =
        target < static_cast<int>(linesOrder.size()) ? linesOrder[static_cast<size_t>(target)] : -1;
    if (selectedLine.exchange(line) != line) {
        Refresh();
    }
    if (selectionCallback) {
        selectionCallback(line);
    }
}

void qvWXTable::SelectPreviousInList() {
    SelectFromList(-1);
}

void qvWXTable::SelectNextInList() {
    SelectFromList(1);
}

// Rebuilds linesOrder and leaves the stored lines where they are, so selectedLine and other
// storage indexes keep their meaning. Columns other than text and bool are ignored. Text is
// compared case-sensitively character by character, so "10" comes before "9".
void qvWXTable::SortLinesFromColumn(int column, bool ascending) {
    if (column < 0 || column >= static_cast<int>(headers.size())) {
        return;
    }
    const qvWXTableCellType type = headers[static_cast<size_t>(column)]->columnType;
    if (type != QV_WX_TABLE_CELL_TEXT && type != QV_WX_TABLE_CELL_BOOL) {
        return;
    }
    std::vector<int> order;
    if (type == QV_WX_TABLE_CELL_BOOL) {
        std::vector<int> others;
        for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
            // Ascending puts the true cells first: true, false, true gives the order 0, 2, 1, and
            // descending gives 1, 0, 2. A missing cell goes to the second group in both
            // directions.
            const auto* cell = dynamic_cast<const qvWXTableCell_Bool*>(CellAt(line, column));
            (cell != nullptr && cell->GetBool() == ascending ? order : others).push_back(line);
        }
        order.insert(order.end(), others.begin(), others.end());
    } else {
        auto textOf = [this, column](int line) {
            const auto* cell = dynamic_cast<const qvWXTableCell_Text*>(CellAt(line, column));
            return cell != nullptr ? cell->GetString() : wxString();
        };
        for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
            const wxString text = textOf(line);
            // Insertion sort: each line goes before the first listed one that must follow it. The
            // texts b, a, b give 1, 0, 2 ascending. Descending also stops at equal texts, which
            // gives 2, 0, 1, the exact reverse.
            auto place = std::find_if(order.begin(), order.end(), [&](int listed) {
                const int compared = textOf(listed).compare(text);
                return ascending ? compared > 0 : compared <= 0;
            });
            order.insert(place, line);
        }
    }
    linesOrder = order;
    sortColumn = column;
    sortAscending = ascending;
    Refresh();
}

void qvWXTable::ResetLinesOrder() {
    linesOrder.resize(lines.size());
    for (size_t i = 0; i < linesOrder.size(); ++i) {
        linesOrder[i] = static_cast<int>(i);
    }
    // -1 means no sort is active, which makes SetMinSize keep storage order instead of sorting
    // again.
    sortColumn = -1;
    Refresh();
}

// Refreshes linesOrder and then sets the panel's minimum size from headers and lines. Call it
// after lines are added or removed, since the order is stale until then.
void qvWXTable::SetMinSize() {
    if (sortColumn != -1) {
        SortLinesFromColumn(sortColumn, sortAscending);
    } else {
        ResetLinesOrder();
    }
    const double s = QV_GetDPIScaleFactor(this);
    // Starting at minus one gap cancels the gap added after the last column: at scale 1, columns
    // of 100 and 50 give 151.
    double width = -s;
    double tallest = 0;
    for (const qvWXTableHeaderInfo* header : headers) {
        width += header->GetSize().m_x + s;
        tallest = std::max(tallest, header->GetSize().m_y);
    }
    // The extra s is the rule drawn under the headers. At scale 1, a 40 high header and three
    // lines of 20 add up to 101.
    double height = s + static_cast<int>(tallest);
    for (const std::vector<qvWXTableCell*>& line : lines) {
        if (!line.empty()) {
            height += line.front()->GetSize().m_y;
        }
    }
    wxPanel::SetMinSize(wxSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))));
}

// Gives the screen position of a stored line, or -1 if linesOrder doesn't list it, as for a line
// added since the last rebuild.
int qvWXTable::FromVectorToUIRowIndex(int line) const {
    const auto found = std::find(linesOrder.begin(), linesOrder.end(), line);
    return found == linesOrder.end() ? -1 : static_cast<int>(found - linesOrder.begin());
}

int qvWXTable::FromUIToVectorRowIndex(int row) const {
    return row >= 0 && row < static_cast<int>(linesOrder.size()) ? linesOrder[static_cast<size_t>(row)] : -1;
}

// Searches the headers for the wanted uiIndex. The result is unambiguous as long as no two headers
// share a uiIndex; dragging a column keeps this by swapping two values.
int qvWXTable::FromUIToVectorColumnIndex(int position) const {
    if (position < 0) {
        return -1;
    }
    for (size_t i = 0; i < headers.size(); ++i) {
        if (headers[i]->uiIndex == position) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int qvWXTable::FromVectorToUIColumnIndex(int column) const {
    return column >= 0 && column < static_cast<int>(headers.size())
               ? headers[static_cast<size_t>(column)]->uiIndex
               : -1;
}

qvWXTableHeaderInfo* qvWXTable::HeaderAtUI(int position) const {
    const int column = FromUIToVectorColumnIndex(position);
    return column < 0 ? nullptr : headers[static_cast<size_t>(column)];
}

double qvWXTable::HeaderRowHeight() const {
    return headers.empty() ? 0 : headers.front()->GetSize().m_y;
}

// Converts a panel position to storage indexes. Row -2 stands for the header row, and -1 for
// nothing hit; with no lines or no headers both results stay -1. The point is changed on the way:
// its x ends up relative to the column found, which NearEdge and column resizing rely on, and its
// y relative to the line found.
void qvWXTable::GetPointCoordinatesInTable(wxPoint2DDouble& point, int& column, int& row) const {
    column = row = -1;
    const wxSize size = GetSize();
    if (point.m_x < 0 || point.m_x >= size.x || point.m_y < 0 || point.m_y >= size.y || lines.empty() ||
        headers.empty()) {
        return;
    }
    const double s = QV_GetDPIScaleFactor(const_cast<qvWXTable*>(this));
    const std::vector<qvWXTableCell*>& first = lines.front();
    for (int j = 0; j < static_cast<int>(first.size()); ++j) {
        const int col = FromUIToVectorColumnIndex(j);
        qvWXTableCell* cell = CellAt(0, col);
        if (cell == nullptr) {
            break;
        }
        // Widths are taken from the first line's cells. With columns of 100 and 50 at scale 1, an
        // x of 120 loses 101 and lands at 19 in the second column. The one-unit gap counts as part
        // of the column after it.
        const double w = cell->GetSize().m_x;
        if (point.m_x < w) {
            column = col;
            break;
        }
        point.m_x -= w + s;
    }
    if (point.m_y < HeaderRowHeight()) {
        row = -2;
        return;
    }
    // Skips the headers and the rule below them, matching the offset OnPaint gives the first line.
    point.m_y -= HeaderRowHeight() + s;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const int line = FromUIToVectorRowIndex(i);
        qvWXTableCell* cell = CellAt(line, 0);
        if (cell == nullptr) {
            continue;
        }
        if (point.m_y < cell->GetSize().m_y) {
            row = line;
            return;
        }
        point.m_y -= cell->GetSize().m_y;
    }
}

// Removes a line unless lineRemovedCallback returns false. The callback runs before anything
// changes, so the index it gets still refers to the line in question.
void qvWXTable::OnLineAskedRemoval(int line) {
    if (line < 0 || line >= static_cast<int>(lines.size())) {
        return;
    }
    if (lineRemovedCallback && !lineRemovedCallback(line)) {
        return;
    }
    // The cell pointers are copied and the line erased before the cells are deleted, so the table
    // doesn't hold dangling pointers at any point.
    std::vector<qvWXTableCell*> removed = lines[static_cast<size_t>(line)];
    lines.erase(lines.begin() + line);
    for (qvWXTableCell* cell : removed) {
        delete cell;
    }
    if (selectedLine > line) {
        selectedLine = selectedLine - 1;
    }
    // The pointer's line may be gone: the next motion finds it again.
    hoveredRow = -1;
    // Must come before the repaint, because linesOrder still holds the indexes from before the
    // removal.
    SetMinSize();
    const wxSize minimum = GetMinSize();
    // With flags 0, the two -1 values keep the current position and only the size changes.
    SetSize(-1, -1, minimum.x, minimum.y, 0);
    Refresh();
}

void qvWXTable::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        return;
    }
    const double s = QV_GetDPIScaleFactor(this);
    dc.SetBackground(wxBrush(tableColor(QV_UI_FILL, QV_UI_NORMAL)));
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
    dc.Clear();
    const double W = GetSize().x;
    const double hh = HeaderRowHeight();
    fill(gc.get(), tableColor(QV_UI_TABLE, QV_UI_NORMAL), 0, 0, W, hh);

    // The atomics are read once, so the whole paint works with one set of values even if they
    // change meanwhile.
    const int pressed = pressedColumn;
    const int hovered = hoveredColumn;
    const int hoverRow = hoveredRow;
    const int selected = selectedLine;
    double x = 0;
    for (int j = 0; j < static_cast<int>(headers.size()); ++j) {
        qvWXTableHeaderInfo* header = HeaderAtUI(j);
        if (header == nullptr) {
            continue;
        }
        const int column = FromUIToVectorColumnIndex(j);
        if (column == pressed) {
            fill(gc.get(), tableColor(QV_UI_TABLE, QV_UI_PRESSED), x, 0, header->GetSize().m_x,
                 header->GetSize().m_y);
        }
        header->Render(wxPoint2DDouble(x, 0), gc.get(), s, hoverRow == -2, false,
                       hoverRow == -2 && hovered == column, pressed == column);
        x += header->GetSize().m_x + s;
    }

    double y = hh;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const int line = FromUIToVectorRowIndex(i);
        if (line < 0 || line >= static_cast<int>(lines.size())) {
            continue;
        }
        const std::vector<qvWXTableCell*>& cells = lines[static_cast<size_t>(line)];
        if (!cells.empty()) {
            const double rh = cells.front()->GetSize().m_y;
            // The selected line's colour wins over the hover colour, and hover is not shown while
            // a header is held down.
            if (line == selected) {
                fill(gc.get(), tableColor(QV_UI_ACCENT, QV_UI_NORMAL), 0, y, W, rh);
            } else if (line == hoverRow && pressed < 0) {
                fill(gc.get(), tableColor(QV_UI_FILL, QV_UI_HOVER), 0, y, W, rh);
            }
        }
        // Drawn once, under the headers; the shift by s moves all the lines down and is counted in
        // SetMinSize and hit testing too.
        if (i == 0) {
            fill(gc.get(), tableColor(QV_UI_OUTLINE, QV_UI_DISABLED), 0, y, W, s);
            y += s;
        }
        double cellX = 0;
        double tallest = 0;
        for (int j = 0; j < static_cast<int>(cells.size()); ++j) {
            qvWXTableCell* cell = CellAt(line, FromUIToVectorColumnIndex(j));
            if (cell == nullptr) {
                continue;
            }
            const int column = FromUIToVectorColumnIndex(j);
            const bool lineHovered = line == hoverRow;
            cell->Render(wxPoint2DDouble(cellX, y), gc.get(), s, lineHovered && pressed < 0, line == selected,
                         lineHovered && column == hovered && pressed < 0, false);
            cellX += cell->GetSize().m_x + s;
            tallest = std::max(tallest, cell->GetSize().m_y);
        }
        // Painting advances by the tallest cell, while SetMinSize and hit testing use the first
        // cell's height. MakeLineCell creates all cells 20 * s high; giving cells of one line
        // different heights means changing all three places.
        y += tallest;
    }

    const QvWXColor separator = tableColor(QV_UI_OUTLINE, QV_UI_DISABLED);
    gc->SetBrush(wxBrush(separator));
    gc->SetPen(wxPen(separator, 1));
    x = 0;
    // Leaves out the last column, which has no neighbour to be separated from. The bar is inset by
    // 7 at both ends, so a 40 high header gets one of 26 at scale 1.
    for (int j = 0; j + 1 < static_cast<int>(headers.size()); ++j) {
        const qvWXTableHeaderInfo* header = HeaderAtUI(j);
        if (header == nullptr) {
            continue;
        }
        x += header->GetSize().m_x;
        if (header->separatorAfter) {
            gc->DrawRectangle(x, 7 * s, s, hh - 14 * s);
        }
        x += s;
    }
    gc->SetPen(wxNullPen);
}

// Tells whether x, measured from the header's left edge, lies within 5 scaled units of an edge
// shared with another column. For a width of 100 at scale 1, 3 reports the left neighbour, 97 the
// right one, and 95 none. The table's outer edges don't count, and a very narrow column can report
// both sides.
bool qvWXTable::NearEdge(const qvWXTableHeaderInfo& header, double x, int& leftNeighbour,
                         int& rightNeighbour) const {
    const double s = QV_GetDPIScaleFactor(const_cast<qvWXTable*>(this));
    const int n = static_cast<int>(headers.size());
    leftNeighbour = rightNeighbour = -1;
    if (x < 5 * s && header.uiIndex > 0) {
        leftNeighbour = FromUIToVectorColumnIndex(header.uiIndex - 1);
    }
    if (header.GetSize().m_x - x < 5 * s && header.uiIndex < n - 1) {
        rightNeighbour = FromUIToVectorColumnIndex(header.uiIndex + 1);
    }
    return leftNeighbour >= 0 || rightNeighbour >= 0;
}

// The flag is more than cursor bookkeeping: OnMouseDown reads it to choose between resizing and
// pressing a header, and OnMouseMotion needs it to continue a resize. The arrow is set only if the
// resize cursor was showing, so ordinary motion leaves the cursor alone.
void qvWXTable::SetResizeCursor(bool shown) {
    if (shown) {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
    } else if (resizeCursorShown) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
    }
    resizeCursorShown = shown;
}

// Handles motion in one of three ways, checked in this order: dragging a pressed header to another
// place, resizing a column, or updating the cursor for a header edge. Hover state is updated
// afterwards in each case.
void qvWXTable::OnMouseMotion(wxMouseEvent& event) {
    const double s = QV_GetDPIScaleFactor(this);
    wxPoint2DDouble point(event.GetPosition().x, event.GetPosition().y);
    int column = -1;
    int row = -1;
    GetPointCoordinatesInTable(point, column, row);
    bool changed = false;
    const int pressed = pressedColumn;
    const int resizing = resizingColumn;
    if (pressed >= 0) {
        if (column == pressed || column < 0) {
            dragTarget = -1;
        } else {
            changed = true;
            // dragTarget stops two columns from swapping back and forth. Drag a column of 50 over
            // a neighbour of 150 at scale 1: at x 60 they swap, yet the pointer is still over the
            // wide one. As that is now dragTarget, the next motion doesn't swap them again.
            if (column != dragTarget && !headers[static_cast<size_t>(column)]->locked) {
                std::swap(headers[static_cast<size_t>(column)]->uiIndex,
                          headers[static_cast<size_t>(pressed)]->uiIndex);
                point = wxPoint2DDouble(event.GetPosition().x, event.GetPosition().y);
                // The swap has moved the columns, so the hit test is repeated from the original
                // mouse position; the first call had altered the point.
                GetPointCoordinatesInTable(point, column, row);
                dragTarget = column;
            }
        }
    } else if (resizeCursorShown && resizing >= 0 && resizing < static_cast<int>(headers.size())) {
        qvWXTableHeaderInfo* header = headers[static_cast<size_t>(resizing)];
        const double w0 = header->GetSize().m_x;
        // Inside the resized column the offset itself is the new width; in the column to its right
        // the offset is added, so 12 units into the next column turns 100 into 112. Elsewhere it
        // stays 0, which fails the minimum of 15 below and leaves the width unchanged.
        double newWidth = 0;
        if (column == resizing) {
            newWidth = point.m_x;
        } else if (column >= 0 && headers[static_cast<size_t>(column)]->uiIndex > header->uiIndex) {
            newWidth = w0 + point.m_x;
        }
        if (newWidth > 15 * s) {
            header->SetWidth(newWidth);
            for (std::vector<qvWXTableCell*>& line : lines) {
                if (qvWXTableCell* cell = CellAt(static_cast<int>(&line - lines.data()), resizing)) {
                    cell->SetWidth(newWidth);
                }
            }
            // The minimum size has to be current before FitInside, which works out the container's
            // virtual size from its sizer.
            SetMinSize();
            if (wxSizer* sizer = GetContainingSizer()) {
                if (wxWindow* container = sizer->GetContainingWindow()) {
                    container->FitInside();
                }
            }
            changed = true;
        }
        QV_LOG(QV_LOG_INFO, "Resizing Column  " << resizing << " " << header->GetString().utf8_string()
                                                << " - " << newWidth / s);
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
    } else if (row == -2 && column >= 0) {
        const qvWXTableHeaderInfo& header = *headers[static_cast<size_t>(column)];
        int left = -1;
        int right = -1;
        const bool near = NearEdge(header, point.m_x, left, right);
        const int neighbour = right >= 0 ? right : left;
        // The order of the conditions matters: neighbour is a valid index only when near is true.
        // A locked column on either side of the edge prevents resizing.
        SetResizeCursor(near && !header.locked && !headers[static_cast<size_t>(neighbour)]->locked);
    } else {
        SetResizeCursor(false);
    }
    if (column != hoveredColumn || row != hoveredRow) {
        hoveredColumn = column;
        hoveredRow = row;
        Refresh();
    } else if (changed) {
        Refresh();
    }
    event.Skip();
}

// Acts on the cell or header recorded by the last motion, not on a new hit test. A cell with a
// click callback takes the click and the selection stays as it is; otherwise the line is selected,
// and selectionCallback runs only if that is a change.
void qvWXTable::OnMouseDown(wxMouseEvent& event) {
    const int column = hoveredColumn;
    const int row = hoveredRow;
    if (row >= 0) {
        // The line or the column under the pointer may have gone since the last motion.
        if (row < static_cast<int>(lines.size())) {
            qvWXTableCell* cell = CellAt(row, column);
            if (cell != nullptr && cell->GetOnClicked()) {
                // The copy keeps the callable alive while it runs: for a cross cell the call ends
                // in OnLineAskedRemoval, which deletes this very cell.
                std::function<void(int)> callback = cell->GetOnClicked();
                callback(row);
            } else if (selectedLine.exchange(row) != row) {
                if (selectionCallback) {
                    selectionCallback(row);
                }
                Refresh();
            }
        }
    } else if (row == -2 && column >= 0 && column < static_cast<int>(headers.size())) {
        if (resizeCursorShown) {
            wxPoint2DDouble point(event.GetPosition().x, event.GetPosition().y);
            int hitColumn = -1;
            int hitRow = -1;
            GetPointCoordinatesInTable(point, hitColumn, hitRow);
            if (hitColumn >= 0) {
                const qvWXTableHeaderInfo& header = *headers[static_cast<size_t>(hitColumn)];
                int left = -1;
                int right = -1;
                NearEdge(header, point.m_x, left, right);
                // The column resized is the one whose right edge is held, so a press just right of
                // an edge picks the left neighbour.
                if (right >= 0) {
                    resizingColumn = hitColumn;
                } else if (left >= 0) {
                    resizingColumn = left;
                }
            }
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
        } else if (!headers[static_cast<size_t>(column)]->locked &&
                   pressedColumn.exchange(column) != column) {
            Refresh();
        }
    }
    event.Skip();
}

void qvWXTable::OnMouseUp(wxMouseEvent& event) {
    // Reads and clears the press in one step. ResetPointer clears it as well, so a press that left
    // the table doesn't sort on release.
    const int pressed = pressedColumn.exchange(-1);
    if (pressed != -1) {
        Refresh();
    }
    if (hoveredColumn >= 0 && pressed >= 0) {
        hoveredColumn = pressed;
        hoveredRow = -2;
        // The first click on a column sorts ascending, a second one descending, and a third
        // ascending again.
        SortLinesFromColumn(pressed, pressed != sortColumn || !sortAscending);
    }
    resizingColumn = -1;
    event.Skip();
}

void qvWXTable::ResetPointer() {
    if (resizeCursorShown) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
    }
    // Three separate statements so that all three values are cleared; joined in one condition, the
    // first true result would skip the remaining exchanges.
    const bool hoverChanged = hoveredColumn.exchange(-1) != -1;
    const bool rowChanged = hoveredRow.exchange(-1) != -1;
    const bool pressChanged = pressedColumn.exchange(-1) != -1;
    resizingColumn = -1;
    if (hoverChanged || rowChanged || pressChanged) {
        Refresh();
    }
}

void qvWXTable::OnMouseLeave(wxMouseEvent& event) {
    ResetPointer();
    event.Skip();
}

void qvWXTable::OnMouseLost(wxMouseCaptureLostEvent& event) {
    ResetPointer();
    event.Skip();
}

void qvWXTable::OnRightMouseDown(wxMouseEvent& event) {
    wxPoint2DDouble point(event.GetPosition().x, event.GetPosition().y);
    int column = -1;
    int row = -1;
    GetPointCoordinatesInTable(point, column, row);
    if (row != -2 || column < 0) {
        return;
    }
    wxMenu menu(wxString(""));
    // The menu takes ownership of the object and deletes it with itself. The stored value is a
    // storage index, so it doesn't depend on where the column is shown.
    menu.SetClientObject(new MenuColumn(column));
    menu.Append(kMenuSortUp, "Sort Up");
    menu.Append(kMenuSortDown, "Sort Down");
    menu.Append(kMenuResetOrder, "Reset to default order");
    menu.Bind(wxEVT_MENU, &qvWXTable::OnHeaderMenuSelected, this);
    // PopupMenu returns only once the menu is closed, so a menu on the stack is good enough.
    PopupMenu(&menu);
}

void qvWXTable::OnHeaderMenuSelected(wxCommandEvent& event) {
    wxMenu* menu = wxDynamicCast(event.GetEventObject(), wxMenu);
    const MenuColumn* data =
        menu != nullptr ? dynamic_cast<const MenuColumn*>(menu->GetClientObject()) : nullptr;
    // Ends quietly if the event doesn't come from a menu that carries a MenuColumn.
    if (data == nullptr) {
        return;
    }
    if (event.GetId() == kMenuSortUp) {
        SortLinesFromColumn(data->column, true);
    } else if (event.GetId() == kMenuSortDown) {
        SortLinesFromColumn(data->column, false);
    } else if (event.GetId() == kMenuResetOrder) {
        ResetLinesOrder();
    }
}

void qvWXTable::OnResize(wxSizeEvent&) {
    // Line backgrounds span the panel's full width, so the whole panel is repainted and not just
    // the newly exposed strip.
    Refresh();
}
