/*
 * Drives a table inside a test frame with mouse events and X11 key presses, then reads the outcome
 * through its getters and the recorded callbacks. Each test calls build first, since the table
 * pointer is null until then. Two kinds of index meet here: the vector index of a column or line,
 * which the cell setters and callbacks use, and the place on screen, which dragging and sorting
 * change. cellCentre turns a screen row and a vector column into the point to click.
 */
#include "wxUI/qvWXTable.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace {

class qvWXTableTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    // The frame is the parent window, and a wxWidgets parent deletes its children, so the tests do
    // not delete the table.
    qvWXTable* table = nullptr;
    std::vector<int> selections;
    std::vector<int> removals;
    // The answer the removal callback gives. With false the callback still runs and records the
    // line, but the table keeps it.
    bool allowRemoval = true;

    // A table with a removal column, a text column "Name" and a bool column "On" whose cells report clicks.
    void build(const std::vector<std::pair<const char*, bool>>& rows) {
        // The third argument asks for the removal column. It takes vector index 0, which is why
        // "Name" is column 1 and "On" is column 2 in the calls below.
        table = new qvWXTable(frame.get(), wxID_ANY, true, wxDefaultPosition, wxDefaultSize, 0, "table");
        table->AddColumn("Name", 100, QV_WX_TABLE_CELL_TEXT);
        std::function<void(int)> onBool = [this](int line) { clicked.push_back(line); };
        table->AddColumnWithIconInfo("On", 40, QV_WX_TABLE_CELL_BOOL, onBool, nullptr, 0, 1.0, false, false,
                                     true);
        for (const auto& [name, on] : rows) {
            const int line = table->AddLine();
            table->SetCellString(line, 1, name);
            table->SetCellBool(line, 2, on);
        }
        // Set after the lines are added: AddLine selects the new line, and a callback set earlier
        // could have filled selections before a test starts.
        std::function<void(int)> onSelect = [this](int line) { selections.push_back(line); };
        table->SetSelectionCallback(onSelect);
        std::function<bool(int)> onRemove = [this](int line) {
            removals.push_back(line);
            return allowRemoval;
        };
        table->SetLineRemovedCallback(onRemove);
        table->SetMinSize();
        frame.place(table);
    }

    // The centre of the cell of a UI row (-1: the header row) and a vector column.
    wxPoint cellCentre(int uiRow, int column) const {
        // Adds up the columns to the left in screen order, each with its one-pixel gap. In the
        // initial order "On" starts at 20 + 1 + 100 + 1 = 122 and its centre is at 142.
        double x = 0;
        for (int j = 0; j < table->FromVectorToUIColumnIndex(column); ++j) {
            x +=
                table->GetHeaders()[static_cast<size_t>(table->FromUIToVectorColumnIndex(j))]->GetSize().m_x +
                1;
        }
        const double w = table->GetHeaders()[static_cast<size_t>(column)]->GetSize().m_x;
        // The header is 40 high, so its centre is at 20. Lines are 20 high and start after a
        // one-pixel gap: row 1 has its centre at 40 + 1 + 20 + 10 = 71.
        const double y = uiRow < 0 ? 20 : 40 + 1 + 20 * uiRow + 10;
        return wxPoint(static_cast<int>(x + w / 2), static_cast<int>(y));
    }

    void move(wxPoint point) { dmtest::sendMouse(table, wxEVT_MOTION, point); }
    // The motion goes first, so the table knows which cell the pointer is over when the press
    // arrives.
    void clickAt(wxPoint point) {
        move(point);
        dmtest::sendMouse(table, wxEVT_LEFT_DOWN, point, true);
        dmtest::sendMouse(table, wxEVT_LEFT_UP, point);
    }
    std::vector<wxString> namesOnScreen() const {
        std::vector<wxString> names;
        // GetLinesOrder lists line indices from top to bottom, so the names come out as displayed.
        // The cast below holds because build makes column 1 a text column.
        for (int line : table->GetLinesOrder()) {
            names.push_back(
                static_cast<const qvWXTableCell_Text*>(table->GetLines()[static_cast<size_t>(line)][1])
                    ->GetString());
        }
        return names;
    }

    // Lines reported by the cells of the "On" column, in click order.
    std::vector<int> clicked;
};

