// CRichEditCtrlEx: the editor of every message text (compose bodies, the
// conversation window, the reminder, the read-only message pane). A multi-line
// rich text control with UTF-16 text in and out, the GSM analysis of its text,
// a context menu of clipboard and undo commands (without the editing ones while
// read-only), a right-click notice to an owner and an optional repaint of the
// parent on focus changes. The control counts a line break as one position and
// hands "\n" line breaks over. A text holding a run of more than
// kLongestWordWrappedRun characters without a blank wraps at any character (word
// wrapping lays such a run out again for each line it fills, which takes seconds
// for a long one); any other text wraps at words. UI thread only.
#pragma once

#include <wx/textctrl.h>

#include <cstddef>
#include <string>

#include "compose/MessageLength.h"

class wxMenu;

namespace missivant {

// Sent to the notify window on a right button press (the event's int is the
// mouse key flags: 1 control, 2 shift, 4 alt).
wxDECLARE_EVENT(EVT_RICHEDIT_RIGHT_CLICK, wxCommandEvent);

class CRichEditCtrlEx : public wxTextCtrl {
public:
    static constexpr std::size_t kLongestWordWrappedRun = 500;

    CRichEditCtrlEx(wxWindow* parent, wxWindowID id, long extraStyle = 0);

    // The whole text, and its analysis (extended, Unicode, escape count); the byte
    // length is the text's length in UTF-16 bytes (0 for an empty control).
    std::u16string GetUnicodeText() const;
    std::u16string AnalyzeText(int& byteLength, GsmTextAnalysis& analysis) const;
    // Replaces the content; an empty text empties the control.
    void SetUnicodeText(const std::u16string& text);
    void SetAnsiText(const std::string& utf8);
    // Empties the control for plain text; true when it took the mode.
    bool ClearAndSetPlainText();

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    void SetInvalidateParentOnFocus(bool on) { repaintParent_ = on; }
    void SetRightClickNotify(wxEvtHandler* target) { notify_ = target; }

    // The context menu as it would show now (the caller owns it).
    wxMenu* BuildContextMenu() const;
    void OnEditSelectAll() { SelectAll(); }
    // Copy and Cut need a selection; Paste something to paste; Undo and Select All always.
    bool CanCopyNow() const;
    // Whether the text wraps at any character (it holds a run too long for word wrapping).
    bool WrapsAtCharacters() const { return HasFlag(wxTE_CHARWRAP); }

private:
    // Word or character wrapping, as `text` needs.
    void FitWrapping(const wxString& text);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);

    bool readOnly_ = false;
    bool repaintParent_ = false;
    wxEvtHandler* notify_ = nullptr;
};

}  // namespace missivant
