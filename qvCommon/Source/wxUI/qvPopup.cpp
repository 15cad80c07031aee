/*
 * Builds a tabbed modal dialog and runs it from set-up to closing. Setup must come first: it
 * starts the optional changelog download and creates the pages, the tab bar and the bottom bar,
 * which SetupFinish then places in sizers, measures and sizes. Tab changes go through
 * UpdateTabSelection, which shows the windows that belong to currentTab and tells the subclass
 * through TabUpdated. OK, Cancel, Escape and the window's close event first ask CheckClosing, then
 * call BeforeClosing, then EndClosing, which stops the download thread and ends the modal loop.
 */
#include "wxUI/qvPopup.h"

#include "Adobe/oltHost.h"
#include "Utils/qvUtils.h"
#include "wxUI/MyThread.h"
#include "wxUI/QvWXColor.h"
#include "wxUI/oltHostDialog.h"
#include "wxUI/pfLinePanel.h"
#include "wxUI/qvNavigationFilter.h"
#include "wxUI/qvPopupApp.h"
#include "wxUI/qvWXButton.h"
#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXTabs.h"
#include "wxUI/qvWXUtils.h"

#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The process supplies no wxWidgets main: wxWidgets' start-up creates the application through this
// factory, registered here so that every program showing a popup has it.
wxIMPLEMENT_APP_NO_MAIN(qvPopupApp);

namespace {

const char* const kMakerSiteName = "www.tessivane.example";
const char* const kMakerSiteUrl = "https://www.tessivane.example/";

// Text that is not valid UTF-8 gives an empty wxString rather than an error.
wxString fromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.c_str());
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(qvPopup, wxDialog)
    EVT_CLOSE(qvPopup::OnClose)
    EVT_MENU(wxID_EXIT, qvPopup::OnExit)
wxEND_EVENT_TABLE()
    // clang-format on

    qvPopup::qvPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                     oltHost* hostInfo, long style)
    : host(hostInfo) {
    // The base class was default-constructed, so the native window exists only from this call on.
    Create(parent, wxID_ANY, title, pos, size, style, "dialog");
    Bind(wxEVT_KILL_FOCUS, &qvPopup::OnKillFocus, this);
    Bind(wxEVT_ACTIVATE, &qvPopup::OnActivateEvent, this);
}

qvPopup::~qvPopup() {
    // Every closing path stops the download; a popup destroyed without closing stops it here.
    DownloadThreadClose();
}

