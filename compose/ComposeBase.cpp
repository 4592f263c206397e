/*
 * Keeps the recipient lines of a message in two forms: the text shown, and the ids and references
 * it stands for. OpenLines fills them from a request or a stored row; later edits change only the
 * text and mark the line unresolved, and ResolveTo and ResolveGroups rebuild the ids from it.
 * SetToContacts and SetGroups go the other way, from ids to text. Recipients copies the ids as
 * they stand, so an edited line has to be resolved before its result matches the text.
 */
#include "compose/ComposeBase.h"

#include <algorithm>

#include "compose/RecipientResolving.h"
#include "compose/ScheduleAndTemplates.h"
#include "contacts/ContactStores.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant {

// Tests for no characters at all, so a single blank in a line already counts as content.
bool CComposeBase::IsEmpty() const {
    return toText.empty() && groupText.empty() && body.empty();
}

bool CComposeBase::HasUnsavedChanges() const {
    // `modified` plays no part for a new message: text typed and erased again leaves nothing to
    // save, while prefilled text counts without an edit.
    if (mode == kComposeNew) return !IsEmpty();
    // What a template or a tree item filled in is not the user's work until it is changed.
    if (mode == kComposeFromTemplate) return modified && !IsEmpty();
    // Here emptying the message is a change like any other.
    return modified;
}

// Returns the caption for the line's button or label. Until `ready` is set, the text is stored but
// counts neither as an edit nor as a reason to resolve again.
std::string CComposeBase::OnToEdited(const std::string& text) {
    toText = text;
    if (!ready) return toCheckPending ? kCheckCaption : kToCaption;
    modified = true;
    // The old ids stay in place until the next ResolveTo; only this flag tells that they no longer
    // match the text.
    toResolved = false;
    toCheckPending = !text.empty();
    return toCheckPending ? kCheckCaption : kToCaption;
}

std::string CComposeBase::OnGroupEdited(const std::string& text) {
    groupText = text;
    if (!ready) return groupCheckPending ? kCheckCaption : kGroupCaption;
    modified = true;
    groupsResolved = false;
    groupCheckPending = !text.empty();
    return groupCheckPending ? kCheckCaption : kGroupCaption;
}

bool CComposeBase::ResolveTo(CContactStores& stores, IRecipientChooser& chooser) {
    if (toResolved) return true;
    // Blanks, tabs and plus signs alone count as no recipient: " + " resolves to zero contacts
    // without asking the chooser.
    if (toText.find_first_not_of(" \t+") == std::string::npos) {
        toContactIds.clear();
        toCount = 0;
        toResolved = true;
        toCheckPending = false;
        return true;
    }
    // The result is kept even when some names stay open: the text is replaced and the ids found so
    // far are stored, while the flag stays false so that the next call tries again.
    const ResolvedLine line = ResolveToLine(stores, toText, chooser);
    toText = line.text;
    toContactIds = line.ids;
    toCount = line.resolvedCount;
    toResolved = line.allResolved;
    toCheckPending = !line.allResolved;
    return line.allResolved;
}

bool CComposeBase::ResolveGroups(CContactStores& stores, IRecipientChooser& chooser, bool checkEmpty) {
    if (groupsResolved) return true;
    // A plus sign is not skipped here as it is in the To line, so "+" alone goes on to
    // ResolveGroupLine.
    if (groupText.find_first_not_of(" \t") == std::string::npos) {
        groupIds.clear();
        subGroupRefs.clear();
        folderRefs.clear();
        groupMemberTotal = 0;
        groupsResolved = true;
        groupCheckPending = false;
        return true;
    }
    const ResolvedLine line = ResolveGroupLine(stores, groupText, chooser, checkEmpty);
    groupText = line.text;
    groupIds = line.ids;
    subGroupRefs = line.subGroups;
    folderRefs = line.folders;
    groupMemberTotal = line.memberTotal;
    groupsResolved = line.allResolved;
    // Cleared even when names stay open; `groupsResolved` alone then makes the next call resolve
    // again.
    groupCheckPending = false;
    return line.allResolved;
}

void CComposeBase::SetToContacts(CContactStores& stores, const std::vector<std::uint32_t>& ids) {
    std::string text;
    toContactIds.clear();
    for (const std::uint32_t id : ids) {
        CContactEntry contact;
        // An id without a contact is dropped from both text and list: from 4, 9 and 12 with 9
        // gone, two names and a count of 2 remain.
        if (!stores.Contacts().FindContactByID(id, contact, false)) continue;
        text += contact.GetDisplayText() + "; ";
        toContactIds.push_back(id);
    }
    toText = text;
    toCount = static_cast<int>(toContactIds.size());
    toResolved = true;
    toCheckPending = false;
}

