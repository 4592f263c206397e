#include "shell/ui/DlgSendReceiveStatus.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "platform/ui/WxText.h"
#include "shell/EventManager.h"
#include "kit/MessageReport.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/ResourceLibrary.h"

namespace missivant {
namespace {

// Text widths in a window's own font.
class CWindowTextMeasure final : public ITextMeasure {
public:
    explicit CWindowTextMeasure(const wxWindow* window) : window_(window) {}
    int TextWidth(int, std::string_view text) override {
        return window_->GetTextExtent(wxString::FromUTF8(text.data(), text.size())).x;
    }
    int LineHeight(int) override { return window_->GetCharHeight(); }

private:
    const wxWindow* window_;
};

}  // namespace

CEventDescriptionDlg::CEventDescriptionDlg(wxWindow* owner, const std::string& description)
    : wxDialog(owner, wxID_ANY, Wx(ProductTitle())) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
    // The box is as wide as the widest wrapped line and as tall as the lines, up to
    // the limits; the text itself keeps its own line breaks only.
    CWindowTextMeasure measure(text);
    const std::vector<std::string> lines = WrapText(description, kMaxTextWidth, 0, measure);
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, measure.TextWidth(0, line));
    const int lineHeight = measure.LineHeight(0);
    const int height = std::min(kMaxTextHeight, static_cast<int>(std::max<std::size_t>(lines.size(), 1)) *
                                                    (lineHeight + lineHeight / 4));
    // Room for the box's own margins and for its scroll bar.
    constexpr int kFrame = 40;
    text->SetMinSize(wxSize(std::max(width, 200) + kFrame, height + kFrame / 2));
    text->SetValue(Wx(description));
    text->SetInsertionPoint(0);
    top->Add(text, 1, wxEXPAND | wxALL, 10);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);
    FitAndCentre(this);
    ok->SetFocus();
}

CDlgSendReceiveStatus::CDlgSendReceiveStatus(wxWindow* parent, CEventManager& events,
                                             IContactLookup& contacts)
    : wxDialog(parent, IDD, kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      status_(events, contacts) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListCtrl(this, IDC_EVENT_LIST, wxDefaultPosition, wxSize(500, 200), wxLC_REPORT);
    advice_ = new wxTextCtrl(this, IDC_ADVICE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    // Room for an advice of six lines: the scroll bar of a longer one shows only under
    // the pointer, so a shorter box hides the end of common advices.
    advice_->SetMinSize(wxSize(-1, advice_->GetCharHeight() * 6 + 16));
    auto* ok = new wxButton(this, IDOK_BUTTON, "OK");
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(advice_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 8);

    // Icons in the order of CSendReceiveStatus::Icon: information, warning, error.
    const wxSize size(16, 16);
    auto* images = new wxImageList(size.x, size.y, true, 3);
    images->Add(wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, size));
    images->Add(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, size));
    images->Add(wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, size));
    list_->AssignImageList(images, wxIMAGE_LIST_SMALL);
    list_->InsertColumn(0, kNumberColumn, wxLIST_FORMAT_LEFT, kNumberWidth);
    list_->InsertColumn(1, kTypeColumn, wxLIST_FORMAT_LEFT, kTypeWidth);
    list_->InsertColumn(2, kDescriptionColumn, wxLIST_FORMAT_LEFT, CSendReceiveStatus::kDescriptionWidth);

    long index = 0;
    for (const auto& row : status_.LoadRows()) {
        const long item = list_->InsertItem(index++, Wx(row.number), row.icon);
        list_->SetItem(item, 1, Wx(row.type));
        list_->SetItem(item, 2, Wx(row.description));
        list_->SetItemData(item, row.position);
    }
    advice_->SetValue(Wx(status_.FirstAdvice()));

    SetSizerAndFit(top);
    // The "Description" column grows and shrinks with the window from here on.
    keptWidth_ = GetSize().x;
    CentreOnOwner(this);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgSendReceiveStatus::OnListSelected, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnRowActivated(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    Bind(wxEVT_SIZE, &CDlgSendReceiveStatus::OnSize, this);
    // Escape and the close box end the window without touching the event list. The
    // window has no Cancel button for Escape to press, so Escape closes it as the
    // close box does.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            Close();
            return;
        }
        event.Skip();
    });
}

int CDlgSendReceiveStatus::ShowModalFor(wxWindow* parent, CEventManager& events, IContactLookup& contacts) {
    CStatusDialogOpenScope open(events);
    CDlgSendReceiveStatus dlg(parent, events, contacts);
    return dlg.ShowModal();
}

long CDlgSendReceiveStatus::FirstSelected() const {
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CDlgSendReceiveStatus::OnListSelected(wxListEvent& event) {
    OnRowSelected(event.GetIndex());
}

void CDlgSendReceiveStatus::OnRowSelected(long) {
    const long first = FirstSelected();
    if (first < 0) return;
    advice_->SetValue(Wx(status_.AdviceAt(static_cast<int>(list_->GetItemData(first)))));
}

void CDlgSendReceiveStatus::OnRowActivated() {
    const long first = FirstSelected();
    if (first < 0) return;
    CEventDescriptionDlg box(this, status_.DescriptionOfRow(static_cast<int>(first)));
    box.ShowModal();
}

void CDlgSendReceiveStatus::OnOk() {
    status_.OnOk();
    if (IsModal())
        EndModal(IDOK_BUTTON);
    else
        Hide();
}

void CDlgSendReceiveStatus::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (keptWidth_ > 0 && list_)
        list_->SetColumnWidth(2, CSendReceiveStatus::DescriptionWidth(event.GetSize().x, keptWidth_));
}

}  // namespace missivant
