/*
 * Builds the about panel on a popup backed by a host and checks its texts, its links and the ways
 * it closes. The fixture makes a fresh popup for each test, and the panel under test is built from
 * it. Two forms are covered, chosen by the panel's third argument: embedded in the popup, or
 * standalone in a dialog that runs modally and must return the right code. Events are built by
 * hand and sent to the controls, so nothing depends on a real mouse.
 */
#include "wxUI/oltHostDialog.h"

#include "Adobe/zkHost.h"
#include "Platform/qvDesktopOpener.h"
#include "qvConfig/QvConfig.h"
#include "support/GuiTestSupport.h"
#include "wxUI/qvPopup.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include <memory>

namespace {

class oltHostDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_config.setBuildValues();
        popup = new qvPopup(nullptr, "p", wxDefaultPosition, wxDefaultSize, &host, wxCAPTION);
    }
    // Deleted at once: Destroy() would leave the popup alive until idle time, after the host has gone.
    void TearDown() override { delete popup; }

    // Being a member, the host exists before SetUp passes its address to the popup, and it is
    // destroyed only after TearDown has deleted that popup.
    zkHost host{QV_PLUGIN_UNKNOWN, 4, false};
    qvPopup* popup = nullptr;
};

TEST_F(oltHostDialogTest, ShowsLogoVersionAndCreditsLineByLine) {
    oltHostDialog* about = new oltHostDialog(popup, popup, false, wxID_ANY);
    ASSERT_NE(about->logo, nullptr);
    EXPECT_EQ(about->logo->GetBitmap().GetSize(), wxSize(620, 248));
    EXPECT_EQ(about->versionText->GetLabel(), "Version 2.3.3 (Build 316, Intel)");
    EXPECT_TRUE(about->versionText->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    // With the third argument false the panel has no OK button and no row for one. The standalone
    // test passes true and expects the button.
    EXPECT_EQ(about->okButton, nullptr);
    EXPECT_EQ(about->buttonRow, nullptr);

    // Empty tokens are kept, so blank lines count as lines. The newline at the end of the text
    // gives the last empty string, the tenth expected entry.
    const wxArrayString lines = wxStringTokenize(about->richText->GetValue(), "\n", wxTOKEN_RET_EMPTY_ALL);
    const std::vector<wxString> expected = {
        "More Infos on : https://www.tessivane.example/Dunmarrow/",
        "",
        "Using :",
        "wxWidgets : wxwidgets.org",
        "Blackmagic RAW SDK : blackmagicdesign.com",
        "RED R3DRAW SDK : red.com",
        "FFmpeg : ffmpeg.org",
        "",
        wxString::FromUTF8("\u00A9 2024 Tessivane : WWW | Facebook | Twitter"),
        "",
    };
    // This must stop the test on a mismatch, since the loop indexes the lines by the expected
    // count.
    ASSERT_EQ(lines.size(), expected.size()) << about->richText->GetValue();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << i;
    }

    // A credit's link shows its site and leads to its home page.
    const wxString text = about->richText->GetValue();
    wxRichTextAttr style;
    // One character past the start of the address lies inside the link, so the style read is the
    // link's own and not that of the text before it.
    ASSERT_TRUE(about->richText->GetStyle(text.Find("ffmpeg.org") + 1, style));
    EXPECT_EQ(style.GetURL(), "https://ffmpeg.org/");
    EXPECT_TRUE(style.GetFontUnderlined());
}

TEST_F(oltHostDialogTest, EmptyCreditsLeaveTheUsingLineAlone) {
    host.credits.clear();
    oltHostDialog* about = new oltHostDialog(popup, popup, false, wxID_ANY);
    // Two newlines in a row mean that a blank line follows the heading directly, with no credit in
    // between.
    EXPECT_NE(about->richText->GetValue().Find("Using :\n\n"), wxNOT_FOUND);
}

TEST_F(oltHostDialogTest, ClickedLinkGoesToTheBrowser) {
    std::vector<std::vector<std::string>> launched;
    // The replacement records the command and reports success, so no browser starts. It captures a
    // local vector by reference and must not stay installed after the test.
    const auto previous = qvDesktopOpener::setLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    oltHostDialog* about = new oltHostDialog(popup, popup, false, wxID_ANY);
    wxMouseEvent mouse(wxEVT_LEFT_DOWN);
    // The address travels in the event's string, and the range 0 to 1 is only a filler.
    wxTextUrlEvent event(about->richText->GetId(), mouse, 0, 1);
    event.SetString("https://ffmpeg.org/");
    about->richText->GetEventHandler()->ProcessEvent(event);
    // Put back before the assertions, because a failing ASSERT returns at once and would skip this
    // line.
    qvDesktopOpener::setLauncher(previous);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "https://ffmpeg.org/");
}

TEST_F(oltHostDialogTest, StandaloneOkAndCloseEndTheDialog) {
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "About");
    oltHostDialog* about = new oltHostDialog(popup, dialog, true, wxID_ANY);
    ASSERT_NE(about->okButton, nullptr);
    EXPECT_EQ(about->okButton->GetId(), 1004);
    // The same dialog is run twice. A press on the button must end it with wxID_OK, and a close
    // event sent to the panel, not to the dialog, must end it with wxID_CANCEL.
    EXPECT_EQ(dmtest::runModal(dialog,
                               [about] {
                                   wxCommandEvent ok(wxEVT_BUTTON, 1004);
                                   about->okButton->GetEventHandler()->ProcessEvent(ok);
                               }),
              wxID_OK);
    EXPECT_EQ(dmtest::runModal(dialog,
                               [about] {
                                   wxCloseEvent close(wxEVT_CLOSE_WINDOW);
                                   about->GetEventHandler()->ProcessEvent(close);
                               }),
              wxID_CANCEL);
    // The dialog has no parent to delete it, and it goes before TearDown deletes the popup its
    // panel was given.
    delete dialog;
}

} // namespace
