/*
 * Shows rows that the owner has built and turns clicks into calls on IRowPreviewOwner; it neither
 * builds nor sends messages itself. A build arrives through ShowBuild, which hands the row vector
 * to CRowListDataModel and derives the counts line, status panel and filter boxes from the
 * RowCounts. A filter change travels the other way: the boxes are set, the owner is asked to build
 * again, and its next ShowBuild replaces what is listed. The model only points at the owner's
 * rows, so ClearRows, End and the destructor take that pointer away before the rows can go.
 */
#include "compose/ui/ComposeExtMsgPreviewDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>

#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/Markup.h"
#include "kit/ui/ExtendedControls.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

wxString Wx(const std::u16string& text) {
    return wxString::FromUTF8(Utf8FromUtf16(text));
}
// The Mobile No column's width with no rows.
constexpr int kNumberWidth = 90;

// A state other than Valid or TooLong gets the warning sign, so a new RowState shows as a warning
// until it has a branch here.
wxIcon RowIcon(int state) {
    const wxArtID art = state == static_cast<int>(RowState::Valid)     ? wxART_TICK_MARK
                        : state == static_cast<int>(RowState::TooLong) ? wxART_ERROR
                                                                       : wxART_WARNING;
    return wxArtProvider::GetIcon(art, wxART_LIST, wxSize(14, 14));
}

// Runs its body once per process, from the first preview's constructor, because the art provider
// needs a running application. SetStatus refers to images by number, so these must be registered
// before a status is shown.
void RegisterStatusImages() {
    static bool done = false;
    if (done) return;
    done = true;
    const wxSize size(32, 32);
    RegisterMarkupImage(1000,
                        wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_MESSAGE_BOX, size).ConvertToImage());
    RegisterMarkupImage(1001,
                        wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, size).ConvertToImage());
    RegisterMarkupImage(1002,
                        wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, size).ConvertToImage());
}

}  // namespace

// The pointer is changed before Reset, since Reset takes its count from the new rows and the
// control then asks for them by number. Null leaves the list empty.
void CRowListDataModel::SetRows(const std::vector<ComposeRow>* rows) {
    rows_.SetRows(rows);
    Reset(static_cast<unsigned>(rows_.Count()));
    FitNumberColumn();
}

// The control takes its own reference to the model, next to the creator's. Keep the order of the
// three columns: FitNumberColumn finds Mobile No by its position, using the model's column number.
void CRowListDataModel::ShowIn(wxDataViewCtrl* list) {
    list_ = list;
    list->AssociateModel(this);
    list->AppendIconTextColumn("Contact", 0, wxDATAVIEW_CELL_INERT, 110);
    list->AppendTextColumn("Mobile No", CRowListModel::kMobileNo, wxDATAVIEW_CELL_INERT, kNumberWidth);
    list->AppendTextColumn("Personalized Message", 2, wxDATAVIEW_CELL_INERT, 1000);
}

// Reads the number of every row on each SetRows, but measures only the longest one. With the title
// at 60 pixels and the longest number at 100, the width is 100 + 16 = 116; a longest number of 70
// gives 86, which is raised to 90.
void CRowListDataModel::FitNumberColumn() {
    wxDataViewColumn* column = list_ ? list_->GetColumn(CRowListModel::kMobileNo) : nullptr;
    if (column == nullptr) return;
    // Digits are equally wide: the number with the most characters is the widest.
    std::u16string longest;
    for (std::size_t row = 0; row < rows_.Count(); ++row) {
        std::u16string number = rows_.Text(row, CRowListModel::kMobileNo);
        if (number.size() > longest.size()) longest = std::move(number);
    }
    constexpr int kPadding = 16;  // the cell's margins
    const int wanted =
        std::max(list_->GetTextExtent(column->GetTitle()).x, list_->GetTextExtent(Wx(longest)).x) + kPadding;
    column->SetWidth(std::max(wanted, kNumberWidth));
}

wxString CRowListDataModel::GetColumnType(unsigned col) const {
    return col == 0 ? "wxDataViewIconText" : "string";
}

// The variant's type must match GetColumnType: an icon with text for column 0, a plain string for
// the others.
void CRowListDataModel::GetValueByRow(wxVariant& variant, unsigned row, unsigned col) const {
    const wxString text = Wx(rows_.Text(row, static_cast<int>(col)));
    if (col == 0)
        variant << wxDataViewIconText(text, RowIcon(rows_.Icon(row)));
    else
        variant = text;
}

