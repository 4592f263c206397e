// The wx controls that the group fill helpers (contacts/GroupFill.h) fill: a report
// list view with check boxes, a check list box and a combo box or choice. Each
// adapter keeps the group id as the item's data. Use on the UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "contacts/GroupFill.h"

class wxCheckListBox;
class wxItemContainer;
class wxListCtrl;

namespace missivant {

// A report-style list view: one row per group, its text in column 0, check boxes
// switched on by the adapter.
class CListCtrlGroupSink final : public IGroupItemSink {
public:
    explicit CListCtrlGroupSink(wxListCtrl* list);
    void Clear() override;
    bool AddItem(const std::string& text, std::uint32_t groupId, bool checked) override;
    void Select(int index) override;

private:
    wxListCtrl* list_;
};

class CCheckListGroupSink final : public IGroupItemSink {
public:
    explicit CCheckListGroupSink(wxCheckListBox* box) : box_(box) {}
    void Clear() override;
    bool AddItem(const std::string& text, std::uint32_t groupId, bool checked) override;
    void Select(int index) override;

private:
    wxCheckListBox* box_;
};

// A combo box or choice (check states are ignored).
class CComboGroupSink final : public IGroupItemSink {
public:
    explicit CComboGroupSink(wxItemContainer* combo) : combo_(combo) {}
    void Clear() override;
    bool AddItem(const std::string& text, std::uint32_t groupId, bool checked) override;
    void Select(int index) override;

private:
    wxItemContainer* combo_;
};

// The group id an adapter stored with item `index`.
std::uint32_t GetGroupItemId(const wxItemContainer* container, unsigned int index);
std::uint32_t GetGroupItemId(const wxListCtrl* list, long index);

}  // namespace missivant
