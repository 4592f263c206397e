/*
 * Searches contacts by one criterion and writes a result row for each match to the sink.
 * SearchContacts passes over the contact store first, then the linked folders, then the other
 * linked sources, as far as the scope asks for them and the stores are given. CContactText reduces
 * a contact to the text of the criterion, from an entry or straight from a raw record, and one
 * matcher judges that text. Two criteria need data gathered beforehand: failed deliveries are
 * counted per contact from the sent messages' recipient files, and group member ids are collected
 * into a set.
 */
#include "contacts/ContactSearch.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "contacts/LinkedSources.h"
#include "contacts/SearchMatching.h"
#include "gateway/SentboxManager.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/GroupEntryFile.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxRecord.h"

namespace missivant {

namespace {

using namespace search;

constexpr int kProgressThreshold = 500;

// Field places in a contact record (the layout table of storage/ContactEntry.h).
struct FieldPlace {
    std::size_t offset;
    std::size_t width;
};
constexpr FieldPlace kFirstNamePlace{19, 21};
constexpr FieldPlace kSurnamePlace{40, 21};
constexpr FieldPlace kDisplayNamePlace{61, 51};
constexpr FieldPlace kMobilePlace{112, 21};
// The fifth field (i = 4) starts at 168 + 84 = 252 and ends before 273, so a record image has to
// hold at least 273 bytes.
constexpr FieldPlace kCustomPlace{168, 21};  // field i at 168 + 21 * i

// The text of a record field as CContactEntry reads it, without a copy when the
// field is UTF-8 (an old field is read as Windows-1252 into `scratch`).
std::string_view FieldView(const std::uint8_t* image, FieldPlace place, std::string& scratch) {
    // The search for the terminator stops at the field's width, so a field filled to its last byte
    // yields the whole width. The view points into the image or into scratch and lasts until that
    // one changes. A lone byte E9 is not valid UTF-8 and becomes the two bytes C3 A9 in scratch.
    const char* p = reinterpret_cast<const char*>(image + place.offset);
    const void* nul = std::memchr(p, 0, place.width);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : place.width;
    const std::string_view bytes(p, n);
    if (IsValidUtf8(bytes)) return bytes;
    scratch = Utf8FromWindows1252(bytes);
    return scratch;
}

// Reduces a contact to the text of a criterion.
class CContactText {
public:
    explicit CContactText(int criterion) : criterion_(criterion) {}

    std::string_view Of(const CContactEntry& c) {
        switch (criterion_) {
            case kCritDisplayName:
                return c.DisplayName();
            case kCritFirstName:
                return c.GetFirstName();
            case kCritSurname:
                return c.GetSurname();
            case kCritMobileNo:
                return c.GetMobileNumber();
            case kCritAnyField:
                // The fields are joined with no separator: display name Ann Lee, first name Ann
                // and surname Lee give Ann LeeAnnLee, so a match can span two fields. The record
                // overload has to keep the same order, or one contact would match differently
                // depending on its form. The next call overwrites joined_, so the view has to be
                // used before that.
                joined_.clear();
                joined_.append(c.DisplayName()).append(c.GetFirstName()).append(c.GetSurname());
                joined_.append(c.GetMobileNumber());
                for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i)
                    joined_.append(c.GetCustomField(i));
                return joined_;
            default:
                // Relies on the five custom criteria having consecutive values: kCritCustom1 gives
                // field 0 and kCritCustom5 field 4.
                if (criterion_ >= kCritCustom1 && criterion_ <= kCritCustom5)
                    return c.GetCustomField(criterion_ - kCritCustom1);
                return {};
        }
    }

