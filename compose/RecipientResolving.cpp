#include "compose/RecipientResolving.h"

#include <algorithm>
#include <cstdio>

#include "compose/ComposeBoxes.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/MessageRecipientFile.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

void AppendSeparator(std::string& out) {
    if (!out.empty() && out.back() != ';') out += "; ";
}

// The candidate for a typed number: the contact of that id, made when missing.
// Digits that are no mobile number ("12") give none.
std::optional<RecipientCandidate> ContactForNumber(CContactStores& stores, const std::string& digits) {
    CContactsManager& contacts = stores.Contacts();
    CContactEntry entry;
    entry.SetMobileNumber(digits);
    entry.SetDisplayName(digits);
    entry.SetInternational(digits[0] != '0');
    if (!entry.HasValidMobileNumber()) return std::nullopt;
    const std::uint32_t id = entry.UpdateContactID();
    if (!contacts.HasContact(id)) {
        if (!contacts.AddContact(entry, true)) return std::nullopt;
        return RecipientCandidate{id, digits, -1};
    }
    CContactEntry stored;
    if (!contacts.FindContactByID(id, stored, false) || stored.GetContactID() != id) return std::nullopt;
    if (stored.GetMobileNumber() != digits) {
        const std::string question = FormatText(
            "The number %s matches the contact %s, whose stored number is %s.\n\nWould you like to replace "
            "the stored number with %s?",
            digits.c_str(), stored.GetDisplayText().c_str(), stored.GetMobileNumber().c_str(),
            digits.c_str());
        if (MessageBoxes().AskYesNo(question, false, ProductTitle()) == BoxAnswer::Yes) {
            const bool nameIsNumber = IsAllDigits(stored.DisplayName());
            stored.SetMobileNumber(digits);
            if (nameIsNumber) stored.SetDisplayName(digits);
            stored.SetInternational(digits[0] != '0');
            stored.SetFormattedNumber({});
            if (!contacts.UpdateContact(stored, true))
                MessageBoxes().Show("Error. Contact could not be updated.", BoxIcon::Warning, ProductTitle());
            contacts.RefreshContactViews(stored);
        }
    }
    const std::string formatted = stored.GetFormattedNumber();
    return RecipientCandidate{id, stored.GetDisplayName() == formatted ? formatted : stored.GetDisplayText(),
                              -1};
}

}  // namespace

int ParseRecipients(std::string_view text, std::vector<std::string>& names) {
    std::string line = TrimBlanks(text);
    if (line.empty()) return 0;
    for (char& c : line)
        if (c == ',') c = ';';
    if (line.back() != ';') line += ';';
    if (line.front() == ';') return 0;
    int count = 0;
    std::size_t start = 0;
    for (std::size_t at = line.find(';'); at != std::string::npos; at = line.find(';', start)) {
        names.push_back(TrimBlanks(std::string_view(line).substr(start, at - start)));
        ++count;
        start = at + 1;
    }
    return count;
}

int MatchByName(const std::vector<std::pair<std::uint32_t, std::string>>& items, std::string_view name,
                bool wordRule, std::vector<RecipientCandidate>& candidates, int sourceIndex) {
    const std::string wanted = LowerCaseUtf8(name);
    for (const auto& [id, text] : items) {
        const std::string have = LowerCaseUtf8(text);
        if (have == wanted) {
            candidates.push_back({id, text, sourceIndex});
            break;
        }
        if (have.starts_with(wanted)) {
            candidates.push_back({id, text, sourceIndex});
            if (wordRule && have.size() > wanted.size() && have[wanted.size()] == ' ') break;
        }
    }
    return static_cast<int>(candidates.size());
}

int MatchContactsByName(IQVRXContactCollection& contacts, std::string_view name,
                        std::vector<RecipientCandidate>& candidates, int sourceIndex) {
    std::string typed(name);
    if (typed.size() >= 2 && typed.front() == '(' && typed.back() == ')') {
        std::erase(typed, '(');
        std::erase(typed, ')');
    }
    std::vector<std::pair<std::uint32_t, std::string>> items;
    CContactEntry entry;
    for (bool ok = contacts.GetFirstContact(entry); ok; ok = contacts.GetNextContact(entry))
        items.emplace_back(entry.GetContactID(), entry.GetDisplayText());
    return MatchByName(items, typed, true, candidates, sourceIndex);
}

int MatchGroupsByName(CGroupsManager& groups, std::string_view name,
                      std::vector<RecipientCandidate>& candidates, int sourceIndex) {
    std::vector<std::pair<std::uint32_t, std::string>> items;
    for (const CGroupEntry& group : groups.GetGroups().GetAll())
        items.emplace_back(group.GetGroupID(), group.GetName());
    return MatchByName(items, name, true, candidates, sourceIndex);
}

