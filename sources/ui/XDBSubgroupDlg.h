// CXDBSubgroupDlg: a modeless, resizable window with the contacts of one sub-group
// of a huge external source, one column per mapped contact text of the source
// (PlanSubgroupColumns). Closing it (its button or the close box) destroys it.
// Several may be open at once. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "sources/ExternalSources.h"
#include "sources/XDBConnect.h"

class wxListCtrl;

namespace missivant {

class CXDBSubgroupDlg final : public wxDialog {
public:
    static constexpr int kListId = 1914;

    explicit CXDBSubgroupDlg(wxWindow* parent);

    // Columns from the source's map, then one row per contact of the group.
    void FillList(const CContactPropertyMap& columnMap, CXDBSubGroup& group);

    wxListCtrl* List() const { return list_; }
    const std::vector<SubgroupColumn>& Plan() const { return plan_; }

private:
    void CloseWindow();

    wxListCtrl* list_;
    std::vector<SubgroupColumn> plan_;
};

}  // namespace missivant