CComposeExtMsgPreviewDlg::CComposeExtMsgPreviewDlg(wxWindow* parent, IRowPreviewOwner* owner)
    : wxDialog(parent, IDD, "Compose Row Preview", wxDefaultPosition, wxSize(560, 310),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      owner_(owner) {
    RegisterStatusImages();
    auto* top = new wxBoxSizer(wxVERTICAL);

    status_ = new CXTPMarkupListBoxEx(this, IDC_STATUS, wxDefaultPosition, wxSize(-1, 78));
    status_->SetLinkHandler([this](const std::string& target) { OnStatusLink(target); });
    top->Add(status_, 0, wxEXPAND | wxALL, 4);
    counts_ = new wxStaticText(this, IDC_COUNTS, "Total: %d  (valid: %d, invalid%d)");
    top->Add(counts_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    messageBar_ = new CXTPMessageBarEx();
    messageBar_->Create(this, IDC_MESSAGE_BAR);
    top->Add(messageBar_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    rowList_ = new wxDataViewCtrl(this, IDC_ROWS, wxDefaultPosition, wxDefaultSize,
                                  wxDV_SINGLE | wxDV_ROW_LINES | wxDV_HORIZ_RULES);
    // The smart pointer takes over the reference that new created, so there is no DecRef here.
    model_ = new CRowListDataModel();
    model_->ShowIn(rowList_);
    top->Add(rowList_, 1, wxEXPAND | wxALL, 4);

    // The available-characters line has the whole width; the filters go below it.
    available_ = new wxStaticText(this, IDC_AVAILABLE, "label to show msg len");
    top->Add(available_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    auto* filters = new wxBoxSizer(wxHORIZONTAL);
    filters->AddStretchSpacer();
    onlyInvalid_ = new wxCheckBox(this, IDC_ONLY_INVALID, "Only show invalid rows");
    skipInvalid_ = new wxCheckBox(this, IDC_SKIP_INVALID, "Skip invalid rows");
    filters->Add(onlyInvalid_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    filters->Add(skipInvalid_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    top->Add(filters, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    refresh_ = new wxButton(this, IDC_REFRESH, "Refresh");
    // Hidden until a filter is clicked or a contact is saved from the list.
    refresh_->Hide();
    buttons->Add(refresh_, 0);
    buttons->AddStretchSpacer();
    send_ = new wxButton(this, wxID_OK, "Send");
    send_->SetDefault();
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(send_, 0, wxRIGHT, 4);
    buttons->Add(cancel_, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    SetSizer(top);

    // These handlers do not skip their events, so wxDialog's own handling of OK and Cancel, which
    // would close or hide the window, does not run. Send leaves the window open for the owner to
    // decide.
    Bind(wxEVT_BUTTON, &CComposeExtMsgPreviewDlg::OnSend, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CComposeExtMsgPreviewDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CComposeExtMsgPreviewDlg::OnRefresh, this, IDC_REFRESH);
    Bind(wxEVT_CHECKBOX, &CComposeExtMsgPreviewDlg::OnOnlyInvalid, this, IDC_ONLY_INVALID);
    Bind(wxEVT_CHECKBOX, &CComposeExtMsgPreviewDlg::OnSkipInvalid, this, IDC_SKIP_INVALID);
    Bind(wxEVT_CLOSE_WINDOW, &CComposeExtMsgPreviewDlg::OnClose, this);
    rowList_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &CComposeExtMsgPreviewDlg::OnRowActivated, this);
}

// The child list is destroyed only later, by the base class, and may still ask the model for rows;
// without this it could read rows the owner has already freed.
CComposeExtMsgPreviewDlg::~CComposeExtMsgPreviewDlg() {
    model_->SetRows(nullptr);
}

std::size_t CComposeExtMsgPreviewDlg::GetRowCount() const {
    return model_->Rows().Count();
}

// The status depends on the Skip box as well as on the counts, so both must be current. Send is
// not enabled here: after FilterChanged has disabled it, EnableControls(true) brings it back.
void CComposeExtMsgPreviewDlg::ShowBuild(const std::vector<ComposeRow>& rows, const RowCounts& counts,
                                         const std::string& availableLine) {
    model_->SetRows(&rows);
    counts_->SetLabel(Wx(RowCountsLine(counts)));
    available_->SetLabel(Wx(availableLine));
    const bool skip = IsSkipInvalid();
    SetStatus(MakeRowStatusText(DecideRowStatus(counts, skip)));
    const bool filters = ShowRowFilters(counts, IsOnlyInvalid());
    onlyInvalid_->Show(filters);
    skipInvalid_->Show(filters);
    Layout();
}

void CComposeExtMsgPreviewDlg::ClearRows() {
    model_->SetRows(nullptr);
    counts_->SetLabel(wxEmptyString);
    available_->SetLabel(wxEmptyString);
}

void CComposeExtMsgPreviewDlg::ShowNearOwner() {
    const bool rich = owner_ != nullptr && owner_->HasRichPage();
    // The size is set first because centring depends on it.
    SetSize(rich ? wxSize(681, 398) : wxSize(560, 310));
    CentreOnOwner(this);
    Show();
}

void CComposeExtMsgPreviewDlg::EnableControls(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{status_, onlyInvalid_, skipInvalid_, rowList_,
                                                        refresh_, send_, cancel_})
        w->Enable(enable);
}

void CComposeExtMsgPreviewDlg::ShowValidStatus(int count) {
    RowStatus status;
    status.kind = RowStatus::Kind::Valid;
    status.count = count;
    SetStatus(MakeRowStatusText(status));
}

void CComposeExtMsgPreviewDlg::ShowStatus(int rowsShown, int count, bool missing, bool tooLong, int excess) {
    RowStatus status;
    status.kind = RowStatus::Kind::Problem;
    status.rowsShown = rowsShown;
    status.count = count;
    status.missing = missing;
    status.tooLong = tooLong;
    status.excess = excess;
    SetStatus(MakeRowStatusText(status));
}

// An empty first line leaves the panel blank. Image number 0 means no image. The texts are escaped
// since they go into HTML, and the link's target is the constant that OnStatusLink compares with.
void CComposeExtMsgPreviewDlg::SetStatus(const RowStatusText& text) {
    status_->Clear();
    statusMarkup_.clear();
    if (text.lines[0].empty()) return;
    std::string markup = "<table cellpadding=\"3\"><tr><td valign=\"top\">";
    for (const int image : text.images)
        if (image != 0) markup += "<img src=\"" + MarkupImageSource(image) + "\">";
    markup += "</td><td><font color=\"navy\"><b>" + EscapeHtml(text.lines[0]) + "</b></font>";
    for (int i = 1; i < 3; ++i)
        if (!text.lines[i].empty()) markup += "<br>" + EscapeHtml(text.lines[i]);
    if (!text.link.empty())
        markup.append("<br><a href=\"")
            .append(kSkipFailedRowsTag)
            .append("\" title=\"Instruction\">")
            .append(EscapeHtml(text.link))
            .append("</a>");
    markup += "</td></tr></table>";
    statusMarkup_.push_back(markup);
    status_->AddMarkupItem(markup);
}

void CComposeExtMsgPreviewDlg::ShowMessageBar(const std::string& title, const std::string& text) {
    messageBar_->ShowMessage(title, text, 10068);
    Layout();
}

void CComposeExtMsgPreviewDlg::OnStatusLink(const std::string& target) {
    if (target != kSkipFailedRowsTag) return;
    // SetValue sends no checkbox event, so FilterChanged does not run and the owner is asked for
    // exactly one new build.
    onlyInvalid_->SetValue(false);
    skipInvalid_->SetValue(true);
    if (owner_ != nullptr) owner_->OnPreviewRefresh();
}

void CComposeExtMsgPreviewDlg::OnSend(wxCommandEvent&) {
    if (owner_ != nullptr) owner_->OnPreviewSend();
}

void CComposeExtMsgPreviewDlg::OnRefresh(wxCommandEvent&) {
    if (owner_ != nullptr) owner_->OnPreviewRefresh();
}

// Send is disabled before the owner is called, because the listed rows no longer match the
// filters. The other order would undo an EnableControls(true) made by the owner during its build.
void CComposeExtMsgPreviewDlg::FilterChanged() {
    refresh_->Show();
    send_->Disable();
    Layout();
    if (owner_ != nullptr) owner_->OnPreviewRefresh();
}

void CComposeExtMsgPreviewDlg::OnOnlyInvalid(wxCommandEvent&) {
    // Ticking one filter clears the other, yet both may be off. OnSkipInvalid mirrors this.
    if (onlyInvalid_->GetValue()) skipInvalid_->SetValue(false);
    FilterChanged();
}

void CComposeExtMsgPreviewDlg::OnSkipInvalid(wxCommandEvent&) {
    if (skipInvalid_->GetValue()) onlyInvalid_->SetValue(false);
    FilterChanged();
}

void CComposeExtMsgPreviewDlg::OnRowActivated(wxDataViewEvent& event) {
    const wxDataViewItem item = event.GetItem();
    if (!item.IsOk() || owner_ == nullptr) return;
    const unsigned row = model_->GetRow(item);
    const std::uint32_t id = model_->Rows().ContactId(row);
    // Id 0 marks a row without a contact to edit. After a save the rows keep their old text, so
    // Refresh is offered instead of building at once.
    if (id != 0 && owner_->EditContact(id)) {
        refresh_->Show();
        Layout();
    }
}

void CComposeExtMsgPreviewDlg::OnCancel(wxCommandEvent&) {
    End();
}

void CComposeExtMsgPreviewDlg::OnClose(wxCloseEvent&) {
    End();
}

// Both ways out meet here, and ending_ makes a second call do nothing. The owner pointer is
// cleared first so that nothing triggered during closing calls back, and the rows are dropped
// before OnPreviewClosed, after which the owner may free them. Destroy is used since the window is
// modeless.
void CComposeExtMsgPreviewDlg::End() {
    if (ending_) return;
    ending_ = true;
    IRowPreviewOwner* owner = owner_;
    owner_ = nullptr;
    model_->SetRows(nullptr);
    if (owner != nullptr) owner->OnPreviewClosed();
    Progress().Close();
    Destroy();
}

}  // namespace missivant
