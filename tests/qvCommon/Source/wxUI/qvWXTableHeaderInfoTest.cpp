/*
 * Checks the inner width a header reports for each kind of column and the icon it builds from PNG
 * bytes. The PNG is written to memory first, so the test needs no image file.
 */
#include "wxUI/qvWXTableHeaderInfo.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

namespace {

TEST(qvWXTableHeaderInfo, InternalWidthByColumnKind) {
    // For a header 100 wide at scale 1.0, text loses 10, the bool, cross and icon kinds lose 2,
    // and the kind without content keeps the full width.
    const std::pair<qvWXTableCellType, double> cases[] = {{QV_WX_TABLE_CELL_TEXT, 90},
                                                          {QV_WX_TABLE_CELL_BOOL, 98},
                                                          {QV_WX_TABLE_CELL_CROSS, 98},
                                                          {QV_WX_TABLE_CELL_BUTTON_ICON, 98},
                                                          {QV_WX_TABLE_CELL_NONE, 100}};
    for (const auto& [type, expected] : cases) {
        qvWXTableHeaderInfo header(wxPoint2DDouble(100, 40), *wxNORMAL_FONT, 0, type, false, true);
        EXPECT_EQ(header.GetColumnInternalWidth(1.0), expected) << type;
    }
}

TEST(qvWXTableHeaderInfo, IconIsDecodedAndScaled) {
    wxImage image(8, 4);
    wxMemoryOutputStream png;
    image.SaveFile(png, wxBITMAP_TYPE_PNG);
    std::vector<unsigned char> bytes(png.GetSize());
    png.CopyTo(bytes.data(), bytes.size());
    qvWXTableHeaderInfo header(wxPoint2DDouble(40, 40), *wxNORMAL_FONT, 0, QV_WX_TABLE_CELL_BUTTON_ICON,
                               false, true);
    header.SetButtonIconInfo(bytes.data(), bytes.size(), 1.5, true);
    ASSERT_TRUE(header.icon);
    // The 8 by 4 image at scale 1.5 becomes 12 by 6.
    EXPECT_EQ(header.icon->GetSize(), wxSize(12, 6));
    EXPECT_TRUE(header.iconTint);
    // Three bytes are too few for a PNG. The icon of the previous call must go too, not stay in
    // place.
    header.SetButtonIconInfo(bytes.data(), 3, 1.0, false);
    EXPECT_FALSE(header.icon) << "bytes that are not a PNG leave no icon";
}

} // namespace
