/*
 * Puts groups into three kinds of wx control and gets their ids back out. A sink's calls act
 * straight on the control it was given and keep no copy of the items. GetGroupItemId undoes the
 * storing done by AddItem, so the casts on both sides must stay matched.
 */
#include "contacts/ui/GroupItemSinks.h"

#include <wx/checklst.h>
#include <wx/ctrlsub.h>
#include <wx/listctrl.h>

#include <cstdint>

#include "platform/ui/WxText.h"

namespace missivant {

namespace {

// The id travels as the pointer's value and is never dereferenced: id 7 is stored as address 7,
// and GetGroupItemId turns it back into 7.
void* AsClientData(std::uint32_t id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

}  // namespace

// Columns the list already has are kept; one is added only where there is none, since report rows
// need a column for their text.
CListCtrlGroupSink::CListCtrlGroupSink(wxListCtrl* list) : list_(list) {
    if (list_->GetColumnCount() == 0) list_->AppendColumn("Group");
    list_->EnableCheckBoxes(true);
}

void CListCtrlGroupSink::Clear() {
    list_->DeleteAllItems();
}

bool CListCtrlGroupSink::AddItem(const std::string& text, std::uint32_t groupId, bool checked) {
    const long row = list_->InsertItem(list_->GetItemCount(), Wx(text));
    if (row < 0 || !list_->SetItemData(row, static_cast<wxUIntPtr>(groupId))) return false;
    list_->CheckItem(row, checked);
    return true;
}

// Visits each row so that an old selection is dropped too; a negative index matches no row and
// leaves nothing selected.
void CListCtrlGroupSink::Select(int index) {
    for (long i = 0; i < list_->GetItemCount(); ++i)
        list_->SetItemState(i, i == index ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void CCheckListGroupSink::Clear() {
    box_->Clear();
}

bool CCheckListGroupSink::AddItem(const std::string& text, std::uint32_t groupId, bool checked) {
    const int index = box_->Append(Wx(text), AsClientData(groupId));
    if (index == wxNOT_FOUND) return false;
    // A sorted box may not put the item last, so the check goes to the index that Append returned.
    box_->Check(static_cast<unsigned int>(index), checked);
    return true;
}

void CCheckListGroupSink::Select(int index) {
    box_->SetSelection(index < 0 ? wxNOT_FOUND : index);
}

void CComboGroupSink::Clear() {
    combo_->Clear();
}

bool CComboGroupSink::AddItem(const std::string& text, std::uint32_t groupId, bool) {
    return combo_->Append(Wx(text), AsClientData(groupId)) != wxNOT_FOUND;
}

void CComboGroupSink::Select(int index) {
    combo_->SetSelection(index < 0 ? wxNOT_FOUND : index);
}

std::uint32_t GetGroupItemId(const wxItemContainer* container, unsigned int index) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(container->GetClientData(index)));
}

std::uint32_t GetGroupItemId(const wxListCtrl* list, long index) {
    return static_cast<std::uint32_t>(list->GetItemData(index));
}

}  // namespace missivant
