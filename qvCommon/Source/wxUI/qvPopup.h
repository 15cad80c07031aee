#pragma once

#include "wxUI/TabsDesc.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/thread.h>

class oltHost;
class MyThread;
class oltHostDialog;
class pfSpinSlider;
class qvWXButton;
class qvWXTabs;
class wxButton;
class wxHyperlinkEvent;
class wxPanel;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

// Modal return codes of the closing protocol.
inline constexpr int kPopupReturnOK = 5100;
inline constexpr int kPopupReturnCancel = 5101;

// The kit's tabbed modal window: tab bar, pages (two panels for the subclass, the user guide web
// view, the About panel), a separator line and a bottom bar with two links, Cancel and OK.
class qvPopup : public wxDialog {
public:
    // The host is not owned and must outlive the popup. Delete the popup before its host: Destroy()
    // defers the deletion to idle time, and the web view's navigation answers, which read the host,
    // are handled before that.
    qvPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, oltHost* host,
            long style);
    ~qvPopup() override;

    void Setup();
    void SetupFinish(bool setSize);
    void UpdateTabSelection(int tab);
    void ComputeMaxHeightTabs();
    void SetSizeMinMargin(wxWindow* window, wxSizer* sizer, bool setSize);
    void AddComponent(wxEvtHandler* control);
    void connectKeyDownEvent(wxWindow* window);
    void ShowAbout(wxWindow* parent, const wxPoint& pos);

    virtual void OnMacOpenFiles(const wxArrayString& files) {}
    virtual bool CheckClosing(bool fromButton, bool ok) { return true; }
    virtual void BeforeClosing(bool fromButton, bool ok) {}
    virtual void MouseActive() {}
    virtual void NewVersionFoundOnline(unsigned long buildNumber) {}
    virtual void TabUpdated(bool byUser) {}

    // Styling (host colour table).
    void UpdateStyling(wxWindow* window);
    void SetBGFG(wxWindow* window);
    void SetBGFG(pfSpinSlider* spinSlider);
    void SetBGFG_(wxWindow* window);
    void SetDarkBGFG(wxWindow* window);
    void ButtonSetBGFG(wxWindow* button);
    void ButtonHover(wxWindow* button);
    void ButtonPressed(wxWindow* button);
    void ButtonLeave(wxWindow* button);
    bool ButtonIsSpecial(wxWindow* window) const;
    void StylizeButton(wxButton* button);
    void OnButtonHover(wxMouseEvent& event);
    void OnButtonLeave(wxMouseEvent& event);
    void OnButtonPressed(wxMouseEvent& event);
    void TextSetBGFG(wxTextCtrl* text);
    wxColour GetColor(int index) const;
    void SetColor(int index, wxColour colour);

    oltHost* host;
    int initialTab = 1;
    TabsDesc tabsDesc[4];
    qvWXTabs* tabBar = nullptr;
    qvWXButton* cancelButton = nullptr;
    qvWXButton* okButton = nullptr;
    wxFont buttonFont;
    float buttonMarginRatio = 0.75f;
    int buttonHeight = 0;
    wxSize buttonSize{0, 0};
    int currentTab = 0;
    int maxTabHeight = 0;
    wxPanel* mainPanel = nullptr;
    wxWebView* webView = nullptr;
    wxPanel* tab0Panel = nullptr;
    wxPanel* tab1Panel = nullptr;
    oltHostDialog* aboutPanel = nullptr;
    wxWindow* optionalWindow2 = nullptr;
    wxBoxSizer* pagesSizer = nullptr;
    wxWindow* optionalWindow1 = nullptr;
    wxBoxSizer* buttonsSizer = nullptr;
    wxBoxSizer* mainSizer = nullptr;
    bool downloadChangelog = true;
    wxWindow* currentControl = nullptr;
    bool colorManagerStyleActive = true;
    bool colorManagerStyle = false;
    bool downloadRunning = false;
    MyThread* downloadThread = nullptr;
    wxMutex downloadMutex{wxMUTEX_RECURSIVE};

    // The changelog download (started by Setup when downloadChangelog is set).
    void OnDownloadThread(wxCommandEvent& event);
    void OnDownloadThreadUpdate(wxCommandEvent& event) {}
    void OnDownloadThreadEnd(wxCommandEvent& event);
    void DownloadThreadClose();

protected:
    void OnKillFocus(wxFocusEvent& event) {}
    void OnActivateEvent(wxActivateEvent& event) {}
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnButtonOK(wxCommandEvent& event);
    void OnButtonCancel(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnTabSelection(wxCommandEvent& event);
    void OnWebviewNavigating(wxWebViewEvent& event);
    void OnWebviewLoaded(wxWebViewEvent& event) {}
    void OnMousemove(wxMouseEvent& event);
    void OnChildWindowEnter(wxMouseEvent& event);
    void OnChildLeaveEnter(wxMouseEvent& event);
    void OnHyperlink(wxHyperlinkEvent& event);

private:
    // The end of every agreed closing: 5100 for OK, 5101 otherwise.
    void EndClosing(int code);
    void CreateButtonBar();
    void SetButtonColors(wxWindow* button, int background, int foreground);

    wxDECLARE_EVENT_TABLE();
};

// True when more than one display is attached.
bool MoreThanOneScreen();
// True when the window is on the first display.
bool WindowOnPrimary(wxWindow* window);