    std::string_view Of(const std::uint8_t* image) {
        switch (criterion_) {
            case kCritDisplayName:
                return FieldView(image, kDisplayNamePlace, scratch_);
            case kCritFirstName:
                return FieldView(image, kFirstNamePlace, scratch_);
            case kCritSurname:
                return FieldView(image, kSurnamePlace, scratch_);
            case kCritMobileNo:
                return FieldView(image, kMobilePlace, scratch_);
            case kCritAnyField: {
                joined_.clear();
                // scratch_ can serve all the fields in turn, because append copies the view before
                // the next FieldView call overwrites it.
                for (const FieldPlace place :
                     {kDisplayNamePlace, kFirstNamePlace, kSurnamePlace, kMobilePlace})
                    joined_.append(FieldView(image, place, scratch_));
                for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i)
                    joined_.append(
                        FieldView(image,
                                  {kCustomPlace.offset + kCustomPlace.width * static_cast<std::size_t>(i),
                                   kCustomPlace.width},
                                  scratch_));
                return joined_;
            }
            default:
                if (criterion_ >= kCritCustom1 && criterion_ <= kCritCustom5)
                    return FieldView(
                        image,
                        {kCustomPlace.offset +
                             kCustomPlace.width * static_cast<std::size_t>(criterion_ - kCritCustom1),
                         kCustomPlace.width},
                        scratch_);
                return {};
        }
    }

private:
    int criterion_;
    std::string joined_;
    std::string scratch_;
};

// The ids of every member of every live group, each member file read once
// (read-only, shared, never created).
std::unordered_set<std::uint32_t> CollectGroupMembers(CGroupsManager& groups) {
    std::unordered_set<std::uint32_t> members;
    for (const CGroupEntry& group : groups.GetGroups().GetAll()) {
        CGroupEntryFile file;
        // A group whose member file cannot be opened adds nothing, so its members count as
        // ungrouped unless another group lists them.
        if (!file.OpenExisting(groups.GetDataFolder(), groups.GetGroupFileName(group.GetGroupID(), false),
                               true))
            continue;
        CGroupMember member;
        for (bool ok = file.ReadFirstMember(member); ok; ok = file.ReadNextMember(member))
            members.insert(member.GetContactID());
        file.Close();
    }
    return members;
}

// Turns a count into text so that the text matcher can judge it; the view is valid until buffer is
// written again.
std::string_view TextOfNumber(int n, std::string& buffer) {
    buffer = std::to_string(n);
    return buffer;
}

}  // namespace

bool IsFailedDeliveryStatus(int status) {
    // 50 to 54 and 56 count as failed but 55 does not; a status not listed falls to the default.
    switch (status) {
        case 22:
        case 31:
        case 32:
        case 33:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 56:
            return true;
        default:
            return false;
    }
}

// Copies the message ids while the sent file is locked, then reads the recipient files after the
// lock is released at the end of the inner block. An unopened sent file gives false; an empty
// dataFolder gives true with no counts.
bool BuildFailCounts(CSentboxManager& sent, const std::string& dataFolder, FailCounts& counts) {
    counts.clear();
    std::vector<std::uint32_t> ids;
    {
        auto lock = sent.LockFile();
        CSentboxFile& file = sent.GetFile();
        if (!file.IsOpen()) return false;
        file.ForEachRecord([&ids](const std::uint8_t* image, std::int32_t) {
            ids.push_back(GetU32(image + SentboxRecord::kMessageIdAt));
            return true;
        });
    }
    if (dataFolder.empty()) return true;
    const std::string folder = GetMessagesFolder(dataFolder);
    CRecipientRecord record;
    for (const std::uint32_t id : ids) {
        CRecipientFile file;
        if (!file.OpenExisting(folder, MakeRecipientFileName(MakeMessageBaseName(id)), true)) continue;
        // A contact that failed in three messages ends with 3, as operator[] starts a new key at 0
        // and each failed recipient record adds one.
        for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record))
            if (IsFailedDeliveryStatus(record.status)) ++counts[static_cast<std::uint32_t>(record.key)];
        file.Close();
    }
    return true;
}

// The contact is not const because GetFormattedNumber may store its result in it. External rows
// show that formatted number and no image, the others the mobile number and the contact image.
CSearchResultRow MakeContactRow(CContactEntry& contact, const std::string& source, bool external) {
    CSearchResultRow row;
    row.image = external ? resultimage::kNone : resultimage::kContact;
    row.itemData = contact.GetContactID();
    row.cells.reserve(resultcol::kContactColumns);
    row.cells.emplace_back();
    row.cells.push_back(source);
    row.cells.push_back(contact.GetFirstName());
    row.cells.push_back(contact.GetSurname());
    row.cells.push_back(contact.DisplayName());
    row.cells.push_back(external ? contact.GetFormattedNumber() : contact.GetMobileNumber());
    for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i) row.cells.push_back(contact.GetCustomField(i));
    return row;
}

