// IGroupDialogs: the group properties dialog, as the group store runs it for a new
// group and for editing one. The windows install the real dialog; the default
// cancels.
#pragma once

#include "storage/GroupEntry.h"

namespace missivant {

struct CEditGroupResult {
    bool ok = false;             // the dialog ended with OK
    bool contactEdited = false;  // a member's contact was edited from the dialog
    bool membersAdded = false;   // members were added with the Add New button
};

class IGroupDialogs {
public:
    virtual ~IGroupDialogs() = default;
    // Runs the dialog for a new group; true (and `out` the created group) on OK.
    virtual bool RunNewGroup(CGroupEntry& /*out*/, bool /*hideImport*/, bool /*disableAddNew*/,
                             bool /*nameOnly*/) {
        return false;
    }
    // Runs the dialog on `group`, which it may change (the caller stores it).
    virtual CEditGroupResult RunEditGroup(CGroupEntry& /*group*/) { return {}; }
};

IGroupDialogs& NullGroupDialogs();

}  // namespace missivant
