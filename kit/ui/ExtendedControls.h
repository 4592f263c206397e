// The kit's thin extensions of wx controls, used by the windows of every
// subsystem:
// - CXTPMessageBarEx: a closable message bar (wxInfoBar) showing an image, a
//   bold title and a text;
// - CMarkupStatic: a static that shows markup (the wxHTML subset) over its
//   parent's background, links handed to a handler;
// - CXTPMarkupListBoxEx: a list box of markup items, kept in the order added;
// - CStaticEx: a picture drawn stretched into a rectangle, white transparent;
// - CXTListCtrlEx: a list control that names its first selected row;
// - CXTTreeCtrlEx: a tree control that accepts dropped files.
// Outside text put into markup goes through EscapeHtml (storage/TextUtils.h).
// UI thread only.
#pragma once

#include <wx/html/htmlwin.h>
#include <wx/htmllbox.h>
#include <wx/image.h>
#include <wx/infobar.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <functional>
#include <string>

#include "kit/DropFiles.h"
#include "kit/ui/DropFilesTarget.h"

namespace missivant {

// Handles a click on a markup link; receives the link's target (href).
using MarkupLinkHandler = std::function<void(const std::string& target)>;

// Makes `image` the markup image `id` (<img src="MarkupImageSource(id)">).
void RegisterMarkupImage(int id, const wxImage& image);

class CXTPMessageBarEx : public wxInfoBarGeneric {
public:
    static constexpr const char* kCloseTip = "Close Message Bar";

    CXTPMessageBarEx() = default;
    // Creates the bar hidden, with a close button; false when it cannot be created.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Shows the image of the resource library `imageId` (the information icon
    // when it has none), the title in bold and the text; brings the bar to the top.
    void ShowMessage(const std::string& title, const std::string& text, int imageId);
    using wxInfoBarGeneric::ShowMessage;

    const std::string& GetShownTitle() const { return title_; }
    const std::string& GetShownText() const { return text_; }
    // The close button (its tool tip is kCloseTip).
    wxWindow* GetCloseButton() const;

private:
    std::string title_;
    std::string text_;
};

class CMarkupStatic : public wxHtmlWindow {
public:
    CMarkupStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // Parses and shows `markup`, replacing what was shown; empty shows only the background.
    void SetMarkup(const std::string& markup);
    const std::string& GetMarkup() const { return markup_; }
    bool HasMarkup() const { return !markup_.empty(); }
    void SetLinkHandler(MarkupLinkHandler handler) { onLink_ = std::move(handler); }
    // The height the markup takes at the current width.
    int GetMarkupHeight() const;
    // The colour behind the markup: the parent's own background colour when it
    // has one, else the face colour of buttons.
    wxColour GetBackgroundFill() const { return background_; }

protected:
    // A link click goes to the handler only; the static never navigates.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    std::string markup_;
    MarkupLinkHandler onLink_;
    wxColour background_;
};

class CXTPMarkupListBoxEx : public wxSimpleHtmlListBox {
public:
    CXTPMarkupListBoxEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize);

    // Appends an item; items stay in the order added.
    int AddMarkupItem(const std::string& markup);
    void SetLinkHandler(MarkupLinkHandler handler) { onLink_ = std::move(handler); }

protected:
    void OnLinkClicked(size_t n, const wxHtmlLinkInfo& link) override;

private:
    MarkupLinkHandler onLink_;
};

class CStaticEx : public wxWindow {
public:
    CStaticEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

    void SetImage(const wxImage& image);
    // Where the image is drawn; an empty rectangle means the client area.
    void SetDrawRect(const wxRect& rect);
    void SetSuppressPaint(bool suppress);
    bool GetSuppressPaint() const { return suppressPaint_; }

    // The rectangle the image is drawn into.
    static wxRect DrawRectFor(const wxRect& drawRect, const wxSize& client);
    // `image` stretched to `size` with its white pixels masked out.
    static wxBitmap TransparentWhiteBitmap(const wxImage& image, const wxSize& size);
    int GetPaintCount() const { return paints_; }

private:
    void OnPaint(wxPaintEvent& event);

    wxImage image_;
    wxRect drawRect_;
    bool suppressPaint_ = false;
    int paints_ = 0;
};

class CXTListCtrlEx : public wxListCtrl {
public:
    using wxListCtrl::wxListCtrl;
    // Index of the first selected row, -1 when none.
    long GetFirstSelected() const;
};

// A tree control that accepts dropped files (files only, as CDropFilesBase
// starts) and hands the collected paths to its drop handler (the import).
class CXTTreeCtrlEx : public wxTreeCtrl, public CDropFilesBase {
public:
    CXTTreeCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);

    void SetDropHandler(DroppedFilesHandler handler) { onDrop_ = std::move(handler); }

private:
    DroppedFilesHandler onDrop_;
};

}  // namespace missivant