TEST_F(qvWXTableTest, BuildsColumnsLinesAndSizes) {
    build({{"b", true}, {"a", false}, {"b", true}});
    ASSERT_EQ(table->GetHeaders().size(), 3u);
    const qvWXTableHeaderInfo& removal = *table->GetHeaders()[0];
    EXPECT_TRUE(removal.locked);
    EXPECT_EQ(removal.GetSize(), wxPoint2DDouble(20, 40));
    EXPECT_EQ(removal.columnType, QV_WX_TABLE_CELL_CROSS);
    ASSERT_EQ(table->GetLines().size(), 3u);
    EXPECT_EQ(table->GetLines()[0][0]->GetSize(), wxPoint2DDouble(20, 20));
    EXPECT_EQ(table->GetLines()[0][1]->GetSize(), wxPoint2DDouble(100, 20));
    EXPECT_EQ(table->GetLines()[0][2]->GetSize(), wxPoint2DDouble(40, 20));
    EXPECT_EQ(table->GetSelected(), 2) << "AddLine selects the new line";
    EXPECT_TRUE(selections.empty());
    // The three columns and two gaps give a width of 162. The gap, the header and three lines give
    // a height of 101.
    EXPECT_EQ(table->GetMinSize(), wxSize(20 + 1 + 100 + 1 + 40, 1 + 40 + 3 * 20));
    EXPECT_EQ(table->GetLinesOrder(), (std::vector<int>{0, 1, 2}));

    // Four ways to be refused: a column past the last, a line past the last, text for a bool
    // column and a bool for a text column.
    EXPECT_THROW(table->SetCellString(0, 3, "x"), std::runtime_error);
    EXPECT_THROW(table->SetCellString(5, 1, "x"), std::runtime_error);
    EXPECT_THROW(table->SetCellString(0, 2, "x"), std::runtime_error);
    EXPECT_THROW(table->SetCellBool(0, 1, true), std::runtime_error);
    try {
        table->SetCellString(0, 2, "x");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SetCellString wrong Column : Not Text !");
    }
    EXPECT_THROW(table->AddColumn("Bad", 10, QV_WX_TABLE_CELL_NONE), std::runtime_error);
}