namespace {

// Matches the names of `items` (by their position) without the word rule and appends
// the matching items themselves.
template <class Item, class NameOf>
int MatchItemsByName(const std::vector<Item>& items, std::string_view name, std::vector<Item>& candidates,
                     NameOf nameOf) {
    std::vector<std::pair<std::uint32_t, std::string>> named;
    named.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        named.emplace_back(static_cast<std::uint32_t>(i), nameOf(items[i]));
    std::vector<RecipientCandidate> matched;
    MatchByName(named, name, false, matched, -1);
    for (const RecipientCandidate& m : matched) candidates.push_back(items[m.id]);
    return static_cast<int>(candidates.size());
}

std::vector<COutlookFolderReference> LinkedFolders(ILinkedContactSources& sources) {
    std::vector<COutlookFolderReference> folders;
    COutlookFolderReference ref;
    for (int f = 0, n = sources.GetFolderCount(); f < n; ++f)
        if (sources.GetFolderInfo(f, ref)) folders.push_back(ref);
    return folders;
}

int FolderContactCount(ILinkedContactSources& sources, const std::string& entryId) {
    IQVRXContactCollection* contacts = FindLinkedFolderContacts(sources, entryId);
    return contacts ? contacts->GetContactCount() : 0;
}

}  // namespace

int MatchExternalSubGroupsByName(const std::vector<CXDBSubGroupReference>& references, std::string_view name,
                                 std::vector<CXDBSubGroupReference>& candidates) {
    return MatchItemsByName(references, name, candidates,
                            [](const CXDBSubGroupReference& r) { return r.groupName; });
}

int MatchOutlookFoldersByName(const std::vector<COutlookFolderReference>& folders, std::string_view name,
                              std::vector<COutlookFolderReference>& candidates) {
    return MatchItemsByName(folders, name, candidates,
                            [](const COutlookFolderReference& f) { return f.folderName; });
}

ResolvedLine ResolveToLine(CContactStores& stores, std::string_view line, IRecipientChooser& chooser) {
    ResolvedLine result;
    std::string text(line);
    std::erase(text, '+');
    text = TrimBlanks(text);
    if (text.empty()) {
        result.allResolved = true;
        return result;
    }
    std::vector<std::string> names;
    ParseRecipients(text, names);
    bool all = true;
    ILinkedContactSources& linked = stores.Contacts().GetLinkedSources();
    for (const std::string& name : names) {
        std::vector<RecipientCandidate> candidates;
        MatchContactsByName(stores.Contacts().GetContacts(), name, candidates, -1);
        for (int f = 0, n = linked.GetFolderCount(); f < n; ++f)
            if (IQVRXContactCollection* contacts = linked.GetFolderContacts(f))
                MatchContactsByName(*contacts, name, candidates, -1);
        for (int s = 0, n = linked.GetSourceCount(); s < n; ++s)
            if (IQVRXContactCollection* contacts = linked.IsSplit(s) ? nullptr : linked.GetSourceContacts(s))
                MatchContactsByName(*contacts, name, candidates, s);
        if (candidates.empty() && !name.empty() && IsAllDigits(name))
            if (auto made = ContactForNumber(stores, name)) candidates.push_back(*made);
        AppendSeparator(result.text);
        bool sameText = !candidates.empty();
        for (const auto& c : candidates) sameText = sameText && c.text == candidates[0].text;
        std::optional<RecipientCandidate> chosen;
        if (sameText)
            chosen = candidates[0];
        else
            chosen = chooser.Choose(name, candidates, false);
        if (chosen) {
            result.text += chosen->text;
            result.ids.push_back(chosen->id);
            ++result.resolvedCount;
        } else {
            result.text += name;
            all = false;
        }
    }
    result.text += "; ";
    result.allResolved = all;
    return result;
}