// Styling comes first because it fills the host's colour table, which SetBGFG and GetColor read
// below. downloadChangelog, colorManagerStyle, tabsDesc and initialTab are read here, so they must
// be set before the call.
void qvPopup::Setup() {
    UpdateStyling(this);
    if (downloadChangelog) {
        // The handlers are bound before the thread starts, so that its first event already finds
        // them. The event passed on is a dummy, which OnDownloadThread ignores.
        Bind(ID_DOWNLOADTHREAD_UPDATE, &qvPopup::OnDownloadThreadUpdate, this);
        Bind(ID_DOWNLOADTHREAD_END, &qvPopup::OnDownloadThreadEnd, this);
        wxCommandEvent start;
        OnDownloadThread(start);
    }

    // A throwaway label tells how tall the default text is on this system. The scale is that
    // height over 12: 18 pixels give 1.5, and a height of zero falls back to 1.0.
    wxStaticText* sample =
        new wxStaticText(this, wxID_ANY, "Salut", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    const int sampleHeight = sample->GetFont().GetPixelSize().y;
    host->SetPixelScale(sampleHeight > 0 ? sampleHeight / 12.0 : 1.0);
    delete sample;

    mainPanel = new wxPanel(this, 1, wxDefaultPosition, wxDefaultSize, 0, "panel");
    SetBGFG(this);
    SetBGFG(mainPanel);
    wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(mainPanel, 1, wxEXPAND | wxALL, 0);
    SetSizer(dialogSizer);

    // WebKit may be missing or unable to run: the page then shows without its web view.
    webView = wxWebView::New(mainPanel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxWebViewBackendWebKit, 0, "wxWebView");
    // The view stays hidden until its tab, index 2, is chosen, but the guide starts loading now.
    // Later uses of webView must allow for null as well.
    if (webView != nullptr) {
        webView->SetWindowStyle(wxBORDER_NONE);
        webView->Hide();
        webView->LoadURL(fromUtf8(host->userGuideUrl));
        webView->Bind(wxEVT_WEBVIEW_NAVIGATING, &qvPopup::OnWebviewNavigating, this);
        webView->Bind(wxEVT_WEBVIEW_LOADED, &qvPopup::OnWebviewLoaded, this);
    }

    tab0Panel = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    tab1Panel = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    aboutPanel = new oltHostDialog(this, mainPanel, false, wxID_ANY);
    SetBGFG(tab0Panel);
    SetBGFG(tab1Panel);

    mainSizer = new wxBoxSizer(wxVERTICAL);
    pagesSizer = new wxBoxSizer(wxHORIZONTAL);

    mainPanel->Bind(wxEVT_MOTION, &qvPopup::OnMousemove, this);
    mainPanel->Bind(wxEVT_ENTER_WINDOW, &qvPopup::OnChildWindowEnter, this);
    mainPanel->Bind(wxEVT_LEAVE_WINDOW, &qvPopup::OnChildLeaveEnter, this);
    currentTab = 0;

    tabBar = new qvWXTabs(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, "slider");
    // The vector holds copies of the four descriptions, so this code passes on no later change to
    // tabsDesc.
    tabBar->SetContent(std::vector<TabsDesc>(std::begin(tabsDesc), std::end(tabsDesc)), initialTab);
    tabBar->Bind(wxEVT_RADIOBUTTON, &qvPopup::OnTabSelection, this);
    if (!colorManagerStyle) {
        tabBar->SetColors(GetColor(4), GetColor(0), GetColor(2), GetColor(2), GetColor(2), GetColor(4),
                          GetColor(8), GetColor(2), GetColor(4), GetColor(0), GetColor(1), GetColor(1),
                          GetColor(8), GetColor(4));
    }
    CreateButtonBar();
}

void qvPopup::CreateButtonBar() {
    buttonFont = DeepCloneFont(GetFont()).Bold();
    const int fontHeight = buttonFont.GetPixelSize().y;
    // The height is the text plus a margin of buttonMarginRatio above and below it: with 0.75 and
    // a font of 16 pixels, 2.5 * 16 gives 40.
    buttonHeight =
        static_cast<int>(std::lround((2.0f * buttonMarginRatio + 1.0f) * static_cast<float>(fontHeight)));
    buttonSize = wxSize(-1, buttonHeight);
    buttonsSizer = new wxBoxSizer(wxHORIZONTAL);

    wxGenericHyperlinkCtrl* siteLink =
        new wxGenericHyperlinkCtrl(mainPanel, wxID_ANY, kMakerSiteName, kMakerSiteUrl, wxDefaultPosition,
                                   wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");
    wxGenericHyperlinkCtrl* feedbackLink =
        new wxGenericHyperlinkCtrl(mainPanel, wxID_ANY, "Send us your feedback!", fromUtf8(host->contactUrl),
                                   wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink");

    cancelButton = new qvWXButton(mainPanel, 3, "Cancel", wxDefaultPosition, wxDefaultSize, 0, "button");
    cancelButton->Bind(wxEVT_BUTTON, &qvPopup::OnButtonCancel, this);
    cancelButton->SetBold();
    // Id 2 is one of the two ids that ButtonIsSpecial picks out for separate colours.
    okButton = new qvWXButton(mainPanel, 2, "OK", wxDefaultPosition, wxDefaultSize, 0, "button");
    okButton->Bind(wxEVT_BUTTON, &qvPopup::OnButtonOK, this);
    okButton->SetBold();
    okButton->SetSpecial();

    for (wxGenericHyperlinkCtrl* link : {siteLink, feedbackLink}) {
        // Normal and visited links share one colour, so a link looks the same after it has been
        // opened.
        const QvWXColor normal = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_NORMAL);
        link->SetForegroundColour(normal);
        link->SetNormalColour(normal);
        link->SetVisitedColour(normal);
        link->SetHoverColour(QvWXColor::FromTable(QV_UI_TEXT, QV_UI_HOVER));
        // Links open through the product's browser seam instead of wx's own launcher.
        link->Bind(wxEVT_HYPERLINK, &qvPopup::OnHyperlink, this);
    }

    buttonsSizer->Add(siteLink, 0, wxLEFT | wxTOP | wxBOTTOM, 12);
    buttonsSizer->AddSpacer(16);
    buttonsSizer->Add(feedbackLink, 0, wxLEFT | wxTOP | wxBOTTOM, 12);
    // The gap has the same proportion as each button, so the free width is split in three as long
    // as the minimum sizes allow: 600 pixels give 200 to the gap and 200 to each button with its
    // border.
    buttonsSizer->AddStretchSpacer(1);
    buttonsSizer->Add(cancelButton, 1, wxEXPAND | wxALL, 6);
    buttonsSizer->Add(okButton, 1, wxEXPAND | wxALL, 6);
    buttonsSizer->SetMinSize(buttonSize);
    buttonsSizer->SetDimension(wxDefaultPosition, buttonSize);
}

void qvPopup::SetupFinish(bool setSize) {
    mainSizer->Add(tabBar, 0, wxEXPAND, 0);
    // The pages have a proportion of 1, unlike the tab bar and the button row, so they take up the
    // extra height when the window grows.
    mainSizer->Add(pagesSizer, 1, wxEXPAND | wxLEFT | wxRIGHT, 16);
    new pfLinePanel(mainPanel, mainSizer, 1, QvWXColor::FromTable(QV_UI_SEPARATOR, QV_UI_NORMAL), true, true);
    mainSizer->AddSpacer(8);
    mainSizer->Add(buttonsSizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    mainSizer->AddSpacer(8);
    mainPanel->SetSizer(mainSizer);
    mainPanel->Layout();
    mainPanel->Refresh(true);
    Layout();
    Refresh(true);

    // Measuring switches through the tabs and leaves tab 3 current, so initialTab is selected only
    // afterwards. TabUpdated(false) therefore runs four times during this method.
    ComputeMaxHeightTabs();
    UpdateTabSelection(initialTab);
    Centre(wxBOTH);
    SetSizeMinMargin(this, mainSizer, setSize);
    Refresh(true);
    // This comes last because it reaches only the windows that exist at this moment; a control
    // added later needs its own call.
    connectKeyDownEvent(this);
}

// Shows the panels of tabs 0, 1 and 3 in turn and keeps the tallest best height, so that the
// window need not change size between tabs. The web view takes no part. Heights of 300, 420 and
// 380 with an extraTabHeight of 10 give 430, and a minimum of 454 for the pages.
void qvPopup::ComputeMaxHeightTabs() {
    UpdateTabSelection(0);
    maxTabHeight = tab0Panel->GetBestSize().y;
    UpdateTabSelection(1);
    maxTabHeight = std::max(maxTabHeight, tab1Panel->GetBestSize().y);
    UpdateTabSelection(3);
    maxTabHeight = std::max(maxTabHeight, aboutPanel->GetBestSize().y);
    maxTabHeight += host->extraTabHeight;
    pagesSizer->SetMinSize(wxSize(1024, maxTabHeight + 24));
}

// Adds 32 pixels to the sizer's minimum and caps each side at 1024: a minimum of 1056 by 700
// becomes 1024 by 732. The minimum size is set in either case; setSize decides whether the window
// is resized too.
void qvPopup::SetSizeMinMargin(wxWindow* window, wxSizer* sizer, bool setSize) {
    const wxSize min = sizer->GetMinSize();
    const wxSize size(std::min(min.x + 32, 1024), std::min(min.y + 32, 1024));
    if (setSize) {
        window->SetSize(size);
    }
    window->SetMinSize(size);
}

// A tab of zero or more becomes the current one; a negative tab keeps currentTab and only
// refreshes what is shown.
void qvPopup::UpdateTabSelection(int tab) {
    const bool webActive = currentTab == 2;
    if (webView != nullptr) {
        webView->Show(webActive);
        const wxString guide = fromUtf8(host->userGuideUrl);
        // If the user had followed links to another page, opening the tab again returns to the
        // guide. When the guide is still the current address, nothing is reloaded.
        if (webActive && webView->GetCurrentURL() != guide) {
            webView->LoadURL(guide);
        }
    }
    if (tab >= 0) {
        currentTab = tab;
    }
    tab0Panel->Show(currentTab == 0);
    tab1Panel->Show(currentTab == 1);
    aboutPanel->Show(currentTab == 3);
    // The optional windows are hidden on the About tab and while the web view is active. The
    // second is considered only when the first exists.
    if (optionalWindow1 != nullptr) {
        const bool shown = currentTab != 3 && !webActive;
        optionalWindow1->Show(shown);
        if (optionalWindow2 != nullptr) {
            optionalWindow2->Show(shown);
        }
    }
    mainPanel->Layout();
    mainPanel->Refresh();
    TabUpdated(false);
}

// Mouse events go to the window under the pointer and do not travel up to its parents, so a
// control has to be registered here before its mouse activity reaches MouseActive.
void qvPopup::AddComponent(wxEvtHandler* control) {
    control->Bind(wxEVT_ENTER_WINDOW, &qvPopup::OnChildWindowEnter, this);
    control->Bind(wxEVT_LEAVE_WINDOW, &qvPopup::OnChildLeaveEnter, this);
    control->Bind(wxEVT_MOTION, &qvPopup::OnMousemove, this);
}

// Key events are not passed up to parent windows, so Escape works everywhere only if the handlers
// are bound to the window and, recursively, to its children.
void qvPopup::connectKeyDownEvent(wxWindow* window) {
    if (window == nullptr) {
        return;
    }
    window->Bind(wxEVT_KEY_DOWN, &qvPopup::OnKeyDown, this);
    window->Bind(wxEVT_KEY_UP, &qvPopup::OnKeyUp, this);
    for (wxWindow* child : window->GetChildren()) {
        connectKeyDownEvent(child);
    }
}

void qvPopup::ShowAbout(wxWindow* parent, const wxPoint& pos) {
    pfHostDialog(host, this, parent, pos, false);
}

void qvPopup::OnTabSelection(wxCommandEvent& event) {
    if (event.GetId() != 0) {
        return;
    }
    // currentTab is stored before the call because UpdateTabSelection decides about the web view
    // from the value it finds on entry; -1 then leaves that value alone. A choice by the user thus
    // reports TabUpdated(false) first and TabUpdated(true) after it.
    currentTab = event.GetInt();
    UpdateTabSelection(-1);
    TabUpdated(true);
}

// Returning without a veto lets the web view load the address itself. A refused address is vetoed,
// so the view stays on its page, and opens in the default browser instead.
void qvPopup::OnWebviewNavigating(wxWebViewEvent& event) {
    const wxString url = event.GetURL();
    if (qvNavigationAllowedInWebView(host->userGuideUrl, url.ToStdString(wxConvUTF8))) {
        return;
    }
    event.Veto();
    qvUtils::openURLInDefaultBrowser(wxStringToQvUtf8String(url));
}

void qvPopup::OnHyperlink(wxHyperlinkEvent& event) {
    qvUtils::openURLInDefaultBrowser(wxStringToQvUtf8String(event.GetURL()));
}

// Keys other than Escape are skipped, so the focused control still receives them. Escape takes the
// same path as the Cancel button, including its CheckClosing.
void qvPopup::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Shift+Escape moves the window to a fixed place near the top left corner and leaves it open.
    if (event.ShiftDown()) {
        Move(100, 100);
        return;
    }
    wxCommandEvent cancel;
    OnButtonCancel(cancel);
}

void qvPopup::OnKeyUp(wxKeyEvent& event) {
    event.Skip();
}

void qvPopup::OnButtonOK(wxCommandEvent&) {
    // The subclass can refuse here, and the popup then stays open with nothing changed.
    // BeforeClosing runs only once the closing is agreed.
    if (!CheckClosing(true, true)) {
        return;
    }
    BeforeClosing(true, true);
    EndClosing(kPopupReturnOK);
    // EndModal lets the modal loop finish later and returns at once, so these lines still work on
    // a live window.
    SetTitle("");
    SetSize(100, 100);
    Hide();
}

void qvPopup::OnButtonCancel(wxCommandEvent&) {
    if (!CheckClosing(true, false)) {
        return;
    }
    BeforeClosing(true, false);
    EndClosing(kPopupReturnCancel);
}

void qvPopup::OnClose(wxCloseEvent&) {
    // Both arguments are false, which lets a subclass tell this path from the two buttons. A
    // refusal keeps the window, since the handler itself does not destroy it.
    if (!CheckClosing(false, false)) {
        return;
    }
    BeforeClosing(false, false);
    EndClosing(kPopupReturnCancel);
}

void qvPopup::OnExit(wxCommandEvent&) {
    // Close sends a close event, so this path also goes through OnClose and its CheckClosing.
    Close(true);
}

// The thread was given a pointer to this popup, so it is stopped before the modal loop ends and
// the caller can delete the popup. EndModal requires that the popup was shown with ShowModal.
void qvPopup::EndClosing(int code) {
    DownloadThreadClose();
    EndModal(code);
}

// Does nothing while a download runs. A thread object left over from an earlier run is released
// first, so at most one exists at a time.
void qvPopup::OnDownloadThread(wxCommandEvent&) {
    if (downloadRunning) {
        return;
    }
    if (downloadThread != nullptr) {
        DownloadThreadClose();
    }
    host->SetWexholdFolder();
    downloadThread =
        new MyThread(this, wxString::FromUTF8(host->changelogTextName.c_str()),
                     wxString::FromUTF8(host->changelogZipUrl.c_str()), wxString(host->makerFolder),
                     wxString::FromUTF8(host->changelogZipName.c_str()));
    // If creation fails, downloadRunning stays false and the object is kept until
    // DownloadThreadClose deletes it.
    if (downloadThread->Create() == wxTHREAD_NO_ERROR) {
        downloadRunning = true;
        downloadThread->Run();
    }
}

// The event's number is the build found online; zero or less means there is nothing to report. The
// finished thread is released here.
void qvPopup::OnDownloadThreadEnd(wxCommandEvent& event) {
    downloadRunning = false;
    if (event.GetInt() > 0) {
        NewVersionFoundOnline(static_cast<unsigned long>(event.GetInt()));
    }
    if (downloadThread != nullptr) {
        DownloadThreadClose();
    }
}

// Can be called repeatedly: the pointer is cleared at the end, and a null pointer returns at once.
// The explicit delete requires a joinable thread, because a detached wxThread deletes itself.
void qvPopup::DownloadThreadClose() {
    if (downloadThread == nullptr) {
        return;
    }
    downloadMutex.Lock();
    // Delete asks the thread to stop and waits for it. The blocking mode handles no window events
    // meanwhile, so no handler can re-enter the popup during the wait.
    if (downloadThread->Delete(nullptr, wxTHREAD_WAIT_BLOCK) != wxTHREAD_NO_ERROR) {
        wxLogDebug("Can't delete the thread!");
    }
    downloadMutex.Unlock();
    delete downloadThread;
    downloadThread = nullptr;
}

void qvPopup::OnMousemove(wxMouseEvent&) {
    MouseActive();
}

void qvPopup::OnChildWindowEnter(wxMouseEvent&) {
    MouseActive();
}

void qvPopup::OnChildLeaveEnter(wxMouseEvent&) {
    MouseActive();
}

bool MoreThanOneScreen() {
    return wxDisplay::GetCount() > 1;
}

bool WindowOnPrimary(wxWindow* window) {
    // A window that lies on no display gives wxNOT_FOUND, so the answer is then false.
    return wxDisplay::GetFromWindow(window) == 0;
}
