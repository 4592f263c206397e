// The contact search of the Find and Manage window: one pass over the internal
// contact store, the loaded linked folders and the external sources that are not
// split, each contact reduced to the text of the chosen criterion and compared with
// the search value, every match written as a contact row. Also the failed-delivery
// counts of the fail-count criterion, read from the recipient files of Sent Items.
// Headless; UI thread (the stores take no lock).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "contacts/SearchFilter.h"
#include "contacts/SearchResultsModel.h"

namespace missivant {

class CContactsManager;
class CGroupsManager;
class CSentboxManager;
class ILinkedContactSources;

// What the contact search reads. Any pointer may be null: that part is skipped.
struct ContactSearchStores {
    CContactsManager* contacts = nullptr;
    CGroupsManager* groups = nullptr;
    ILinkedContactSources* sources = nullptr;
    CSentboxManager* sent = nullptr;  // for the fail counts
    std::string dataFolder;           // the profile's folder (Messages folder inside)
};

// Recipient key (contact id) -> number of failed deliveries.
using FailCounts = std::unordered_map<std::uint32_t, int>;

// Whether a recipient's delivery status counts as a failure.
bool IsFailedDeliveryStatus(int status);

// Reads every Sent Items row (deleted and purged ones too) under the manager's lock,
// then each row's recipient file, opened read-only and shared (never created; the
// name is built from the message id), counting the failed recipients by key.
// False when the Sent Items file is not open (`counts` empty).
bool BuildFailCounts(CSentboxManager& sent, const std::string& dataFolder, FailCounts& counts);

// The contact row of a contact found in `source` ("Internal",
// resultcol::kFolderSourceKey or an external source's name); external rows carry the formatted number and no icon.
CSearchResultRow MakeContactRow(CContactEntry& contact, const std::string& source, bool external);

// Runs the contact search of `filter` into `sink`. Shows the progress dialog above
// 500 internal contacts. True.
bool SearchContacts(const CSearchFilterParameters& filter, const ContactSearchStores& stores,
                    ISearchResultSink& sink);

}  // namespace missivant