ResolvedLine ResolveGroupLine(CContactStores& stores, std::string_view line, IRecipientChooser& chooser,
                              bool checkEmpty) {
    ResolvedLine result;
    const std::string text = TrimBlanks(line);
    if (text.empty()) {
        result.allResolved = true;
        return result;
    }
    std::vector<std::string> names;
    ParseRecipients(text, names);
    bool all = true;
    CGroupsManager& groups = stores.Groups();
    ILinkedContactSources& linked = stores.Contacts().GetLinkedSources();
    const std::vector<CXDBSubGroupReference> references = linked.GetSubGroupReferences();
    const std::vector<COutlookFolderReference> folders = LinkedFolders(linked);
    for (const std::string& name : names) {
        std::vector<RecipientCandidate> candidates;
        std::vector<CXDBSubGroupReference> subGroups;
        std::vector<COutlookFolderReference> folderCandidates;
        MatchGroupsByName(groups, name, candidates, -1);
        MatchExternalSubGroupsByName(references, name, subGroups);
        MatchOutlookFoldersByName(folders, name, folderCandidates);
        AppendSeparator(result.text);
        GroupChoice chosen;
        std::optional<COutlookFolderReference> folder;
        if (candidates.size() + subGroups.size() + folderCandidates.size() == 1) {
            if (!candidates.empty()) chosen.group = candidates[0];
            if (!subGroups.empty()) chosen.subGroup = subGroups[0];
            if (!folderCandidates.empty()) folder = folderCandidates[0];
        } else {
            chosen = chooser.ChooseGroup(name, candidates, subGroups);
        }
        std::string resolved;
        int size = 0;
        if (chosen.group) {
            resolved = chosen.group->text;
            result.ids.push_back(chosen.group->id);
            size = groups.GetGroupMemberCount(chosen.group->id);
        } else if (chosen.subGroup) {
            resolved = chosen.subGroup->groupName;
            size = chosen.subGroup->contactCount;
            result.subGroups.push_back(*chosen.subGroup);
        } else if (folder) {
            resolved = folder->folderName;
            size = FolderContactCount(linked, folder->entryId);
            result.folders.push_back(*folder);
        } else {
            result.text += name;
            all = false;
            continue;
        }
        result.text += resolved;
        ++result.resolvedCount;
        if (size < 1 && checkEmpty)
            MessageBoxes().Show(
                FormatText("This Group [%s] contains no Contacts. Please exclude this group, then try "
                           "again.",
                           resolved.c_str()),
                BoxIcon::Information, ProductTitle());
        result.memberTotal += std::max(size, 0);
    }
    result.text += "; ";
    result.allResolved = all;
    return result;
}

LoadedRecipients LoadRecipients(CContactStores& stores, const std::string& dataFolder,
                                const std::string& baseName) {
    LoadedRecipients loaded;
    ILinkedContactSources& linked = stores.Contacts().GetLinkedSources();
    CMessageRecipientFile file;
    if (file.OpenExisting(GetMessagesFolder(dataFolder), MakeMessageRecipientFileName(baseName), true)) {
        CMessageRecipientRecord record;
        for (bool ok = file.ReadFirstRecord(record); ok; ok = file.ReadNextRecord(record)) {
            switch (record.kind) {
                case CMessageRecipientRecord::kContact: {
                    CContactEntry entry;
                    const auto id = static_cast<std::uint32_t>(record.contactId);
                    if (!stores.Contacts().FindContactByID(id, entry, false)) break;
                    loaded.to.text += entry.GetDisplayText() + "; ";
                    loaded.to.ids.push_back(id);
                    ++loaded.to.resolvedCount;
                    break;
                }
                case CMessageRecipientRecord::kGroup: {
                    CGroupEntry group;
                    const auto id = static_cast<std::uint32_t>(record.groupId);
                    if (!stores.Groups().GetGroups().Lookup(id, group)) break;
                    loaded.groups.text += group.GetName() + "; ";
                    loaded.groups.ids.push_back(id);
                    ++loaded.groups.resolvedCount;
                    loaded.groups.memberTotal += stores.Groups().GetGroupMemberCount(id);
                    break;
                }
                case CMessageRecipientRecord::kExternalSubGroup: {
                    CXDBSubGroupReference ref;
                    if (!linked.FindSubGroupReference(record.text, ref)) break;
                    loaded.groups.text += ref.groupName + "; ";
                    loaded.groups.memberTotal += ref.contactCount;
                    loaded.groups.subGroups.push_back(std::move(ref));
                    break;
                }
                case CMessageRecipientRecord::kOutlookFolder: {
                    COutlookFolderReference ref;
                    if (!linked.GetFolderReference(record.text, ref)) break;
                    loaded.groups.text += ref.folderName + "; ";
                    loaded.groups.memberTotal += FolderContactCount(linked, ref.entryId);
                    loaded.groups.folders.push_back(std::move(ref));
                    break;
                }
                default:
                    MessageBoxes().Show(
                        "Undefined Message Recipient Type. Re create this message, then try again. "
                        "Contact Support if errors persist.",
                        BoxIcon::Warning, ProductTitle());
                    break;
            }
        }
        file.Close();
    }
    loaded.to.allResolved = loaded.to.resolvedCount > 0;
    loaded.groups.allResolved = loaded.groups.memberTotal > 0;
    return loaded;
}

}  // namespace missivant
