/*
 * Extends several wxWidgets controls with markup, resource images, transparent pictures and
 * dropped files. The message bar lets its base class show a plain message and then replaces the
 * label and icon in the base's child controls. The markup controls hand link targets to a handler
 * that the owner sets, and images named in markup are served from wxWidgets' in-memory file
 * system, where they must be registered first. The picture control keeps its source image unscaled
 * and builds the stretched bitmap at each paint.
 */
#include "kit/ui/ExtendedControls.h"

#include <wx/bmpbuttn.h>
#include <wx/dcbuffer.h>
#include <wx/fs_mem.h>
#include <wx/html/htmlcell.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <set>

#include "platform/ui/WxText.h"
#include "kit/Markup.h"
#include "kit/ui/ResourceBitmap.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

// Looks at direct children only and returns the first one of type T or of a class derived from it,
// or null when there is none.
template <class T>
T* FindChild(const wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

wxBitmap ResourceImageBitmap(int id) {
    const CResourceLibrary& library = GetResourceLibrary();
    // The order sets the preference: a PNG wins over an icon, and an icon over a bitmap, when one
    // id exists in several forms. All three are loaded before the loop starts.
    for (const ResourceImage& image : {library.LoadPng(id), library.LoadIcon(id), library.LoadBitmap(id)}) {
        const wxBitmap bitmap = ResourceBitmap(image);
        if (bitmap.IsOk()) return bitmap;
    }
    return wxNullBitmap;
}

}  // namespace

void RegisterMarkupImage(int id, const wxImage& image) {
    // Both statics last for the whole run: the memory handler must be added only once, and the set
    // remembers which ids already have a file.
    static bool handlerAdded = false;
    static std::set<int> registered;
    if (!handlerAdded) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        handlerAdded = true;
    }
    // AddFile encodes the image as PNG, which fails unless the PNG handler is present.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // Markup refers to the image with the "memory:" scheme, but the memory file system stores bare
    // names. A source of "memory:a.png" is therefore stored as "a.png".
    const wxString name = Wx(MarkupImageSource(id)).Mid(wxString("memory:").length());
    // The memory file system refuses a name that is already in use, so the old file is removed
    // first. This lets a caller replace an image under the same id.
    if (registered.count(id) != 0) wxMemoryFSHandler::RemoveFile(name);
    wxMemoryFSHandler::AddFile(name, image, wxBITMAP_TYPE_PNG);
    registered.insert(id);
}

// ---------------------------------------------------------------------------
// CXTPMessageBarEx

bool CXTPMessageBarEx::Create(wxWindow* parent, wxWindowID id) {
    if (!wxInfoBarGeneric::Create(parent, id)) return false;
    // Without effects the bar appears and disappears at once instead of sliding.
    SetShowHideEffects(wxSHOW_EFFECT_NONE, wxSHOW_EFFECT_NONE);
    if (wxWindow* close = GetCloseButton()) close->SetToolTip(kCloseTip);
    return true;
}

wxWindow* CXTPMessageBarEx::GetCloseButton() const {
    return FindChild<wxBitmapButton>(this);
}

void CXTPMessageBarEx::ShowMessage(const std::string& title, const std::string& text, int imageId) {
    title_ = title;
    text_ = text;
    // The base call comes first because it sets the plain label and the information icon and shows
    // the bar. The steps below then overwrite both; in the other order their work would be lost.
    wxInfoBarGeneric::ShowMessage(Wx(title + "  " + text), wxICON_INFORMATION);
    // Title and text are escaped separately and only the bold tags are added raw, so a less-than
    // sign in a title is shown as typed and not read as a tag.
    if (auto* label = FindChild<wxStaticText>(this))
        label->SetLabelMarkup(Wx("<b>" + EscapeHtml(title) + "</b>  " + EscapeHtml(text)));
    if (auto* icon = FindChild<wxStaticBitmap>(this)) {
        const wxBitmap image = ResourceImageBitmap(imageId);
        // If no form of the image loads, the icon set by the base call stays.
        if (image.IsOk()) icon->SetBitmap(image);
    }
    Raise();
    Layout();
    Refresh();
}

// ---------------------------------------------------------------------------
// CMarkupStatic

CMarkupStatic::CMarkupStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxHtmlWindow(parent, id, pos, size, wxHW_SCROLLBAR_NEVER | wxHW_NO_SELECTION | wxBORDER_NONE) {
    background_ = parent && parent->UseBgCol() ? parent->GetBackgroundColour()
                                               : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetHTMLBackgroundColour(background_);
    SetBorders(0);
    SetPage(wxEmptyString);
}

