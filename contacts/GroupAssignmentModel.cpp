/*
 * Keeps a sorted list of groups with a wanted state for each and applies it to a collection of
 * contacts. Fill loads the rows, the dialog changes their states through Rows, and ProcessNow
 * checks, asks and calls ApplyAssignments, which does the work and words the result. The rows must
 * stay sorted by lower-case name, since AddGroup finds its place by binary search. The states are
 * cleared only after a full success, so a failed run can be repeated with the same choices.
 */
#include "contacts/GroupAssignmentModel.h"

#include <algorithm>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Any number but 1 takes the plural text, 0 included, and a text without "%d" comes back
// unchanged.
std::string Count(int n, const std::string& one, const std::string& many) {
    if (n == 1) return one;
    std::string text = many;
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

}  // namespace

CGroupAssignmentModel::CGroupAssignmentModel(CContactStores& stores, IQVRXContactCollection* contacts)
    : stores_(stores), contacts_(contacts) {}

std::string CGroupAssignmentModel::CountText() const {
    if (!contacts_) return {};
    const int n = contacts_->GetContactCount();
    if (n == 0)
        return "No Contacts were selected in the previous screen. Use this screen to Add / Remove the "
               "selected "
               "Contact to and from the Groups displayed below.";
    return Count(
        n,
        "You selected 1 Contact in the previous screen. Use this screen to Add / Remove the selected "
        "Contacts to and from the Groups displayed below.",
        "You selected %d Contacts in the previous screen. Use this screen to Add / Remove the selected "
        "Contacts to and from the Groups displayed below.");
}

// The old rows go before the read, so a failed read leaves an empty list rather than outdated
// groups.
bool CGroupAssignmentModel::Fill() {
    rows_.clear();
    std::vector<CGroupEntry> records;
    if (!stores_.Groups().ReadGroupRecords(records)) return false;
    for (const CGroupEntry& g : records)
        if (!g.IsDeleted()) rows_.push_back({g.GetGroupID(), g.GetName(), State::Neutral});
    // Compares lower-case names, so "family" and "Friends" sort as a reader expects; names
    // differing only in case keep their file order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return LowerCaseUtf8(a.name) < LowerCaseUtf8(b.name);
    });
    return true;
}

// Goes after rows whose name is equal apart from case, which is where the stable sort in Fill
// would put a later record. It does not look for a row that already has the same id.
void CGroupAssignmentModel::AddGroup(const CGroupEntry& group) {
    Row row{group.GetGroupID(), group.GetName(), State::Checked};
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, [](const Row& a, const Row& b) {
        return LowerCaseUtf8(a.name) < LowerCaseUtf8(b.name);
    });
    rows_.insert(at, row);
}

bool CGroupAssignmentModel::ProcessNow() {
    // all_of is true for an empty list too, so having no groups at all ends with the same message.
    if (std::all_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state == State::Neutral; })) {
        MessageBoxes().Show("No Groups have been checked or unchecked. Nothing to do.", BoxIcon::Information);
        return false;
    }
    if (MessageBoxes().AskYesNo(
            "The selected Contacts will now be added to the Groups you checked,\nand Removed "
            "from the Groups you unchecked.\n\nContinue?") != BoxAnswer::Yes)
        return false;
    std::string report;
    const bool ok = ApplyAssignments(report);
    MessageBoxes().Show(report, ok ? BoxIcon::Information : BoxIcon::Warning);
    if (ok)
        for (Row& r : rows_) r.state = State::Neutral;
    return ok;
}

// Can be called without the dialog: it asks nothing and leaves the row states alone. Changes made
// before a failure stay, and later contacts are still processed.
bool CGroupAssignmentModel::ApplyAssignments(std::string& report) {
    report.clear();
    if (!contacts_) {
        report = "Invalid contact collection. Unable to change Group Assignments. Please contact support.";
        return false;
    }
    const std::string dialling = GetSettingsFile().GetCountryCode();
    int created = 0, succeeded = 0, failed = 0, skipped = 0;
    CContactEntry contact;
    for (bool more = contacts_->GetFirstContact(contact); more; more = contacts_->GetNextContact(contact)) {
        // Any source index other than -1 marks an external contact. It is skipped before the store
        // lookup, so it is never created here either.
        if (contact.GetSourceIndex() != -1) {
            ++skipped;
            continue;
        }
        // Memberships are recorded by contact id, so a contact the store lacks is added first.
        if (!stores_.Contacts().GetContacts().Contains(contact.GetContactID())) {
            CContactEntry fresh = contact;
            const std::string& number = fresh.GetMobileNumber();
            const bool national = !number.empty() && number[0] == '0';
            // rfind with position 0 tests only the start of the number. The empty check matters
            // because an empty code would match every number.
            const bool ownCountry = !dialling.empty() && number.rfind(dialling, 0) == 0;
            // A flag already set is kept; otherwise the number decides. With the code "+44",
            // "+4915" becomes international, while "+4477" and "077" do not.
            if (!fresh.IsInternational()) fresh.SetInternational(!national && !ownCountry);
            if (!stores_.Contacts().AddContact(fresh, true)) {
                ++failed;  // not stored: it joins no group
                continue;
            }
            ++created;
            // The membership calls below must use the id of the entry that was stored, so the copy
            // replaces the original.
            contact = fresh;
        }
        // The totals count contacts, not groups: three checked groups that all accept a contact
        // raise succeeded by 1. A refused group does not stop the remaining rows.
        bool anyOk = false, anyFailed = false;
        for (const Row& row : rows_) {
            if (row.state == State::Neutral) continue;
            const bool done = stores_.Groups().UpdateGroupMembership(row.groupId, contact.GetContactID(),
                                                                     row.state == State::Checked);
            (done ? anyOk : anyFailed) = true;
        }
        if (anyFailed) ++failed;
        if (anyOk) ++succeeded;
    }
    const int selected = contacts_->GetContactCount();
    // Compares what the loop handled with what the collection claims to hold. Five selected with 3
    // succeeded, 1 failed and 1 skipped gives 5, so no warning appears.
    const int processed = failed + succeeded + skipped;
    if (created > 0) report += Count(created, "1 Contact was created\n\n", "%d Contacts were created.\n\n");
    if (processed != selected) {
        if (selected == 1)
            report += "Warning. 1 Contact was selected, but " + std::to_string(processed) +
                      " Contact(s) were processed.\n\n";
        else
            report += "Warning. " + std::to_string(selected) + " Contact(s) were selected, but " +
                      std::to_string(processed) + " Contact(s) were processed.\n\n";
    }
    if (succeeded > 0)
        report += Count(succeeded, "1 Contact was successfully added / removed from the selected Groups.\n",
                        "%d Contacts were successfully added / removed from the selected Groups.\n");
    if (failed > 0)
        report += Count(failed, "1 Contact could not be added / removed from the selected Groups\n",
                        "%d Contacts could not be added / removed from the selected Groups\n");
    if (skipped > 0)
        report +=
            Count(skipped,
                  "1 External Contact was skipped because External Contacts cannot be members of Internal "
                  "Groups\n",
                  "%d External Contacts were skipped because External Contacts cannot be members of Internal "
                  "Groups\n");
    // Skipped external contacts alone do not make the run fail, but one failed contact or a count
    // that does not match does.
    return failed == 0 && processed == selected;
}

}  // namespace missivant