bool SearchContacts(const CSearchFilterParameters& filter, const ContactSearchStores& stores,
                    ISearchResultSink& sink) {
    CSearchResultWriter writer(sink, kModeContacts, filter.keepResults);
    const int criterion = filter.criterion;
    const CSearchMatcher matcher(filter.valueKind, filter.op, filter.value, filter.caseSensitive);

    // The fail counts: an empty map when nothing failed, so every count is 0.
    FailCounts failCounts;
    const bool byFailCount = criterion == kCritFailCount;
    if (byFailCount && stores.sent) BuildFailCounts(*stores.sent, stores.dataFolder, failCounts);
    std::string numberText;
    // Uses find instead of operator[], so asking for a contact without failures adds no entry. The
    // texts share numberText, and each has to be matched before the next is made.
    const auto failText = [&](std::uint32_t id) {
        const auto it = failCounts.find(id);
        return TextOfNumber(it == failCounts.end() ? 0 : it->second, numberText);
    };

    CContactText text(criterion);
    const bool all = filter.scope == kScopeAllBooks;

    // Internal pass.
    if (stores.contacts && (all || HasScope(filter.scope, kScopeInternal))) {
        CContacts& map = stores.contacts->GetContacts();
        const int total = map.GetContactCount();
        const bool progress = total > kProgressThreshold;
        if (progress) Progress().Show("Searching...", total);
        std::unordered_set<std::uint32_t> members;
        // Collected once before the walk, so that the test for each contact is a set lookup and
        // opens no file.
        if (criterion == kCritNoGroup && stores.groups) members = CollectGroupMembers(*stores.groups);
        int examined = 0;
        std::vector<std::uint32_t> found;
        map.ForEachContactView([&](const CContactEntry* entry, const std::uint8_t* image) {
            ++examined;
            if (progress && examined % 10 == 1) Progress().Update(examined);
            const std::uint32_t id = entry ? entry->GetContactID() : GetU32(image);
            bool match = false;
            // Ids 0 and 1 match here whatever the member files say; other ids match when no group
            // lists them.
            if (criterion == kCritNoGroup)
                match = id < 2 || members.count(id) == 0;
            else if (byFailCount)
                match = matcher.Match(failText(id));
            else
                match = matcher.Match(entry ? text.Of(*entry) : text.Of(image));
            if (match) found.push_back(id);
            return true;
        });
        CContactEntry contact;
        // The walk may hand over only a raw record, so matches are kept as ids and looked up here
        // to get the whole contact a row needs. An id the map does not find gives no row.
        for (const std::uint32_t id : found)
            if (map.Lookup(id, contact)) writer.Add(MakeContactRow(contact, "Internal", false));
        Progress().Close();
    }

    // A linked collection: criterion 14 never matches there.
    const auto searchCollection = [&](IQVRXContactCollection* contacts, const std::string& source,
                                      bool external) {
        if (!contacts || criterion == kCritNoGroup) return;
        CContactEntry contact;
        for (bool ok = contacts->GetFirstContact(contact); ok; ok = contacts->GetNextContact(contact)) {
            const bool match = byFailCount ? matcher.Match(failText(contact.GetContactID()))
                                           : matcher.Match(text.Of(contact));
            if (match) writer.Add(MakeContactRow(contact, source, external));
        }
    };
    if (stores.sources && (all || HasScope(filter.scope, kScopeOutlook))) {
        // Only folders already loaded are searched; this pass does not load the others.
        for (int f = 0; f < stores.sources->GetFolderCount(); ++f)
            if (stores.sources->IsFolderLoaded(f))
                searchCollection(stores.sources->GetFolderContacts(f), resultcol::kFolderSourceKey, false);
    }
    if (stores.sources && (all || HasScope(filter.scope, kScopeExternal))) {
        for (int s = 0; s < stores.sources->GetSourceCount(); ++s) {
            if (stores.sources->IsSplit(s)) continue;
            IQVRXContactCollection* contacts = stores.sources->GetSourceContacts(s);
            if (contacts && contacts->GetContactCount() > 0)
                searchCollection(contacts, stores.sources->GetSourceName(s), true);
        }
    }
    return true;
}

}  // namespace missivant