void CMarkupStatic::SetMarkup(const std::string& markup) {
    markup_ = markup;
    SetPage(Wx(markup));
    Refresh(false);
}

int CMarkupStatic::GetMarkupHeight() const {
    const wxHtmlContainerCell* cell = GetInternalRepresentation();
    // The cell tree exists only after a page has been parsed; without one the height is 0.
    return cell ? cell->GetHeight() : 0;
}

void CMarkupStatic::OnLinkClicked(const wxHtmlLinkInfo& link) {
    if (onLink_) onLink_(link.GetHref().utf8_string());
}

// ---------------------------------------------------------------------------
// CXTPMarkupListBoxEx

CXTPMarkupListBoxEx::CXTPMarkupListBoxEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size)
    : wxSimpleHtmlListBox(parent, id, pos, size, 0, nullptr, wxHLB_DEFAULT_STYLE) {}

int CXTPMarkupListBoxEx::AddMarkupItem(const std::string& markup) {
    return Append(Wx(markup));
}

void CXTPMarkupListBoxEx::OnLinkClicked(size_t, const wxHtmlLinkInfo& link) {
    if (onLink_) onLink_(link.GetHref().utf8_string());
}

// ---------------------------------------------------------------------------
// CStaticEx

CStaticEx::CStaticEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE) {
    Bind(wxEVT_PAINT, &CStaticEx::OnPaint, this);
}

void CStaticEx::SetImage(const wxImage& image) {
    image_ = image;
    Refresh();
}

void CStaticEx::SetDrawRect(const wxRect& rect) {
    drawRect_ = rect;
    Refresh();
}

void CStaticEx::SetSuppressPaint(bool suppress) {
    suppressPaint_ = suppress;
    Refresh();
}

// With a 200 x 100 client area, an empty rectangle gives (0, 0, 200, 100). Any other rectangle is
// used unchanged, even if it reaches outside the client area.
wxRect CStaticEx::DrawRectFor(const wxRect& drawRect, const wxSize& client) {
    if (drawRect.IsEmpty()) return wxRect(wxPoint(0, 0), client);
    return drawRect;
}

wxBitmap CStaticEx::TransparentWhiteBitmap(const wxImage& image, const wxSize& size) {
    // Scale needs a valid image and a positive size, so a window shrunk to nothing gives a null
    // bitmap, which OnPaint does not draw.
    if (!image.IsOk() || size.x <= 0 || size.y <= 0) return wxNullBitmap;
    // Nearest-pixel stretching keeps white exactly white, so the mask takes it all.
    wxImage stretched = image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    if (stretched.HasAlpha()) {
        // An image with its own alpha keeps it; white pixels become fully transparent.
        const unsigned char* rgb = stretched.GetData();
        unsigned char* alpha = stretched.GetAlpha();
        const long pixels = static_cast<long>(size.x) * size.y;
        // Colours take three bytes per pixel and alpha takes one: pixel 2 has its colour in bytes
        // 6 to 8 and its alpha in byte 2. Only exact white is cleared, so 254, 255, 255 stays
        // visible.
        for (long i = 0; i < pixels; ++i)
            if (rgb[3 * i] == 255 && rgb[3 * i + 1] == 255 && rgb[3 * i + 2] == 255) alpha[i] = 0;
    } else {
        stretched.SetMaskColour(255, 255, 255);
    }
    return wxBitmap(stretched);
}

void CStaticEx::OnPaint(wxPaintEvent&) {
    // The paint DC must be created even when nothing is drawn. On Windows it marks the area as
    // painted, and without it paint events would keep coming.
    wxPaintDC dc(this);
    if (suppressPaint_ || !image_.IsOk()) return;
    ++paints_;
    const wxRect rect = DrawRectFor(drawRect_, GetClientSize());
    // Scaling starts from the untouched source each time, so repeated resizing does not add up
    // losses.
    const wxBitmap bitmap = TransparentWhiteBitmap(image_, rect.GetSize());
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, rect.GetPosition(), true);
}

// ---------------------------------------------------------------------------
// CXTListCtrlEx

long CXTListCtrlEx::GetFirstSelected() const {
    // Starting at -1 makes the search include row 0.
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// ---------------------------------------------------------------------------
// CXTTreeCtrlEx

CXTTreeCtrlEx::CXTTreeCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxTreeCtrl(parent, id, pos, size, style) {
    // The lambda reads onDrop_ at the time of the drop, so the handler can be set or changed after
    // construction, and a drop without one calls nothing.
    AcceptDroppedFiles(this, *this, [this](const std::vector<std::string>& paths) {
        if (onDrop_) onDrop_(paths);
    });
}

}  // namespace missivant
