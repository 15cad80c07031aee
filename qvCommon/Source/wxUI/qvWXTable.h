/*
 * Declares the panel that ties column headers, a grid of cells, a line order and the pointer state
 * together. Columns and lines are added first, then cells are filled by line and column, and later
 * calls select, sort or remove lines. Callers work with vector indices while the mouse works with
 * screen positions, so the four From... conversions sit between the two. The mouse handlers share
 * the hovered, pressed, resizing and drag fields, where -1 stands for none.
 */
#pragma once

#include "wxUI/qvWXTableHeaderInfo.h"

#include <wx/panel.h>

#include <atomic>
#include <functional>
#include <vector>

// The kit's owner-drawn table: a header row and lines of cells. Lines are selected by a click,
// sorted by a header click or the header menu, columns resized by their edges and reordered by
// dragging a header; a removal column's cross removes its line. Stored indices are vector indices
// (the order of adding); the screen follows the headers' uiIndex and linesOrder.
class qvWXTable : public wxPanel {
public:
    qvWXTable(wxWindow* parent, int id, bool withRemovalColumn, const wxPoint& pos, const wxSize& size,
              long style, const wxString& name);
    ~qvWXTable() override;

    void AddColumn(const wxString& title, double width, const qvWXTableCellType& type);
    // In standard C++ the non-const reference to onClick needs a named std::function; a lambda
    // written directly in the call does not bind.
    void AddColumnWithIconInfo(const wxString& title, double width, const qvWXTableCellType& type,
                               std::function<void(int)>& onClick, const unsigned char* pngData,
                               unsigned long pngSize, double iconScale, bool tint, bool locked,
                               bool separatorAfter);
    int AddLine();
    void SetCellString(int line, int column, const wxString& text);
    void SetCellBool(int line, int column, bool value);

    // Starts at -1, which is no index into lines, so test it before using it as one.
    int GetSelected() const { return selectedLine; }
    void SetSelected(int line);
    void SelectPreviousInList();
    void SelectNextInList();
    // Copies the function into a single slot: a second call replaces the first, and later changes
    // to the caller's object have no effect here.
    void SetSelectionCallback(std::function<void(int)>& callback) { selectionCallback = callback; }
    void SetLineRemovedCallback(std::function<bool(int)>& callback) { lineRemovedCallback = callback; }

    void SortLinesFromColumn(int column, bool ascending);
    void ResetLinesOrder();
    // Declaring this overload hides the inherited SetMinSize(const wxSize&), so the using
    // declaration below is needed to keep that one callable.
    void SetMinSize();
    using wxPanel::SetMinSize;

    // Once linesOrder is no longer the order of adding, a line index and its screen row differ, so
    // convert before comparing one with the other.
    int FromVectorToUIRowIndex(int line) const;
    int FromUIToVectorRowIndex(int row) const;
    int FromUIToVectorColumnIndex(int position) const;
    int FromVectorToUIColumnIndex(int column) const;
    void GetPointCoordinatesInTable(wxPoint2DDouble& point, int& column, int& row) const;
    void OnLineAskedRemoval(int line);

    // Read access for owners and tests.
    const std::vector<qvWXTableHeaderInfo*>& GetHeaders() const { return headers; }
    // This is the live vector, not a copy, so adding or removing a line can invalidate iterators
    // and row references taken from it.
    const std::vector<std::vector<qvWXTableCell*>>& GetLines() const { return lines; }
    const std::vector<int>& GetLinesOrder() const { return linesOrder; }
    int GetSortColumn() const { return sortColumn; }
    bool IsSortAscending() const { return sortAscending; }
    int GetHoveredColumn() const { return hoveredColumn; }
    int GetHoveredRow() const { return hoveredRow; }
    int GetPressedColumn() const { return pressedColumn; }
    int GetResizingColumn() const { return resizingColumn; }

    static constexpr int kMenuSortUp = 1;
    static constexpr int kMenuSortDown = 2;
    static constexpr int kMenuResetOrder = 3;

    void OnHeaderMenuSelected(wxCommandEvent& event);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event) {}
    void OnMouseMotion(wxMouseEvent& event);
    void OnRightMouseDown(wxMouseEvent& event);
    // Leaves the event unskipped, so where this is bound wxWidgets does not clear the background
    // between paints.
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnResize(wxSizeEvent& event);

    qvWXTableCell* MakeLineCell(const qvWXTableHeaderInfo& header, bool fromAddLine, double scale);
    qvWXTableHeaderInfo* HeaderAtUI(int position) const;
    qvWXTableCell* CellAt(int line, int column) const;
    double HeaderRowHeight() const;
    bool NearEdge(const qvWXTableHeaderInfo& header, double x, int& leftNeighbour, int& rightNeighbour) const;
    void SetResizeCursor(bool shown);
    void ResetPointer();
    void SelectFromList(int offset);

    // Destroying a vector of raw pointers frees none of the objects, for headers and lines alike,
    // so they need an explicit delete.
    std::vector<qvWXTableHeaderInfo*> headers;
    std::vector<std::vector<qvWXTableCell*>> lines;
    // Each atomic is consistent by itself only: column and row are two separate stores, so another
    // thread can read a new column with an old row.
    std::atomic<int> hoveredColumn{-1};
    std::atomic<int> hoveredRow{-1};
    std::function<void(int)> selectionCallback;
    std::atomic<int> selectedLine{-1};
    bool resizeCursorShown = false;
    std::atomic<int> resizingColumn{-1};
    std::atomic<int> pressedColumn{-1};
    std::atomic<int> dragTarget{-1};
    std::vector<int> linesOrder;
    std::atomic<int> sortColumn{-1};
    std::atomic<bool> sortAscending{false};
    std::function<bool(int)> lineRemovedCallback;
    // Has no default value, so the constructor must set it.
    bool withRemovalColumn;
};