TEST_F(qvWXTableTest, SortsStablyByHeaderClicks) {
    build({{"b", true}, {"a", false}, {"b", true}});
    // Each click starts from the order the previous one left. A new column sorts ascending first
    // and the same column again flips the direction. By name, ascending gives 1, 0, 2, as "a"
    // comes first and the two "b" lines keep their order. Ascending on the bool column puts the
    // true lines first: 0, 2, 1.
    const struct {
        int column;
        std::vector<int> order;
        bool ascending;
    } clicks[] = {
        {1, {1, 0, 2}, true}, {1, {2, 0, 1}, false}, {1, {1, 0, 2}, true},
        {2, {0, 2, 1}, true}, {2, {1, 0, 2}, false},
    };
    for (const auto& c : clicks) {
        clickAt(cellCentre(-1, c.column));
        EXPECT_EQ(table->GetLinesOrder(), c.order) << c.column;
        EXPECT_EQ(table->GetSortColumn(), c.column);
        EXPECT_EQ(table->IsSortAscending(), c.ascending);
    }
    clickAt(cellCentre(-1, 0));
    EXPECT_EQ(table->GetSortColumn(), 2) << "the locked removal column is not sorted";
    // There is no column 7, so the call must leave the current sort as it is.
    table->SortLinesFromColumn(7, true);
    EXPECT_EQ(table->GetSortColumn(), 2);
    // Resetting returns to the order in which the lines were added and forgets the sort column.
    table->ResetLinesOrder();
    EXPECT_EQ(table->GetLinesOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(table->GetSortColumn(), -1);
}

TEST_F(qvWXTableTest, ClicksSelectReportAndRemoveLines) {
    build({{"one", false}, {"two", false}, {"three", false}});
    clickAt(cellCentre(0, 1));
    EXPECT_EQ(selections, (std::vector<int>{0}));
    clickAt(cellCentre(0, 1));
    EXPECT_EQ(selections, (std::vector<int>{0})) << "the same line again calls nothing";

    clickAt(cellCentre(1, 2));
    EXPECT_EQ(clicked, (std::vector<int>{1}));
    EXPECT_EQ(table->GetSelected(), 0) << "a bool cell reports and leaves the selection";

    table->SetSelected(2);
    allowRemoval = false;
    clickAt(cellCentre(1, 0));
    EXPECT_EQ(removals, (std::vector<int>{1}));
    EXPECT_EQ(table->GetLines().size(), 3u);
    allowRemoval = true;
    clickAt(cellCentre(1, 0));
    ASSERT_EQ(table->GetLines().size(), 2u);
    EXPECT_EQ(table->GetSelected(), 1) << "the same line stays selected";
    EXPECT_EQ(namesOnScreen(), (std::vector<wxString>{"one", "three"}));
    // A removal also shrinks the window to the new minimum size, with no call from the test.
    EXPECT_EQ(table->GetSize(), table->GetMinSize());

    // A press without a motion, where the last line used to be: nothing to act on.
    dmtest::sendMouse(table, wxEVT_LEFT_DOWN, cellCentre(2, 1), true);
    dmtest::sendMouse(table, wxEVT_LEFT_UP, cellCentre(2, 1));
    EXPECT_EQ(table->GetLines().size(), 2u);

    // Two lines are left, so 0 and 1 are the ends. Stepping past either end stays there and does
    // not wrap round.
    table->SetSelected(0);
    table->SelectPreviousInList();
    EXPECT_EQ(table->GetSelected(), 0);
    table->SelectNextInList();
    EXPECT_EQ(table->GetSelected(), 1);
    table->SelectNextInList();
    EXPECT_EQ(table->GetSelected(), 1);
}

TEST_F(qvWXTableTest, DragsAndResizesColumns) {
    build({{"x", true}});
    // Dragging "Name" over "On" swaps their places.
    move(cellCentre(-1, 1));
    dmtest::sendMouse(table, wxEVT_LEFT_DOWN, cellCentre(-1, 1), true);
    // The target point is worked out before the event is sent, so it is the old place of "On". The
    // swap is checked before the button is released: it happens during the motion.
    dmtest::sendMouse(table, wxEVT_MOTION, cellCentre(-1, 2), true);
    EXPECT_EQ(table->FromVectorToUIColumnIndex(1), 2);
    EXPECT_EQ(table->FromVectorToUIColumnIndex(2), 1);
    dmtest::sendMouse(table, wxEVT_LEFT_UP, cellCentre(-1, 1));
    EXPECT_EQ(table->GetPressedColumn(), -1);

    // Put back, then pull the edge between "Name" and "On" 30 pixels to the right: the width follows the
    // pointer's place in the next column, which leaves out the one-pixel gap (100 + 29).
    table->SortLinesFromColumn(1, true);
    // Swapping the two uiIndex values restores the initial places without a second drag. The
    // getter hands out const headers, hence the casts.
    std::swap(const_cast<qvWXTableHeaderInfo*>(table->GetHeaders()[1])->uiIndex,
              const_cast<qvWXTableHeaderInfo*>(table->GetHeaders()[2])->uiIndex);
    // "Name" starts at 21, so this point is 98 pixels into its 100: close enough to the right edge
    // for the press to start a resize and not a drag.
    const wxPoint edge(20 + 1 + 98, 20);
    move(edge);
    dmtest::sendMouse(table, wxEVT_LEFT_DOWN, edge, true);
    EXPECT_EQ(table->GetResizingColumn(), 1);
    // The widened columns need 191 pixels, more than the 162 of the initial minimum width, so the
    // window is enlarged first.
    table->SetSize(400, 200);
    // The pointer is at 151 and the next column starts at 122, which puts it 29 pixels inside that
    // column.
    dmtest::sendMouse(table, wxEVT_MOTION, wxPoint(20 + 1 + 130, 20), true);
    EXPECT_EQ(table->GetHeaders()[1]->GetSize().m_x, 129);
    EXPECT_EQ(table->GetLines()[0][1]->GetSize().m_x, 129);
    dmtest::sendMouse(table, wxEVT_MOTION, wxPoint(20 + 1 + 10, 20), true);
    EXPECT_EQ(table->GetHeaders()[1]->GetSize().m_x, 129) << "narrower than 15 pixels keeps the width";
    dmtest::sendMouse(table, wxEVT_LEFT_UP, wxPoint(20 + 1 + 10, 20));
    EXPECT_EQ(table->GetResizingColumn(), -1);
    // The minimum width has followed the resize although the test does not call SetMinSize again.
    EXPECT_EQ(table->GetMinSize().x, 20 + 1 + 129 + 1 + 40);
}

TEST_F(qvWXTableTest, HeaderMenuSortsFromTheKeyboard) {
    build({{"b", false}, {"a", false}});
    // A right click over a line opens nothing.
    dmtest::sendMouse(table, wxEVT_RIGHT_UP, cellCentre(0, 1));
    // Over a header the menu opens; a user picks its second item ("Sort Down") with the keyboard.
    table->CallAfter([] {
        // The test opens its own connection to the X server, so the keys reach the menu as input
        // from a keyboard would.
        Display* display = XOpenDisplay(nullptr);
        for (KeySym key : {XK_Down, XK_Down, XK_Return}) {
            const KeyCode code = XKeysymToKeycode(display, key);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            // Flushing sends the two requests at once, and the pause lets the menu handle this key
            // before the next.
            XFlush(display);
            dmtest::pumpEvents(100);
        }
        XCloseDisplay(display);
    });
    table->Refresh();
    // A popup menu runs its own event loop, and this call returns after the menu has closed. The
    // key presses therefore had to be queued beforehand with CallAfter.
    dmtest::sendMouse(table, wxEVT_RIGHT_UP, cellCentre(-1, 1));
    dmtest::pumpEvents(100);
    // The lines were added as "b", "a", which is also the descending order, so the names alone
    // would not show that a sort took place.
    EXPECT_EQ(table->GetSortColumn(), 1);
    EXPECT_FALSE(table->IsSortAscending());
    EXPECT_EQ(namesOnScreen(), (std::vector<wxString>{"b", "a"}));
}

TEST_F(qvWXTableTest, WithoutLinesTheHeadersDoNotReact) {
    build({});
    move(cellCentre(-1, 1));
    EXPECT_EQ(table->GetHoveredRow(), -1);
    clickAt(cellCentre(-1, 1));
    EXPECT_EQ(table->GetSortColumn(), -1);
    // This table has neither a removal column nor added ones. A minimum width of -1 is
    // wxDefaultCoord, meaning that no minimum is set.
    qvWXTable* bare = new qvWXTable(frame.get(), wxID_ANY, false, wxDefaultPosition, wxDefaultSize, 0, "t");
    bare->SetMinSize();
    EXPECT_EQ(bare->GetMinSize().x, -1);
}

} // namespace
