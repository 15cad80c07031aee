/*
 * Builds the About page from the host's data and can wrap it in a modal dialog. The constructor
 * calls SetupAboutUI, which creates the controls and has WriteText fill the rich text; colours
 * come from the popup and the host. A clicked link goes through OnTextURL to the default browser.
 * pfHostDialog creates the dialog around a standalone panel, blocks until it ends and then
 * destroys it.
 */
#include "wxUI/oltHostDialog.h"

#include "Adobe/oltHost.h"
#include "Utils/qvUtils.h"
#include "wxUI/qvPopup.h"
#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXUtils.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Contains a character outside ASCII, so it has to go through FromUTF8 before it is shown.
const char* const kMakerNotice = "\u00A9 2024 Tessivane : ";
const char* const kMakerWebUrl = "https://www.tessivane.example/";
const char* const kMakerFacebookUrl = "https://www.tessivane.example/facebook/";
const char* const kMakerTwitterUrl = "https://www.tessivane.example/twitter/";

wxColour hostColour(const oltHost* host, int index) {
    // Index 0 is used as the background of the text and index 1 as its colour; alpha is fixed at
    // 255, so both are opaque.
    const oltColor color = host->GetColor(index);
    return wxColour(color.r, color.g, color.b, 255);
}

void writeLink(wxRichTextCtrl* text, const wxRichTextAttr& linkStyle, const wxString& target,
               const wxString& shown) {
    // The rich text control keeps its styles on a stack, so each Begin needs its End, innermost
    // first. A missing one would let the link style run on into the following text.
    text->BeginStyle(linkStyle);
    text->BeginURL(target, wxString());
    text->WriteText(shown);
    text->EndURL();
    text->EndStyle();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(oltHostDialog, wxPanel)
    EVT_CLOSE(oltHostDialog::OnClose)
    EVT_BUTTON(1004, oltHostDialog::OnOK)
wxEND_EVENT_TABLE()
    // clang-format on

    oltHostDialog::oltHostDialog(qvPopup* owner, wxWindow* parent, bool isStandalone, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      standalone(isStandalone), parentWindow(parent), popup(owner), host(owner->host) {
    // dialog stays null on an embedded page or when the parent is not a wxDialog, and the closing
    // handlers test for that.
    if (standalone) {
        dialog = wxDynamicCast(parent, wxDialog);
    }
    popup->SetBGFG(this);
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);
    if (standalone) {
        // The id 1004 ties the button to OnOK in the event table, so both places must change
        // together. Button and row are made before SetupAboutUI because it puts buttonRow into the
        // main sizer.
        okButton =
            new wxButton(this, 1004, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        buttonRow = new wxBoxSizer(wxHORIZONTAL);
    }
    SetupAboutUI();
    if (standalone) {
        popup->ButtonSetBGFG(okButton);
        oltButtonBind(okButton);
        // Added after SetupAboutUI has put a 64 pixel spacer in the row, so the button sits to the
        // right of that gap.
        buttonRow->Add(okButton, 1, wxALL | wxEXPAND, border);
    }
}

void oltHostDialog::SetupAboutUI() {
    if (host->logoPng != nullptr && host->logoPngSize != 0) {
        // Silences wx's own message when the image data cannot be decoded; the page is then built
        // without a logo and logo stays null.
        wxLogNull silence;
        const wxBitmap bitmap = wxBitmap::NewFromPNGData(host->logoPng, host->logoPngSize);
        if (bitmap.IsOk()) {
            logo = new wxStaticBitmap(this, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, 0,
                                      "staticBitmap");
            mainSizer->Add(logo, 0, wxALIGN_CENTER | wxTOP, 8);
        }
    }

    const wxString version = wxString("Version ") + wxString(host->productVersion) + " (Build " +
                             wxString::Format("%d", host->buildNumber) + ", Intel" + ")";
    versionText = new wxStaticText(this, wxID_ANY, version, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL, "staticText");
    // The control's font is cloned before it is changed, then enlarged by 1.4: a pixel height of
    // 15 becomes 21.
    wxFont versionFont = DeepCloneFont(versionText->GetFont()).Bold();
    const wxSize pixels = versionFont.GetPixelSize();
    versionFont.SetPixelSize(wxSize(wxRound(pixels.x * 1.4), wxRound(pixels.y * 1.4)));
    versionText->SetFont(versionFont);
    mainSizer->Add(versionText, 0, wxALL | wxEXPAND, 8);

    // The text control's height is derived from the enlarged version font, so this has to follow
    // the scaling above.
    wxSize charSize = versionFont.GetPixelSize();
    const int height = ComputeTextHeight(&charSize, 8);
    richText = new wxRichTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, height),
                                  wxRE_MULTILINE | wxRE_READONLY | wxTE_NO_VSCROLL | wxTE_CENTRE |
                                      wxTE_AUTO_URL | wxBORDER_NONE | wxHSCROLL,
                                  wxDefaultValidator, "text");
    richText->SetBackgroundColour(hostColour(host, 0));
    richText->EnableVerticalScrollbar(false);
    WriteText();
    richText->Bind(wxEVT_TEXT_URL, &oltHostDialog::OnTextURL, this);
    mainSizer->Add(richText, 1, wxALL | wxEXPAND, 0);
    popup->SetBGFG(richText);

    if (standalone) {
        // The text and this row both have proportion 1, so they share the spare height of the
        // page.
        mainSizer->Add(buttonRow, 1, wxALL | wxEXPAND, 8);
        buttonRow->AddSpacer(64);
    }
}