// Replaces the whole group line, joining groups, subgroups and folders in that order, and adds up
// their members as it goes.
void CComposeBase::SetGroups(CContactStores& stores, const std::vector<std::uint32_t>& ids,
                             const std::vector<CXDBSubGroupReference>& subGroups,
                             const std::vector<COutlookFolderReference>& folders) {
    std::string text;
    groupIds.clear();
    groupMemberTotal = 0;
    for (const std::uint32_t id : ids) {
        CGroupEntry group;
        if (!stores.Groups().GetGroups().Lookup(id, group)) continue;
        text += group.GetName() + "; ";
        groupIds.push_back(id);
        // A negative count adds nothing instead of lowering the total: 5, -1 and 3 give 8.
        groupMemberTotal += std::max(0, static_cast<int>(stores.Groups().GetGroupMemberCount(id)));
    }
    ILinkedContactSources& linked = stores.Contacts().GetLinkedSources();
    subGroupRefs.clear();
    for (const CXDBSubGroupReference& ref : subGroups) {
        text += ref.groupName + "; ";
        subGroupRefs.push_back(ref);
        groupMemberTotal += std::max(0, ref.contactCount);
    }
    folderRefs.clear();
    for (const COutlookFolderReference& ref : folders) {
        IQVRXContactCollection* contacts = FindLinkedFolderContacts(linked, ref.entryId);
        text += ref.folderName + "; ";
        folderRefs.push_back(ref);
        // A folder whose contacts are not found keeps its place in the line and in the references,
        // but adds no members.
        if (contacts) groupMemberTotal += contacts->GetContactCount();
    }
    groupText = text;
    groupsResolved = true;
    groupCheckPending = false;
}

ComposeRecipients CComposeBase::Recipients() const {
    ComposeRecipients recipients;
    recipients.toContactIds = toContactIds;
    recipients.groupIds = groupIds;
    recipients.subGroupRefs = subGroupRefs;
    recipients.folderRefs = folderRefs;
    // The total is never below the number of contact ids: with a RecipientTotal of 2 and 3 ids it
    // is 3.
    recipients.expectedContacts = std::max(RecipientTotal(), static_cast<int>(toContactIds.size()));
    return recipients;
}

std::string CComposeBase::ScheduleText() const {
    return row.scheduledFlag != 0 ? FormatScheduleText(row.scheduledTime) : std::string();
}

void CComposeBase::SetSchedule(bool scheduled, std::int64_t time) {
    row.scheduledFlag = scheduled ? 1 : 0;
    // Unscheduling also drops the time, so no old value stays in the row.
    row.scheduledTime = scheduled ? time : 0;
    if (ready) modified = true;
}

void CComposeBase::OpenLines(const ComposeRequest& request, CContactStores* stores,
                             const std::string& dataFolder) {
    const bool fromRequest = mode == kComposeNew || mode == kComposeReply;
    toText = fromRequest ? request.toText : row.recipientsText;
    groupText = fromRequest ? std::string() : row.groupsText;
    if (!row.fileBaseName.empty() && (mode == kComposeEditOutbox || mode == kComposeEditDraft) &&
        stores != nullptr) {
        const LoadedRecipients loaded = LoadRecipients(*stores, dataFolder, row.fileBaseName);
        // The stored recipients replace both lines together, even if one of them is empty. When
        // both are empty, the row's own texts stay.
        if (!loaded.to.text.empty() || !loaded.groups.text.empty()) {
            toText = loaded.to.text;
            groupText = loaded.groups.text;
            toContactIds = loaded.to.ids;
            toCount = loaded.to.resolvedCount;
            toResolved = loaded.to.allResolved;
            groupIds = loaded.groups.ids;
            subGroupRefs = loaded.groups.subGroups;
            folderRefs = loaded.groups.folders;
            groupMemberTotal = loaded.groups.memberTotal;
            groupsResolved = loaded.groups.allResolved;
        }
    }
    // The request's subgroups and folders come already chosen, so the group line is built from
    // them and counts as resolved.
    if (fromRequest && stores != nullptr && (!request.subGroups.empty() || !request.folders.empty()))
        SetGroups(*stores, {}, request.subGroups, request.folders);
    // Worked out last, because the steps above may have resolved a line; text that is still
    // unresolved is marked for checking.
    toCheckPending = !toText.empty() && !toResolved;
    groupCheckPending = !groupText.empty() && !groupsResolved;
}

}  // namespace missivant
