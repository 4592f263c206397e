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

void Warn(const std::string& text) {
    Progress().Close();
    ComposeWarn(text);
}

}  // namespace

void CProgressSteps::Advance() {
    if (total_ <= 0) return;
    ++step_;
    // The display repaints and pumps events only when its percentage moves.
    const long long percentage = static_cast<long long>(step_) * 100 / total_;
    if (percentage == shown_) return;
    shown_ = percentage;
    Progress().Update(step_);
}

void CUniqueRecipients::Reserve(std::size_t count) {
    if (!visitor_) entries_.reserve(count);
    taken_.Reserve(count);
}

bool CUniqueRecipients::Add(std::uint32_t contactId, const std::string& number) {
    if (!taken_.Insert(contactId)) return false;
    if (!visitor_) entries_.emplace_back(contactId, number);
    return true;
}

bool CUniqueRecipients::Add(std::uint32_t contactId, CContactEntry& entry) {
    if (!visitor_) return Add(contactId, entry.GetFormattedNumber());
    if (!taken_.Insert(contactId)) return false;
    visitor_(contactId, entry);
    return true;
}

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
    const auto find = [&](std::uint32_t id) {
        return numbersOnly ? contacts.FindContactNumber(id, entry)
                           : contacts.FindContactByID(id, entry, false);
    };
    const auto add = [&](std::uint32_t id) {
        if (!numbersOnly) {
            unique.Add(id, entry);
            return;
        }
        if (entry.GetCountryCode().empty()) entry.SetCountryCode(settingsCode);
        unique.Add(id, entry.GetFormattedNumber());
    };
    CProgressSteps steps(recipients.expectedContacts);
    for (const std::uint32_t id : recipients.toContactIds) {
        steps.Advance();
        if (!find(id)) {
            Warn(FormatText(
                "An error occurred trying to access the following contact ID %d. Unable to send this "
                "message.",
                static_cast<int>(id)));
            return false;
        }
        add(id);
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
        unique.Reserve(unique.Count() +
                       static_cast<std::size_t>(std::max(members.GetRecordCount(CGroupMember::kRecordSize), 0)));
        CGroupMember member;
        for (bool ok = members.ReadFirstMember(member); ok; ok = members.ReadNextMember(member)) {
            steps.Advance();
            const std::uint32_t contactId = member.GetContactID();
            if (!find(contactId)) {
                members.Close();
                Warn(FormatText(
                    "An error occurred trying to access the following contact ID %d. Unable to send this "
                    "message.",
                    static_cast<int>(contactId)));
                return false;
            }
            add(contactId);
            ++memberTotal;
        }
        members.Close();
    }
    return true;
}

}  // namespace missivant