void oltHostDialog::WriteText() {
    wxRichTextAttr linkStyle;
    linkStyle.SetFontUnderlined(true);
    // Freeze holds back repainting while the many small pieces are written; it must be matched by
    // the Thaw at the end, or the control stays unpainted.
    richText->Freeze();
    richText->SetDefaultStyle(wxRichTextAttr());
    richText->BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    richText->BeginTextColour(hostColour(host, 1));
    const wxString productUrl(host->productUrl);
    richText->WriteText("More Infos on : ");
    writeLink(richText, linkStyle, productUrl, productUrl);
    richText->WriteText("\n\nUsing :");
    for (const qvRetribution& credit : host->credits) {
        // Each credit is a line of its own, with the name as plain text and the site as the
        // visible link to url.
        richText->WriteText("\n" + wxString::FromUTF8(credit.name.c_str()) + " : ");
        writeLink(richText, linkStyle, wxString::FromUTF8(credit.url.c_str()),
                  wxString::FromUTF8(credit.site.c_str()));
    }
    richText->WriteText("\n\n" + wxString::FromUTF8(kMakerNotice));
    writeLink(richText, linkStyle, kMakerWebUrl, "WWW");
    richText->WriteText(" | ");
    writeLink(richText, linkStyle, kMakerFacebookUrl, "Facebook");
    richText->WriteText(" | ");
    writeLink(richText, linkStyle, kMakerTwitterUrl, "Twitter");
    richText->WriteText("\n");
    richText->EndTextColour();
    richText->EndAlignment();
    richText->Thaw();
}

void oltHostDialog::OnTextURL(wxTextUrlEvent& event) {
    // The event's string is the target given to BeginURL, not the visible text, so "WWW" opens the
    // full address.
    qvUtils::openURLInDefaultBrowser(wxStringToQvUtf8String(event.GetString()));
    event.Skip();
}

void oltHostDialog::OnOK(wxCommandEvent&) {
    if (standalone && dialog != nullptr) {
        // Ends the ShowModal loop in pfHostDialog, which then destroys the dialog together with
        // this panel.
        dialog->EndModal(wxID_OK);
    }
}

void oltHostDialog::OnClose(wxCloseEvent&) {
    if (standalone && dialog != nullptr) {
        dialog->EndModal(wxID_CANCEL);
    }
}

void oltHostDialog::oltButtonHoverEvent(wxMouseEvent& event) {
    // The button is taken from the event, so the same three handlers serve whichever button
    // oltButtonBind was given.
    popup->ButtonHover(wxDynamicCast(event.GetEventObject(), wxWindow));
}

void oltHostDialog::oltButtonLeaveEvent(wxMouseEvent& event) {
    popup->ButtonSetBGFG(wxDynamicCast(event.GetEventObject(), wxWindow));
}

void oltHostDialog::oltButtonPressedEvent(wxMouseEvent& event) {
    popup->ButtonPressed(wxDynamicCast(event.GetEventObject(), wxWindow));
    // Without Skip the native button would not see the mouse press and would send no click to
    // OnOK.
    event.Skip();
}

void oltHostDialog::oltButtonBind(wxButton* button) {
    button->Bind(wxEVT_ENTER_WINDOW, &oltHostDialog::oltButtonHoverEvent, this);
    button->Bind(wxEVT_LEAVE_WINDOW, &oltHostDialog::oltButtonLeaveEvent, this);
    button->Bind(wxEVT_LEFT_DOWN, &oltHostDialog::oltButtonPressedEvent, this);
}

// host supplies only the title here; the page reads its content from popup->host, so popup must
// not be null.
void pfHostDialog(oltHost* host, qvPopup* popup, wxWindow* parent, const wxPoint& pos, bool) {
    const wxString title = wxString("About ") + wxString(host->shortTitle);
    long style = wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX;
    if (parent == nullptr) {
        // Without this style wx would choose the application's main window as parent when none is
        // given.
        style |= wxDIALOG_NO_PARENT;
    }
    wxDialog* about = new wxDialog(parent, wxID_ANY, title, pos, wxSize(280, 250), style, "dialog");
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    about->SetSizer(sizer);
    sizer->Add(new oltHostDialog(popup, about, true, wxID_ANY), 1, 0, 0);
    popup->SetBGFG(about);
    // The size differs from the one given at creation, so a size event follows and lays out the
    // panel that was added in between.
    about->SetSize(340, 250);
    about->ShowModal();
    about->Destroy();
}
