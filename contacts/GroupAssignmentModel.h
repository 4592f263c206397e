// CGroupAssignmentModel: what the "Manage Contact Group Assignment" dialog does,
// without a window: one three-state row per group (checked: add the contacts,
// unchecked: remove them, neutral: leave the group alone) and "Process Now...",
// which creates the contacts not yet stored, changes the memberships and builds the
// report.
//
// A contact that cannot be created joins no group and counts as failed; a created
// contact keeps an international flag it carries, and a number with a leading "0"
// is never flagged international.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/GroupEntry.h"

namespace missivant {

class CContactStores;
class IQVRXContactCollection;

class CGroupAssignmentModel {
public:
    enum class State { Unchecked = 0, Checked = 1, Neutral = 2 };
    struct Row {
        std::uint32_t groupId = 0;
        std::string name;
        State state = State::Neutral;
    };

    // `contacts` may be null (the dialog then has nothing to process).
    CGroupAssignmentModel(CContactStores& stores, IQVRXContactCollection* contacts);

    // The count text above the list (empty without a collection).
    std::string CountText() const;
    // Every live group, neutral; false when the groups could not be read.
    bool Fill();
    // A group made with "&Add Group", checked.
    void AddGroup(const CGroupEntry& group);
    std::vector<Row>& Rows() { return rows_; }

    // "Process Now...": asks and applies; true when the run succeeded (every row is
    // neutral again). Messages go through MessageBoxes().
    bool ProcessNow();
    // The work: memberships changed, contacts created; `report` the text shown.
    bool ApplyAssignments(std::string& report);

private:
    CContactStores& stores_;
    IQVRXContactCollection* contacts_;
    std::vector<Row> rows_;
};

}  // namespace missivant
