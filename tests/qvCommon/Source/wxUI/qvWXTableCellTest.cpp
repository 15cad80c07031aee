/*
 * Checks table cells without opening a window: how text is shortened to the cell width, which
 * colour a mark gets from its flags, and what the cells give back for type, value, callback and
 * size. Text widths are measured with a context that has the font the cell is given, so the
 * expectations do not depend on a fixed pixel count.
 */
#include "wxUI/qvWXTableCell.h"

#include "support/GuiTestSupport.h"
#include "wxUI/qvWXDrawUtils.h"

#include <gtest/gtest.h>

#include <wx/graphics.h>

namespace {

double widthOf(wxGraphicsContext* gc, const wxString& text) {
    double w = 0;
    double h = 0;
    gc->GetTextExtent(text, &w, &h);
    return w;
}

TEST(qvWXTableCell, TextIsCutWithDotsToTheAvailableWidth) {
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    gc->SetFont(*wxNORMAL_FONT, *wxBLACK);
    const wxString text = "abcdefghij";
    const double full = widthOf(gc.get(), text);

    // The cells are made 10 wider than the room the text is expected to get: a cell of full / 2 +
    // 10 must keep its text within full / 2.
    qvWXTableCell_Text fits(wxPoint2DDouble(full + 10, 20), *wxNORMAL_FONT, true);
    fits.SetText(text);
    EXPECT_EQ(fits.ShownText(gc.get(), 1.0), text);

    qvWXTableCell_Text narrow(wxPoint2DDouble(full / 2 + 10, 20), *wxNORMAL_FONT, true);
    narrow.SetText(text);
    const wxString shown = narrow.ShownText(gc.get(), 1.0);
    ASSERT_TRUE(shown.EndsWith(".."));
    EXPECT_LE(widthOf(gc.get(), shown), full / 2);
    // The shown text is n letters and two dots, so length() - 1 is n + 1 letters. For "abc.." the
    // length is 5 and Left(4) gives "abcd", one letter more than was kept.
    const wxString longer = text.Left(shown.length() - 1) + "..";
    EXPECT_GT(widthOf(gc.get(), longer), full / 2) << "the longest prefix that fits";

    // A width of 11 leaves 1 for the text, less than two dots need, so the result is empty rather
    // than a lone dot.
    qvWXTableCell_Text tiny(wxPoint2DDouble(11, 20), *wxNORMAL_FONT, true);
    tiny.SetText(text);
    EXPECT_EQ(tiny.ShownText(gc.get(), 1.0), "") << "too narrow even for the dots";
}

TEST(qvWXTableCell, MarkColoursFollowTheState) {
    auto grey = [](QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
        return QvWXColor::FromTable(type, state);
    };
    EXPECT_EQ(qvWXTableMarkColor(false, true, true), grey(QV_UI_ACCENT, QV_UI_PRESSED));
    EXPECT_EQ(qvWXTableMarkColor(false, true, false), grey(QV_UI_CAPTION, QV_UI_PRESSED));
    EXPECT_EQ(qvWXTableMarkColor(true, false, false), grey(QV_UI_CAPTION, QV_UI_HOVER));
    EXPECT_EQ(qvWXTableMarkColor(false, false, false), grey(QV_UI_CAPTION, QV_UI_NORMAL));
}

TEST(qvWXTableCell, KindsAndCallbacks) {
    qvWXTableCell_Bool flag(wxPoint2DDouble(20, 20), false);
    EXPECT_EQ(flag.GetType(), QV_WX_TABLE_CELL_BOOL);
    flag.SetBool(true);
    EXPECT_TRUE(flag.GetBool());
    int seen = -1;
    std::function<void(int)> callback = [&seen](int line) { seen = line; };
    qvWXTableCell_Cross cross(wxPoint2DDouble(20, 20));
    cross.SetOnClickedCallback(callback);
    cross.GetOnClicked()(4);
    EXPECT_EQ(seen, 4);
    // SetWidth replaces the x size and leaves the height of 20 from the constructor.
    cross.SetWidth(33);
    EXPECT_EQ(cross.GetSize(), wxPoint2DDouble(33, 20));
}

} // namespace
