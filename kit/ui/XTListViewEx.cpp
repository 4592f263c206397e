/*
 * Shows the rows of a list model in a virtual list control, which asks for each text and image as
 * it draws. The selection exists twice, in the window and in model_, and most of the code keeps
 * the two equal. User selections reach the model through the item events; changes to the model go
 * between BeginModelChange and EndModelChange, which pull the window's selection first and push
 * the model's back afterwards. While syncing_ is above zero the item events are ignored, and bulk_
 * holds back the per-row notification. Columns have two numberings, window and model, joined by
 * visible_.
 */
#include "kit/ui/XTListViewEx.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

#include "platform/TextCodec.h"
#include "kit/ListIds.h"
#include "kit/ui/FolderImages.h"

namespace missivant {

namespace {
wxString Wx(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// A list filled from empty widens each shown column to the texts of its first rows
// (a number of 12 digits, a long name), up to 300 pixels; none gets narrower.
void WidenColumnsToRows(wxListCtrl& list, const CFolderListModel& model, const std::vector<int>& visible) {
    // Only the first 50 rows are measured, which bounds the cost for a long list. A column of 80
    // whose widest text is 150 becomes 166 with the padding; a text of 400 stops at 300.
    constexpr int kRowsMeasured = 50;
    constexpr int kPadding = 16;
    constexpr int kMostWidened = 300;
    const int rows = std::min(model.GetCount(), kRowsMeasured);
    for (std::size_t column = 0; column < visible.size(); ++column) {
        const int width = list.GetColumnWidth(static_cast<int>(column));
        // A column of width 0 stays hidden, and one already at the limit is left as it is.
        if (width <= 0 || width >= kMostWidened) continue;
        int wanted = width;
        for (int row = 0; row < rows; ++row)
            wanted = std::max(wanted, list.GetTextExtent(Wx(model.GetCell(row, visible[column]))).x + kPadding);
        if (wanted > width) list.SetColumnWidth(static_cast<int>(column), std::min(wanted, kMostWidened));
    }
}

}  // namespace

CXTListViewEx::CXTListViewEx(wxWindow* parent, const ListTable& table, int bitmapId, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      model_(table),
      visible_(table.VisibleColumns()) {
    if (bitmapId != 0) {
        images_.reset(MakeFolderImageList(bitmapId));
        // SetImageList does not take ownership; images_ keeps the list alive and frees it.
        SetImageList(images_.get(), wxIMAGE_LIST_SMALL);
    }
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const ListColumn& c = table.columns[static_cast<std::size_t>(visible_[i])];
        AppendColumn(Wx(c.caption), wxLIST_FORMAT_LEFT, c.width);
    }
    SetItemCount(0);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CXTListViewEx::OnItemSelected, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CXTListViewEx::OnItemDeselected, this);
    Bind(wxEVT_LIST_COL_CLICK, &CXTListViewEx::OnColumnClick, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CXTListViewEx::OnKeyDown, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SelectAll(); }, listids::kCmdSelectAll);
    // The range takes in every menu id below the limit, so both handlers skip ids that
    // AppendCommand did not record, leaving them to other handlers.
    Bind(wxEVT_MENU, &CXTListViewEx::OnStandInMenu, this, 0, kMenuIdLimit - 1);
    Bind(wxEVT_UPDATE_UI, &CXTListViewEx::OnStandInUpdate, this, 0, kMenuIdLimit - 1);
}

