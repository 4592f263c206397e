/*
 * Moves text in and out of a wxTextCtrl and keeps its wrapping mode suited to the content.
 * SetUnicodeText goes through SetAnsiText, which picks the wrapping and then calls ChangeValue;
 * that call sends no wxEVT_TEXT, so typing and pasting reach FitWrapping by the event handler
 * instead. The menu built by BuildContextMenu uses the ids bound in the constructor, so its
 * commands come back to OnMenu and their enabled state to OnUpdateMenu. Both consult readOnly_, as
 * the menu builder does.
 */
#include "compose/ui/RichEditCtrlEx.h"

#include <wx/menu.h>

#include "platform/TextCodec.h"

namespace missivant {

wxDEFINE_EVENT(EVT_RICHEDIT_RIGHT_CLICK, wxCommandEvent);

CRichEditCtrlEx::CRichEditCtrlEx(wxWindow* parent, wxWindowID id, long extraStyle)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_RICH2 | wxTE_PROCESS_ENTER | wxVSCROLL | extraStyle) {
    Bind(wxEVT_CONTEXT_MENU, &CRichEditCtrlEx::OnContextMenu, this);
    Bind(wxEVT_RIGHT_DOWN, &CRichEditCtrlEx::OnRightDown, this);
    Bind(wxEVT_SET_FOCUS, &CRichEditCtrlEx::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CRichEditCtrlEx::OnFocus, this);
    for (const int id2 : {wxID_UNDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_SELECTALL}) {
        Bind(wxEVT_MENU, &CRichEditCtrlEx::OnMenu, this, id2);
        Bind(wxEVT_UPDATE_UI, &CRichEditCtrlEx::OnUpdateMenu, this, id2);
    }
    // Before the text is laid out: a paste or typing changed it.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        FitWrapping(GetValue());
        event.Skip();
    });
}

// Measures the longest run between blanks and changes the style only when the needed mode differs
// from the current one. A run of exactly 500 characters still wraps at words; the 501st switches
// to character wrapping and ends the scan. Shortening the run later switches back.
void CRichEditCtrlEx::FitWrapping(const wxString& text) {
    std::size_t run = 0, longest = 0;
    for (const wxUniChar c : text) {
        const wxUniChar::value_type v = c.GetValue();
        // The ideographic space U+3000 ends a run like the ASCII blanks do; a no-break space does
        // not and counts towards it.
        run = v == ' ' || v == '\t' || v == '\n' || v == '\r' || v == 0x3000 ? 0 : run + 1;
        if (run > longest) longest = run;
        if (longest > kLongestWordWrappedRun) break;
    }
    const bool characters = longest > kLongestWordWrappedRun;
    if (characters == WrapsAtCharacters()) return;
    SetWindowStyleFlag(characters ? GetWindowStyleFlag() | wxTE_CHARWRAP : GetWindowStyleFlag() & ~wxTE_CHARWRAP);
}

// Goes through UTF-8 because the width of wchar_t differs between platforms. Both locals must stay
// alive during the call, since the string_view only points into the buffer.
std::u16string CRichEditCtrlEx::GetUnicodeText() const {
    const wxString value = GetValue();
    const wxScopedCharBuffer utf8 = value.utf8_str();
    return Utf16FromUtf8(std::string_view(utf8.data(), utf8.length()));
}

std::u16string CRichEditCtrlEx::AnalyzeText(int& byteLength, GsmTextAnalysis& analysis) const {
    std::u16string text = GetUnicodeText();
    analysis = AnalyzeGsmText(text);
    // Counts code units, not characters: "abc" gives 6, and one character outside the basic plane
    // gives 4.
    byteLength = static_cast<int>(text.size() * 2);
    return text;
}

void CRichEditCtrlEx::SetUnicodeText(const std::u16string& text) {
    SetAnsiText(Utf8FromUtf16(text));
}

void CRichEditCtrlEx::SetAnsiText(const std::string& utf8) {
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    // Must come before ChangeValue, or a long run would first be laid out with word wrapping.
    FitWrapping(text);
    ChangeValue(text);
}

bool CRichEditCtrlEx::ClearAndSetPlainText() {
    // An empty text has no run, so a control left in character wrapping returns to word wrapping.
    FitWrapping(wxString());
    ChangeValue(wxString());
    return true;
}

void CRichEditCtrlEx::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    SetEditable(!readOnly);
}

wxMenu* CRichEditCtrlEx::BuildContextMenu() const {
    auto* menu = new wxMenu;
    if (!readOnly_) menu->Append(wxID_UNDO, "&Undo\tCtrl+Z");
    menu->AppendSeparator();
    if (!readOnly_) menu->Append(wxID_CUT, "Cu&t\tCtrl+X");
    menu->Append(wxID_COPY, "&Copy\tCtrl+C");
    if (!readOnly_) menu->Append(wxID_PASTE, "&Paste\tCtrl+V");
    menu->AppendSeparator();
    menu->Append(wxID_SELECTALL, "&Select All");
    return menu;
}

bool CRichEditCtrlEx::CanCopyNow() const {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    return from != to;
}

void CRichEditCtrlEx::OnContextMenu(wxContextMenuEvent& event) {
    wxMenu* menu = BuildContextMenu();
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard carries no position; wxDefaultPosition is then passed on,
    // and PopupMenu uses the mouse position. Real positions arrive in screen coordinates and need
    // converting.
    at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
    PopupMenu(menu, at);
    delete menu;
}

void CRichEditCtrlEx::OnRightDown(wxMouseEvent& event) {
    if (notify_ != nullptr) {
        wxCommandEvent notice(EVT_RICHEDIT_RIGHT_CLICK, GetId());
        notice.SetEventObject(this);
        notice.SetInt((event.ControlDown() ? 1 : 0) | (event.ShiftDown() ? 2 : 0) |
                      (event.AltDown() ? 4 : 0));
        // Handled synchronously, so the notice can live on the stack. Control with Alt arrives as
        // 5.
        notify_->ProcessEvent(notice);
    }
    event.Skip();
}

void CRichEditCtrlEx::OnFocus(wxFocusEvent& event) {
    // The native control needs its focus events too, so they are passed on whether or not the
    // parent is repainted.
    event.Skip();
    if (repaintParent_ && GetParent() != nullptr) GetParent()->Refresh(true);
}

void CRichEditCtrlEx::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case wxID_UNDO:
            // OnUpdateMenu leaves Undo enabled even while read-only, so this check is what keeps
            // the command from acting.
            if (!readOnly_) Undo();
            break;
        case wxID_CUT:
            if (!readOnly_) Cut();
            break;
        case wxID_COPY:
            Copy();
            break;
        case wxID_PASTE:
            if (!readOnly_) Paste();
            break;
        case wxID_SELECTALL:
            SelectAll();
            break;
        default:
            event.Skip();
    }
}

void CRichEditCtrlEx::OnUpdateMenu(wxUpdateUIEvent& event) {
    switch (event.GetId()) {
        case wxID_CUT:
            event.Enable(!readOnly_ && CanCopyNow());
            break;
        case wxID_COPY:
            event.Enable(CanCopyNow());
            break;
        case wxID_PASTE:
            event.Enable(!readOnly_ && CanPaste());
            break;
        default:
            event.Enable(true);
    }
}

}  // namespace missivant
