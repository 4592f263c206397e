/*
 * Asks a question or shows a notice in a modal dialog whose contents come from its public members.
 * The constructor only builds empty controls; opening the dialog computes a layout from the
 * members and copies it into them. Both buttons, Escape and the close box lead to one ending
 * method, which has the prompt rules turn the way of closing and the tick into an answer. That
 * method stores the result before it leaves the modal loop, so the caller can read it as soon as
 * ShowModal returns.
 */
#include "kit/ui/DlgPrompt.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/ui/WxText.h"
#include "kit/ui/ResourceBitmap.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {
namespace {

constexpr int kIconSize = 32;
constexpr int kTextWidth = 360;

wxBitmap ResourceIcon(int id) {
    const wxBitmap bitmap = ResourceBitmap(GetResourceLibrary().LoadIcon(id));
    // A bitmap that failed to load is returned as it is, since it cannot be converted to an image,
    // and one of the right size skips the scaling. A 48 x 48 icon is shrunk to 32 x 32, and a 16 x
    // 16 one is enlarged.
    if (!bitmap.IsOk() || (bitmap.GetWidth() == kIconSize && bitmap.GetHeight() == kIconSize)) return bitmap;
    return wxBitmap(bitmap.ConvertToImage().Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

wxBitmap StandardIconBitmap(BoxIcon icon) {
    const wxSize size(kIconSize, kIconSize);
    switch (icon) {
        case BoxIcon::Information:
            return wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, size);
        case BoxIcon::Warning:
            return wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, size);
        case BoxIcon::Error:
            return wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, size);
        case BoxIcon::Question:
            return wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, size);
        case BoxIcon::None:
            break;
    }
    return wxNullBitmap;
}

CDlgPrompt::CDlgPrompt(wxWindow* parent)
    : wxDialog(parent, IDD, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    icon_ = new wxStaticBitmap(this, IDC_ICON, wxNullBitmap, wxDefaultPosition, wxSize(kIconSize, kIconSize));
    heading_ = new wxStaticText(this, IDC_HEADING, wxEmptyString);
    text_ = new wxStaticText(this, IDC_TEXT, wxEmptyString);
    check_ = new wxCheckBox(this, IDC_CHECK, CPromptRules::kAskAgainLabel);
    first_ = new wxButton(this, IDOK_BUTTON, CPromptRules::kDefaultFirstCaption);
    second_ = new wxButton(this, IDCANCEL_BUTTON, CPromptRules::kDefaultSecondCaption);
    texts->Add(heading_, 0, wxEXPAND | wxBOTTOM, 8);
    texts->Add(text_, 0, wxEXPAND);
    body->Add(icon_, 0, wxALIGN_TOP | wxRIGHT, 12);
    body->Add(texts, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(check_, 1, wxALIGN_CENTER_VERTICAL);
    buttons->Add(first_, 0, wxLEFT, 8);
    buttons->Add(second_, 0, wxLEFT, 8);
    top->Add(body, 1, wxEXPAND | wxALL, 12);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizer(top);

    first_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(PromptEnd::FirstButton); });
    second_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(PromptEnd::SecondButton); });
    // Escape and the close box act as button 2 (in a notice, its only button).
    SetEscapeId(wxID_NONE);
    // The buttons carry the dialog's own ids 1 and 2 instead of wxID_OK and wxID_CANCEL, so
    // wxDialog has to be told which one is affirmative.
    SetAffirmativeId(IDOK_BUTTON);
    // The hook sees a key before the focused control does, so Escape works wherever the focus is.
    // Escape with a modifier key is left alone.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            EndWith(PromptEnd::Escape);
            return;
        }
        // Without Skip, other keys such as Tab and Space would never reach the controls.
        event.Skip();
    });
    // The handler neither skips the event nor destroys the dialog, so the object stays valid for
    // the caller to read.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(PromptEnd::CloseBox); });
}

void CDlgPrompt::ApplyMembers() {
    const CPromptLayout layout = CPromptRules::Layout(*this);
    wxBitmap icon;
    if (layout.iconSource == PromptIconSource::System)
        icon = StandardIconBitmap(layout.systemIcon);
    else if (layout.iconSource == PromptIconSource::Resource)
        icon = ResourceIcon(layout.resourceIconId);
    icon_->SetBitmap(icon);
    // A hidden control takes no room in the sizer, so without an icon the texts move to the left
    // edge.
    icon_->Show(icon.IsOk());
    SetTitle(Wx(layout.title));
    heading_->SetLabel(Wx(layout.heading));
    // Wrap puts line breaks into the current label, so it must follow SetLabel. Setting the full
    // label first also keeps breaks from an earlier opening out of the text.
    heading_->Wrap(kTextWidth);
    text_->SetLabel(Wx(layout.text));
    text_->Wrap(kTextWidth);
    text_->Show(!layout.text.empty());
    check_->SetLabel(Wx(layout.checkLabel));
    first_->SetLabel(Wx(layout.firstButtonCaption));
    first_->Show(layout.firstButtonShown);
    // Button 2 is never hidden here, so it can take over as the default button when button 1 is
    // not shown.
    second_->SetLabel(Wx(layout.secondButtonCaption));
    (layout.firstButtonShown ? first_ : second_)->SetDefault();
    // Sizing waits until all labels and visibility are set, because both change the space the
    // sizer asks for. Centring comes last, as it depends on the final size.
    GetSizer()->SetSizeHints(this);
    Fit();
    CentreOnOwner(this);
}

int CDlgPrompt::ShowModal() {
    ApplyMembers();
    return wxDialog::ShowModal();
}

void CDlgPrompt::EndWith(PromptEnd how) {
    result_ = CPromptRules::End(*this, how, check_->IsChecked());
    checkResult = result_.checked ? 1 : 0;
    // Every answer other than Ok is reported as wxID_CANCEL; GetResult still holds the exact
    // answer.
    const int code = result_.answer == BoxAnswer::Ok ? wxID_OK : wxID_CANCEL;
    // EndModal may only be called while a modal loop runs. A dialog shown with Show is just
    // hidden.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

}  // namespace missivant