CXTListViewEx::~CXTListViewEx() {
    // images_ is destroyed before the base class, so the control must let go of the list first.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

// Replaces the window's columns and their mapping together; the model keeps its own columns. Items
// of visible_ must stay in the order of the appended columns, as the two lookups below rely on it.
void CXTListViewEx::ShowColumns(const std::vector<ShownColumn>& columns) {
    DeleteAllColumns();
    visible_.clear();
    for (const ShownColumn& c : columns) {
        visible_.push_back(c.modelColumn);
        AppendColumn(Wx(c.caption), wxLIST_FORMAT_LEFT, c.width);
    }
}

// With visible_ holding 0 and 3, window column 1 is model column 3, and WindowColumn(2) gives -1
// because that column is not shown.
int CXTListViewEx::ModelColumn(long windowColumn) const {
    if (windowColumn < 0 || static_cast<std::size_t>(windowColumn) >= visible_.size()) return -1;
    return visible_[static_cast<std::size_t>(windowColumn)];
}

int CXTListViewEx::WindowColumn(int modelColumn) const {
    for (std::size_t i = 0; i < visible_.size(); ++i)
        if (visible_[i] == modelColumn) return static_cast<int>(i);
    return -1;
}

wxString CXTListViewEx::OnGetItemText(long item, long column) const {
    const int c = ModelColumn(column);
    // The window can ask for a row the model no longer has, since its item count is only brought
    // up to date in PushSelection.
    if (c < 0 || item < 0 || item >= model_.GetCount()) return {};
    return Wx(model_.GetCell(static_cast<int>(item), c));
}

int CXTListViewEx::OnGetItemImage(long item) const {
    return OnGetItemColumnImage(item, 0);
}

int CXTListViewEx::OnGetItemColumnImage(long item, long column) const {
    // The image belongs to model column 0 and follows it to whatever place it is shown in;
    // elsewhere -1 means no image.
    if (!model_.GetTable().imageInColumn0 || ModelColumn(column) != 0) return -1;
    if (item < 0 || item >= model_.GetCount()) return -1;
    return model_.GetImage(static_cast<int>(item));
}

// An empty text asks for the standard count of rows and selected rows.
void CXTListViewEx::UpdateStatusBarCount(const std::string& text) {
    if (!statusSink_) return;
    if (!text.empty()) {
        statusSink_(text);
        return;
    }
    statusSink_(StatusBarCountText(model_.GetCount(), GetSelectedItemCount()));
}

void CXTListViewEx::PullSelection() {
    if (changing_ > 0) return;  // the model is already ahead of the window
    model_.DeselectAll();
    const long count = GetItemCount();
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0 && i < count;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        model_.SetSelected(static_cast<int>(i), true);
}

void CXTListViewEx::PushSelection() {
    ++syncing_;
    // Must be read before SetItemCount. Widening happens only when the list goes from empty to
    // filled, so later changes do not undo widths the user has set.
    const bool firstRows = GetItemCount() == 0 && model_.GetCount() > 0;
    SetItemCount(model_.GetCount());
    if (firstRows) WidenColumnsToRows(*this, model_, visible_);
    // Everything is cleared before the model's rows are selected, because the window keeps
    // selection by row number and those rows may now hold other items.
    if (GetItemCount() > 0) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (int i : model_.GetSelectedIndexes()) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    --syncing_;
    Refresh();
}

void CXTListViewEx::BeginModelChange() {
    // Only the outermost call pulls, and it does so before the counter rises, since PullSelection
    // does nothing above zero. A sort inside another change counts 1, 2, 1, 0 and costs one pull
    // and one push.
    if (changing_ == 0) PullSelection();
    ++changing_;
}

void CXTListViewEx::EndModelChange() {
    if (--changing_ == 0) PushSelection();
}

void CXTListViewEx::SelectAll() {
    wxBusyCursor wait;
    bulk_ = true;
    // The whole-list form takes the selected state alone (a combined state would
    // read as "not selected" in the generic list).
    if (GetItemCount() > 0) SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Set directly as well, so the model is right whether or not the window sends an event for
    // each row.
    model_.SelectAll();
    bulk_ = false;
    OnSelectionChanged();
}

void CXTListViewEx::DeselectAll() {
    wxBusyCursor wait;
    bulk_ = true;
    if (GetItemCount() > 0) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    model_.DeselectAll();
    bulk_ = false;
    OnSelectionChanged();
}

// A single selected row is cleared with the events muted, losing its focus too, and without a call
// to OnSelectionChanged here. Two or more go through DeselectAll, which does notify.
void CXTListViewEx::ClearSelection() {
    const int selected = GetSelectedItemCount();
    if (selected == 1) {
        const long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        ++syncing_;
        SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        --syncing_;
        model_.DeselectAll();
    } else if (selected >= 2) {
        DeselectAll();
    }
}

void CXTListViewEx::SelectOnly(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    // The clearing is muted but the selecting below is not, so OnItemSelected normally updates the
    // model and notifies. The model is emptied in between, which lets the check afterwards tell
    // whether that event came.
    ++syncing_;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    --syncing_;
    model_.DeselectAll();
    SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (!model_.IsSelected(index)) {  // the window sent no event for it
        model_.SetSelected(index, true);
        OnSelectionChanged();
        OnRowSelected(index);
    }
}

namespace {
// One presenter shared by all lists, built on first use. When it is set, ShowContextMenu hands it
// the menu instead of popping the menu up.
CXTListViewEx::ContextMenuPresenter& Presenter() {
    static CXTListViewEx::ContextMenuPresenter presenter;
    return presenter;
}
}  // namespace

void CXTListViewEx::SetContextMenuPresenter(ContextMenuPresenter presenter) {
    Presenter() = std::move(presenter);
}

void CXTListViewEx::ShowContextMenu(int x, int y, wxMenu& menu) {
    if (Presenter()) {
        Presenter()(*this, menu);
        return;
    }
    PopupMenu(&menu, x, y);
}

wxMenuItem* CXTListViewEx::AppendCommand(wxMenu& menu, int command, const wxString& text) {
    const int menuId = MenuIdOf(command);
    // Remembers which command the replacement id stands for, so that the two handlers below can
    // translate it back. A later command given the same id replaces the earlier one.
    if (menuId != command) standIns_[menuId] = command;
    return menu.Append(menuId, text);
}

void CXTListViewEx::OnStandInMenu(wxCommandEvent& event) {
    const auto standIn = standIns_.find(event.GetId());
    if (standIn == standIns_.end()) {
        event.Skip();
        return;
    }
    wxCommandEvent command(wxEVT_MENU, standIn->second);
    command.SetEventObject(this);
    // Sent through the handler chain under the real command id, so handlers bound to that id here
    // or in a parent window receive it.
    GetEventHandler()->ProcessEvent(command);
}

void CXTListViewEx::OnStandInUpdate(wxUpdateUIEvent& event) {
    const auto standIn = standIns_.find(event.GetId());
    if (standIn == standIns_.end()) {
        event.Skip();
        return;
    }
    wxUpdateUIEvent state(standIn->second);
    state.SetEventObject(this);
    GetEventHandler()->ProcessEvent(state);
    // Only what a handler really set is copied back; the rest of the menu item's state stays
    // untouched.
    if (state.GetSetEnabled()) event.Enable(state.GetEnabled());
    if (state.GetSetChecked()) event.Check(state.GetChecked());
    if (state.GetSetText()) event.SetText(state.GetText());
}

void CXTListViewEx::EditSelectedLabel() {
    // With several rows selected the first one is edited; with none nothing happens.
    const long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (i >= 0) EditLabel(i);
}

void CXTListViewEx::OnUpdateNeedsSelection(wxUpdateUIEvent& event) {
    event.Enable(GetSelectedItemCount() > 0);
}

bool CXTListViewEx::DeleteItemByData(std::int32_t position) {
    BeginModelChange();
    const bool removed = model_.RemoveByPosition(position);
    EndModelChange();
    return removed;
}

void CXTListViewEx::SetColumnTitle(int column, const std::string& text) {
    const int w = WindowColumn(column);
    if (w < 0) return;
    std::u16string wide = Utf16FromUtf8(text);
    if (wide.size() > 128) wide.resize(128);
    wxListItem item;
    // The mask limits the change to the text, so the column keeps its width and alignment.
    item.SetMask(wxLIST_MASK_TEXT);
    item.SetText(Wx(Utf8FromUtf16(wide)));
    SetColumn(w, item);
}

void CXTListViewEx::SortByColumn(int column, bool ascending) {
    wxBusyCursor wait;
    BeginModelChange();
    model_.Sort(column, ascending);
    EndModelChange();
    const int w = WindowColumn(column);
    // The model can be sorted by a column that is not shown; then there is no header to mark.
    if (w >= 0) ShowSortIndicator(w, ascending);
}

void CXTListViewEx::OnItemSelected(wxListEvent& event) {
    if (syncing_ > 0) return;
    const int index = static_cast<int>(event.GetIndex());
    if (index < 0 || index >= model_.GetCount()) return;
    model_.SetSelected(index, true);
    OnSelectionChanged();
    if (!bulk_) OnRowSelected(index);
}

void CXTListViewEx::OnItemDeselected(wxListEvent& event) {
    if (syncing_ > 0) return;
    const int index = static_cast<int>(event.GetIndex());
    if (index >= 0 && index < model_.GetCount()) model_.SetSelected(index, false);
    // Notifies even when the event names no valid row.
    OnSelectionChanged();
}

void CXTListViewEx::OnColumnClick(wxListEvent& event) {
    const int column = ModelColumn(event.GetColumn());
    if (column < 0) return;
    // A click on the column already sorted turns the direction round; another column starts
    // ascending. Sorted by 2 ascending, a click on 2 gives descending and one on 3 ascending.
    const bool ascending = model_.GetSortColumn() == column ? !model_.IsSortAscending() : true;
    SortByColumn(column, ascending);
}

void CXTListViewEx::OnKeyDown(wxListEvent& event) {
    if (event.GetKeyCode() == WXK_DELETE) {
        OnDeleteKey();
        return;
    }
    // Other keys go on to the list's own handling, such as moving with the arrows.
    event.Skip();
}

}  // namespace missivant
