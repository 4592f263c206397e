/*
 * Expands the recipients chosen for a message into unique contacts and records the choice itself
 * in the message's recipient file. BuildUniqueRecipientList goes through single contacts, groups,
 * external sub-groups and Outlook folders in that order, and the first occurrence of a contact ID
 * wins. CUniqueRecipients either stores ID and number or hands each new contact to a visitor. A
 * false result ends the pass at once and leaves what was already recorded and collected in place,
 * so the caller has to discard both. CProgressSteps carries one step count through the pass,
 * across boxes that close the display.
 */
#include <algorithm>
#include <cstdio>

#include "compose/ComposeBoxes.h"
#include "compose/MessageBuilder.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntryFile.h"
#include "storage/MessageRecipientFile.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

// Kept apart from the Outbox side of the build: the contact stores' headers and the
// box managers' headers cannot meet in one file.
namespace missivant {

namespace {

// The progress display is closed before the warning, so code that carries on afterwards has to
// call Reshow.
void Warn(const std::string& text) {
    Progress().Close();
    ComposeWarn(text);
}

constexpr const char* kDuplicateQuestion =
    "Depending on your datasource, there is a possibility that there may be duplicates across groups.\n"
    "Would you like Missivant to now check for duplicates? This operation might take a while.\n\n"
    "Click \u2018Yes\u2019 to check for and remove duplicates, then send the message.\n\n"
    "Click \u2018No\u2019 to send the message now\n\nClick 'Cancel' to not send this message";

// Both indexes have to match; the result is empty when no reference does.
std::string SubGroupNameOf(ILinkedContactSources& sources, int source, int subGroup) {
    for (const CXDBSubGroupReference& ref : sources.GetSubGroupReferences())
        if (ref.sourceIndex == source && ref.subGroupIndex == subGroup) return ref.groupName;
    return {};
}

void WarnSubGroupNotBuilt(const std::string& name) {
    Warn(FormatText("Unable to build subgroup %s.\n\nCannot complete the check for duplicate contacts.",
                    name.c_str()));
}

void WarnNotLinked(const std::string& name) {
    Warn(FormatText("The external data source [%s] is no longer linked. Unable to send this message.",
                    name.c_str()));
}

// Every row of a source that is not cut into sub-groups, read from its database now.
bool ExpandWholeSource(ILinkedContactSources& sources, int source, const CXDBSubGroupReference& ref,
                       CProgressSteps& steps, CUniqueRecipients& unique, int& memberTotal) {
    std::string error;
    const bool read = sources.ReadSourceContacts(
        source,
        [&](CContactEntry& contact) {
            steps.Advance();
            // The return value is not used: memberTotal also grows for an ID that is already
            // taken, so it can exceed the number of unique recipients.
            unique.Add(contact.GetContactID(), contact);
            ++memberTotal;
        },
        error);
    // Contacts delivered before the failure stay in `unique`; the false result makes
    // BuildUniqueRecipientList stop.
    if (!read)
        Warn(FormatText(
            "An error occurred trying to access the following external data source [%s]. Unable to send this "
            "message.\n\n%s",
            ref.sourceName.c_str(), error.c_str()));
    return read;
}

// One sub-group of a split source, loaded again; with the duplicate check on, a
// contact of an earlier sub-group of the source is left to that sub-group.
bool ExpandSubGroup(ILinkedContactSources& sources, int source, const CXDBSubGroupReference& ref,
                    CProgressSteps& steps, CUniqueRecipients& unique, int& memberTotal) {
    const int subGroup = ref.subGroupIndex;
    // The index alone is not enough: if the source is now divided differently, the same index can
    // belong to a group of another name. Such a reference is treated as no longer linked instead
    // of reaching other people.
    if (subGroup >= sources.GetSubGroupCount(source) ||
        SubGroupNameOf(sources, source, subGroup) != ref.groupName) {
        WarnNotLinked(ref.groupName);
        return false;
    }
    // Closed ahead of the question box; Reshow below brings the display back at the step reached
    // so far.
    Progress().Close();
    bool check = true;
    const int subGroups = sources.GetSubGroupCount(source);
    // Six sub-groups ask the question, and so do three when GetMaxGroupSize gives 1001. Three with
    // 1000, or two of whatever size, are checked without asking.
    if (subGroups > 5 || (subGroups > 2 && sources.GetMaxGroupSize(source) > 1000)) {
        const BoxAnswer answer = MessageBoxes().AskYesNoCancel(kDuplicateQuestion, ProductTitle());
        // Cancel ends the build without a warning, so a false result does not mean that an error
        // was shown.
        if (answer == BoxAnswer::Cancel) return false;
        // "No" switches off only the search through earlier sub-groups; CUniqueRecipients still
        // refuses an ID it already holds.
        check = answer == BoxAnswer::Yes;
    }
    if (!sources.LoadSubGroup(source, subGroup)) {
        WarnSubGroupNotBuilt(ref.groupName);
        return false;
    }
    // The earlier sub-groups are loaded once, before the contacts are judged: one that
    // cannot be is reported once and this sub-group goes without the check.
    for (int g = 0; check && g < subGroup; ++g) {
        // Loading here keeps IsContactUniqueInSource from meeting an unloaded sub-group, where it
        // would warn and return false for one contact after another. For sub-group 0 there is
        // nothing to load.
        if (sources.IsSubGroupLoaded(source, g) || sources.LoadSubGroup(source, g)) continue;
        WarnSubGroupNotBuilt(SubGroupNameOf(sources, source, g));
        check = false;
    }
    steps.Reshow("Loading contacts...", ref.groupName);
    IQVRXContactCollection* contacts = sources.GetSubGroupContacts(source, subGroup);
    // No collection is taken as a sub-group without contacts, not as a failure.
    if (contacts == nullptr) return true;
    CContactEntry contact;
    for (bool ok = contacts->GetFirstContact(contact); ok; ok = contacts->GetNextContact(contact)) {
        steps.Advance();
        const std::uint32_t id = contact.GetContactID();
        // A contact skipped here has moved the progress on but is not counted in memberTotal.
        if (check && !IsContactUniqueInSource(sources, source, subGroup, id)) continue;
        unique.Add(id, contact);
        ++memberTotal;
    }
    return true;
}

}  // namespace

// Searches sub-groups 0 to subGroup - 1, so a contact of sub-group 0 is unique without a search.
// False can also mean that a sub-group could not be loaded, in which case the user has been
// warned; a caller that tests many contacts should load the earlier sub-groups first.
bool IsContactUniqueInSource(ILinkedContactSources& sources, int source, int subGroup,
                             std::uint32_t contactId) {
    CContactEntry found;
    for (int g = 0; g < subGroup; ++g) {
        if (!sources.IsSubGroupLoaded(source, g) && !sources.LoadSubGroup(source, g)) {
            WarnSubGroupNotBuilt(SubGroupNameOf(sources, source, g));
            return false;
        }
        if (sources.FindInSubGroup(source, g, contactId, found)) return false;
    }
    return true;
}

// Opens the display again and sets it to the steps already counted, since Show alone is given only
// the total. Without a positive total there is no display to restore.
void CProgressSteps::Reshow(const std::string& text, const std::string& detail) {
    if (total_ <= 0) return;
    Progress().Show(text, total_);
    Progress().Update(step_, detail);
}

void CProgressSteps::Advance() {
    if (total_ <= 0) return;
    ++step_;
    // The display repaints and pumps events only when its percentage moves.
    const long long percentage = static_cast<long long>(step_) * 100 / total_;
    // With a total of 250, steps 1 and 2 both give 0 and step 3 gives 1, so most steps end here.
    // The product is formed as long long because step_ * 100 could overflow an int.
    if (percentage == shown_) return;
    shown_ = percentage;
    Progress().Update(step_);
}

// `count` is the expected total, not an addition. With a visitor nothing is stored in entries_, so
// only the set of taken IDs gets room.
void CUniqueRecipients::Reserve(std::size_t count) {
    if (!visitor_) entries_.reserve(count);
    taken_.Reserve(count);
}

// False means the ID was already taken, and the number kept is the one that came first. With a
// visitor set, this overload marks the ID as taken without calling the visitor, so such callers
// have to pass the whole entry.
bool CUniqueRecipients::Add(std::uint32_t contactId, const std::string& number) {
    if (!taken_.Insert(contactId)) return false;
    if (!visitor_) entries_.emplace_back(contactId, number);
    return true;
}

// The visitor gets the caller's own entry, and only for a new ID. The loops in
// BuildUniqueRecipientList reuse one entry, so a visitor has to copy what it wants to keep.
bool CUniqueRecipients::Add(std::uint32_t contactId, CContactEntry& entry) {
    if (!visitor_) return Add(contactId, entry.GetFormattedNumber());
    if (!taken_.Insert(contactId)) return false;
    visitor_(contactId, entry);
    return true;
}

// Both go together: with the taken IDs left in place, the same contacts would be refused in the
// next pass. The visitor stays set.
void CUniqueRecipients::Clear() {
    entries_.clear();
    taken_.Clear();
}

bool BuildUniqueRecipientList(CContactStores& stores, const ComposeRecipients& recipients,
                              CMessageRecipientFile& recipientFile, CUniqueRecipients& unique,
                              int& memberTotal) {
    CContactsManager& contacts = stores.Contacts();
    CGroupsManager& groups = stores.Groups();
    CContactsManager::CBulkRead bulk(contacts);  // one image of the contacts file for the pass
    CContactEntry entry;
    // Without a visitor only each contact's number is needed: the contacts are read
    // for that alone, with the settings' dialling code read once for the pass.
    const bool numbersOnly = !unique.NeedsWholeContacts();
    const std::string settingsCode = numbersOnly ? GetSettingsFile().GetCountryCode() : std::string();
    // `find` and `add` share `entry`: the first fills it and the second reads it, so `add` may
    // only follow a `find` that returned true.
    const auto find = [&](std::uint32_t id) {
        return numbersOnly ? contacts.FindContactNumber(id, entry)
                           : contacts.FindContactByID(id, entry, false);
    };
    const auto add = [&](std::uint32_t id) {
        if (!numbersOnly) {
            unique.Add(id, entry);
            return;
        }
        // A contact without a country code of its own gets the one from the settings before its
        // number is formatted.
        if (entry.GetCountryCode().empty()) entry.SetCountryCode(settingsCode);
        unique.Add(id, entry.GetFormattedNumber());
    };
    CProgressSteps steps(recipients.expectedContacts);
    for (const std::uint32_t id : recipients.toContactIds) {
        steps.Advance();
        // A contact chosen singly has to exist, or the message is stopped; a missing group member
        // is merely skipped further down.
        if (!find(id)) {
            Warn(FormatText(
                "An error occurred trying to access the following contact ID %d. Unable to send this "
                "message.",
                static_cast<int>(id)));
            return false;
        }
        add(id);
        // The file records the choice, not the expansion: a contact picked here gets its record
        // even if its ID was already taken, and a group gets one record whatever its size.
        if (!recipientFile.AddContactRef(CMessageRecipientRecord::kContact, static_cast<std::int32_t>(id))) {
            Warn("Unable to write the [Message Recipient] file.");
            return false;
        }
    }
    for (const std::uint32_t groupId : recipients.groupIds) {
        if (!recipientFile.AddGroupRef(CMessageRecipientRecord::kGroup, static_cast<std::int32_t>(groupId))) {
            Warn("Unable to write the [Message Recipient] file.");
            return false;
        }
        CGroupEntry group;
        if (!groups.GetGroups().Lookup(groupId, group)) {
            Warn(FormatText(
                "An error occurred trying to access the following Group index ID %d. Unable to send this "
                "message.",
                static_cast<int>(groupId)));
            return false;
        }
        const std::string fileName = groups.GetGroupFileName(groupId, false);
        CGroupEntryFile members;
        // An exclusive open reads the members in blocks; shared when someone holds the file.
        if (!members.OpenExisting(groups.GetDataFolder(), fileName, false) &&
            !members.OpenExisting(groups.GetDataFolder(), fileName, true)) {
            Warn(FormatText(
                "An error occurred trying to access the following Group Entry file [%s]. Unable to send "
                "this message.",
                fileName.c_str()));
            return false;
        }
        // Room for the worst case, in which no member is taken yet: 200 recipients and a group of
        // 50 reserve 250. A negative record count is raised to 0, since the cast would turn it
        // into a huge size.
        unique.Reserve(unique.Count() +
                       static_cast<std::size_t>(std::max(members.GetRecordCount(CGroupMember::kRecordSize), 0)));
        CGroupMember member;
        for (bool ok = members.ReadFirstMember(member); ok; ok = members.ReadNextMember(member)) {
            steps.Advance();
            const std::uint32_t contactId = member.GetContactID();
            // A member whose contact was deleted (a stop before the member files were
            // pruned) is no recipient; the next opening of the profile prunes it.
            if (!find(contactId)) continue;
            add(contactId);
            // Counts members whose contact was found, including those already reached another way.
            // Contacts chosen singly are not part of this total.
            ++memberTotal;
        }
        members.Close();
    }
    ILinkedContactSources& sources = contacts.GetLinkedSources();
    for (const CXDBSubGroupReference& ref : recipients.subGroupRefs) {
        if (!recipientFile.AddTextRef(CMessageRecipientRecord::kExternalSubGroup, ref.groupName)) {
            Warn("Unable to write the [Message Recipient] file.");
            return false;
        }
        const int source = sources.FindIndexByName(ref.sourceName);
        if (source < 0) {
            WarnNotLinked(ref.sourceName);
            return false;
        }
        // A negative sub-group index stands for the whole source.
        const bool expanded = ref.subGroupIndex < 0
                                  ? ExpandWholeSource(sources, source, ref, steps, unique, memberTotal)
                                  : ExpandSubGroup(sources, source, ref, steps, unique, memberTotal);
        if (!expanded) return false;
    }
    for (const COutlookFolderReference& ref : recipients.folderRefs) {
        if (!recipientFile.AddTextRef(CMessageRecipientRecord::kOutlookFolder, ref.entryId)) {
            Warn("Unable to write the [Message Recipient] file.");
            return false;
        }
        // A folder no longer linked keeps its record and reaches nobody.
        IQVRXContactCollection* folderContacts = FindLinkedFolderContacts(sources, ref.entryId);
        if (folderContacts == nullptr) continue;
        for (bool ok = folderContacts->GetFirstContact(entry); ok;
             ok = folderContacts->GetNextContact(entry)) {
            // Without a visitor this overload formats the number itself, so folder contacts need
            // no separate path. They do not advance the progress steps.
            unique.Add(entry.GetContactID(), entry);
            ++memberTotal;
        }
    }
    return true;
}

}  // namespace missivant
