/*
 * Brings contacts from text files, workbooks, address books, contact folders and external sources
 * into the contact store. A run starts in RunImport: ReadSource picks a reader, which fills
 * parsed_, the numbers are checked on copies, the user confirms the counts, and ImportContacts
 * stores the contacts and hands their ids to WriteGroups. The readers and the import share info_
 * for the settings, parsed_ for the contacts and carried_ for the properties that the source
 * supplies. ReadSource has to set carried_ before ImportContacts runs, because updates of stored
 * contacts copy just those properties.
 */
#include "sources/ImportEngine.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "platform/UiServices.h"
#include "sources/ExternalSources.h"
#include "sources/TextRecords.h"
#include "sources/VCardReader.h"
#include "storage/ContactCapacity.h"
#include "storage/FileUtils.h"
#include "storage/IdSet.h"
#include "storage/PhoneNumbers.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// One shared host with the default behaviour of IImportHost. The constructor and SetHost fall back
// to it, so host_ is never null and the engine calls it without a test.
IImportHost& NullHost() {
    static IImportHost host;
    return host;
}

// Strips the six ASCII white space characters from both ends and leaves inner ones alone: " 082
// 123 " becomes "082 123". A text of nothing but white space gives an empty string, which is how
// the callers recognise a blank field.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e &&
           (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n' || s[b] == '\v' || s[b] == '\f'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n' ||
                     s[e - 1] == '\v' || s[e - 1] == '\f'))
        --e;
    return std::string(s.substr(b, e - b));
}

// The contacts of a list of ids, as the group store's bulk rewrite takes them.
class IdCollection final : public IQVRXContactCollection {
public:
    // Keeps a reference to the caller's list, not a copy, so the vector must outlive the
    // collection and must not change during a walk. WriteGroups meets this by building it as a
    // local over its own parameter.
    explicit IdCollection(const std::vector<std::uint32_t>& ids) : ids_(ids) {}
    // Rewinds before it reads, so one collection can be walked again for each group that
    // WriteGroups updates.
    bool GetFirstContact(CContactEntry& e) override {
        at_ = 0;
        return GetNextContact(e);
    }
    bool GetNextContact(CContactEntry& e) override {
        if (at_ >= ids_.size()) return false;
        // Only the id is written; whatever else the caller's entry held stays as it was. A user of
        // this collection may therefore rely on nothing but the contact id.
        e.SetContactID(ids_[at_++]);
        return true;
    }
    int GetContactCount() override { return static_cast<int>(ids_.size()); }
    bool RemoveContact(const CContactEntry&) override { return false; }

private:
    const std::vector<std::uint32_t>& ids_;
    std::size_t at_ = 0;
};

// The text properties that whole-contact sources supply. ReadSource copies the list into carried_
// for collections, contact folders and external sources, so a property left out here would keep
// its stored value when such a source updates a contact.
constexpr tagQVRX_CONTACT_PROPERTY kAllTexts[] = {
    CONTACT_PROPERTY_MOBILE_NO,  CONTACT_PROPERTY_COUNTRY_CODE, CONTACT_PROPERTY_TITLE,
    CONTACT_PROPERTY_FIRST_NAME, CONTACT_PROPERTY_SURNAME,      CONTACT_PROPERTY_DISPLAY_NAME,
    CONTACT_PROPERTY_CUSTOM_1,   CONTACT_PROPERTY_CUSTOM_2,     CONTACT_PROPERTY_CUSTOM_3,
    CONTACT_PROPERTY_CUSTOM_4,   CONTACT_PROPERTY_CUSTOM_5,
};

}  // namespace

bool IImportHost::SplitGroups(CGroupsManager& groups, int limit) {
    return groups.SplitGroups(limit);
}

CImportEngine::CImportEngine(CContactsManager& contacts, CGroupsManager& groups)
    : contacts_(contacts), groups_(groups), host_(&NullHost()) {}

CImportEngine::~CImportEngine() {
    CloseWorkbook();
}

// A null host restores the default one. The engine stores the bare pointer, so a host given here
// must stay alive for as long as the engine may call it.
void CImportEngine::SetHost(IImportHost* host) {
    host_ = host ? host : &NullHost();
}

// Can be called with no workbook open. After the reset, ReadWorkbook creates a new workbook object
// from info_.filePath instead of going on with the one it held.
void CImportEngine::CloseWorkbook() {
    if (workbook_) workbook_->Close();
    workbook_.reset();
}

// Returns false and leaves the contact alone for a property outside the range from mobile number
// to the fifth custom field. `cut` is only ever raised, never lowered, so a caller can pass one
// flag through all the fields of a row and learn whether any value was over its capacity.
bool CImportEngine::SetContactProperty(CContactEntry& contact, int property, const std::string& text,
                                       bool* cut) {
    if (property < CONTACT_PROPERTY_MOBILE_NO || property > CONTACT_PROPERTY_CUSTOM_5) return false;
    const auto p = static_cast<tagQVRX_CONTACT_PROPERTY>(property);
    if (cut && text.size() > ContactPropertyCapacity(p)) *cut = true;
    contact.SetProperty(p, text);
    return true;
}

// Both country fields are emptied on purpose: ApplyNumberOptions takes a non-empty country code as
// one read from the source. A code left here by default would stop the settings' dialling code
// from being filled in.
CContactEntry CImportEngine::NewParsedContact() {
    CContactEntry contact;
    contact.SetCountryCode({});
    contact.SetCountryShortCode({});
    return contact;
}

// Decides the carried properties before the reader runs. For text files and workbooks they are the
// mapped properties, each listed once even if two columns map to it; for the other sources they
// are fixed lists. The address book list has no country code, so an update from there follows the
// path for codes that are not carried.
bool CImportEngine::ReadSource(int& ready, int& blank) {
    carried_.clear();
    switch (info_.importType) {
        case IMPORT_TYPE_TEXT:
        case IMPORT_TYPE_WORKBOOK:
            for (const auto& [column, property] : info_.columnMap) {
                (void)column;
                if (property >= CONTACT_PROPERTY_MOBILE_NO && property <= CONTACT_PROPERTY_CUSTOM_5 &&
                    std::find(carried_.begin(), carried_.end(), property) == carried_.end())
                    carried_.push_back(property);
            }
            return info_.importType == IMPORT_TYPE_TEXT ? ReadTextFile(ready, blank)
                                                        : ReadWorkbook(ready, blank);
        case IMPORT_TYPE_ADDRESS_BOOK:
            carried_ = {CONTACT_PROPERTY_MOBILE_NO, CONTACT_PROPERTY_FIRST_NAME, CONTACT_PROPERTY_SURNAME,
                        CONTACT_PROPERTY_DISPLAY_NAME};
            return ReadAddressBook(ready, blank);
        case IMPORT_TYPE_COLLECTION:
            carried_.assign(std::begin(kAllTexts), std::end(kAllTexts));
            return ReadContactCollection(ready, blank);
        case IMPORT_TYPE_CONTACT_FOLDERS:
            carried_.assign(std::begin(kAllTexts), std::end(kAllTexts));
            return ReadOutlookContacts(ready, blank);
        case IMPORT_TYPE_EXTERNAL_SOURCE:
            carried_.assign(std::begin(kAllTexts), std::end(kAllTexts));
            return ReadExternalSubGroup(ready, blank);
        default:
            // Type 5 is a rule still to be opened.
            return false;
    }
}

// Returns true once the user has agreed and the import has run, even if some contacts or groups
// failed; the outcome is in result_ and the four counters. False means that reading failed or the
// answer was not Yes, and in both cases nothing has been stored.
bool CImportEngine::RunImport() {
    parsed_.clear();
    cut_ = 0;
    int ready = 0, blank = 0;
    if (!ReadSource(ready, blank)) {
        parsed_.clear();
        return false;
    }
    int formatted = 0;
    std::string example;
    const int invalid = CountInvalidNumbers(formatted, example);
    // Every reader raises `ready` once for each contact it puts into parsed_, and the invalid ones
    // are counted over the same list, so the difference is what can go in. With 100 read and 3
    // invalid the question says 97. Rows with a blank number were never in parsed_ and need no
    // subtraction.
    std::string question = "Complete the Import?\n\n" + std::to_string(ready - invalid) +
                           " Contacts are ready to be imported.\n";
    if (invalid > 0)
        question += std::to_string(invalid) + " will fail because the mobile number is not valid.\n";
    if (formatted > 0)
        question += std::to_string(formatted) +
                    (formatted == 1 ? " mobile number will be" : " mobile numbers will be") +
                    " formatted with the country's dialling code, for example " + example + ".\n";
    if (blank > 0)
        question += std::to_string(blank) + " will be skipped because the mobile number field is blank.\n";
    if (cut_ > 0)
        question += std::to_string(cut_) +
                    " have values longer than their contact fields; these values will be shortened.\n";
    question += "\nClick \u2018Yes\u2019 if you want to complete the import.";
    if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return false;

    int inserted = 0, updated = 0, skipped = 0, failed = 0;
    result_ = ImportContacts(&inserted, &updated, &skipped, &failed);
    inserted_ = inserted;
    updated_ = updated;
    skipped_ = skipped;
    failed_ = failed;

    // The store is closed and loaded again so that its index is rebuilt from the file after the
    // bulk changes. The host is told afterwards, since it should not show entries from before the
    // reload.
    const bool closed = contacts_.Close();
    if (!closed || !contacts_.Load())
        MessageBoxes().Show(
            "Warning. Missivant was unable to re-index the contacts file. You should shutdown Missivant and "
            "then restart it again.",
            BoxIcon::Warning);
    host_->ContactsReloaded();
    // A rule is offered only when the groups were written without failure and the run did not
    // itself come from an opened rule, which would already hold these settings.
    if (result_ && !ruleOpened_) host_->OfferSaveAsRule();
    return true;
}

// Reads the file record by record and keeps the rows that have a mobile number. If the reader
// reports an error, even after many good rows, everything parsed so far is dropped, so a damaged
// file is never imported in part. A file without a usable row also gives false, which ends the run
// before the question.
bool CImportEngine::ReadTextFile(int& ready, int& blank) {
    const std::string& path = info_.filePath;
    std::int64_t size = 0;
    const bool sized = GetFileSizeBytes(path, size);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MessageBoxes().Show(
            "Missivant was unable to open the file (" + path +
                ") for importing.\n\nEnsure that the file exists and is not in-use by another "
                "application.",
            BoxIcon::Warning);
        return false;
    }
    if (const std::string fault = CheckTextFile(path, {}); !fault.empty()) {
        MessageBoxes().Show(fault, BoxIcon::Warning);
        return false;
    }
    // The bar counts kilobytes, so that files over 2 GB fit its range.
    ProgressGuard progress("Reading Text based Import File...",
                           sized ? static_cast<int>(size / 1024) + 1 : 0);
    if (!sized)
        MessageBoxes().Show(
            "Information Message\n\nMissivant was unable to determine the size of the file to be imported, "
            "and "
            "can thus not display the progress of the import. This is not serious, the Import will continue "
            "- "
            "please wait until it is complete.",
            BoxIcon::Information);

    // 0: found on the first line (column names included), as the mapping preview finds it.
    CTextRecordReader reader(in, info_.separator);
    bool first = true;
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
        if (first) {
            first = false;
            if (info_.firstRowHoldsNames) continue;
        }
        // Uses the same unit as the range of the bar: a file of 3 GB is 3,145,728 kilobytes, well
        // within an int, while its byte count is not. Without a known size there is no range to
        // move in, so the update is left out.
        if (sized) Progress().Update(static_cast<int>(reader.BytesRead() / 1024));
        CContactEntry contact = NewParsedContact();
        bool cut = false;
        for (std::size_t column = 0; column < fields.size(); ++column) {
            // The column map is keyed by columns counted from 0. Rows may differ in length: fields
            // beyond the mapped columns find no entry, and mapped columns missing from a short row
            // leave their property empty.
            auto it = info_.columnMap.find(static_cast<int>(column));
            if (it != info_.columnMap.end() && it->second != CONTACT_PROPERTY_NONE)
                SetContactProperty(contact, it->second, fields[column], &cut);
        }
        // Tested before the shortened values are counted, so a row that is skipped for its blank
        // number does not also add to the count of values that will be cut.
        if (Trim(contact.GetMobileNumber()).empty()) {
            ++blank;
            continue;
        }
        if (cut) ++cut_;
        parsed_.push_back(std::move(contact));
        ++ready;
    }
    if (!reader.Error().empty()) {
        MessageBoxes().Show(reader.ReadFailed()
                                ? "Missivant was unable to read the file (" + path + ") for importing."
                                : reader.Error(),
                            BoxIcon::Warning);
        parsed_.clear();
        return false;
    }
    return !parsed_.empty();
}

// Works with the workbook object in workbook_ if there is one, and opens the file only if it is
// not open yet. The workbook stays open on return; CloseWorkbook or the destructor ends it.
bool CImportEngine::ReadWorkbook(int& ready, int& blank) {
    ProgressGuard progress("Opening the Excel Workbook...", 0);
    if (!workbook_) {
        workbook_ = CreateWorkbookForFile(info_.filePath);
        if (!workbook_) {
            MessageBoxes().Show(
                "Unable to open the file " + info_.filePath +
                    ". Please ensure that the file exists and is not currently open in another "
                    "application, then try again.",
                BoxIcon::Warning);
            return false;
        }
    }
    if (!workbook_->IsOpen()) {
        std::string error;
        if (!workbook_->Open(info_.filePath, error)) {
            MessageBoxes().Show(
                "Unable to open the file " + info_.filePath +
                    ". Please ensure that the file exists and is not currently open in another "
                    "application, then try again." +
                    (error.empty() ? std::string() : "\n\n" + error),
                BoxIcon::Warning);
            return false;
        }
    }
    int index = info_.worksheetIndex;
    const int sheets = workbook_->GetWorksheetCount();
    // An index below 1 means that no sheet was chosen, which is accepted only if there is no
    // choice to make. With 3 sheets, index 0 and index 4 are both refused; with 1 sheet, index 0
    // becomes 1 on the line after the test.
    if ((index < 1 && sheets > 1) || index > sheets) {
        MessageBoxes().Show("Invalid worksheet index", BoxIcon::Warning);
        return false;
    }
    if (index < 1) index = 1;
    if (!workbook_->SelectWorksheet(index)) {
        MessageBoxes().Show("Unable to select worksheet", BoxIcon::Warning);
        return false;
    }
    workbook_->ReadUsedRange();
    // Has to come after ReadUsedRange and before the row and column counts are used, so that a
    // sheet that failed to load is not taken for an empty one.
    if (const std::string error = workbook_->GetReadError(); !error.empty()) {
        MessageBoxes().Show(error, BoxIcon::Warning);
        return false;
    }
    const int rows = workbook_->GetRowCount();
    const int columns = workbook_->GetColumnCount();
    Progress().Show("Reading Excel Worksheet...", rows);
    for (int r = 0; r < rows; ++r) {
        if (r == 0 && info_.firstRowHoldsNames) continue;
        CContactEntry contact = NewParsedContact();
        Progress().Update(r);
        bool cut = false;
        for (int j = 0; j < columns; ++j) {
            auto it = info_.columnMap.find(j);
            if (it != info_.columnMap.end() && it->second != CONTACT_PROPERTY_NONE)
                SetContactProperty(contact, it->second, workbook_->GetCellText(j, r), &cut);
        }
        if (Trim(contact.GetMobileNumber()).empty()) {
            ++blank;
            continue;
        }
        if (cut) ++cut_;
        parsed_.push_back(std::move(contact));
        ++ready;
    }
    return true;
}

// Takes the host's default path if the settings ask for it or name no file. An entry needs both a
// display name and a mobile number; one that lacks either is counted in `blank` and not kept.
bool CImportEngine::ReadAddressBook(int& ready, int& blank) {
    ProgressGuard progress("Opening Windows Address Book...", 0);
    if (!addressBook_) addressBook_ = std::make_unique<CVCardReader>();
    std::string path =
        info_.defaultAddressBook || info_.filePath.empty() ? host_->DefaultAddressBookPath() : info_.filePath;
    std::string error;
    if (!addressBook_->Open(path, error)) {
        MessageBoxes().Show(error, BoxIcon::Warning);
        return false;
    }
    Progress().Show("Importing Windows Address Book...", addressBook_->GetCount());
    AddressBookContact entry;
    int count = 0;
    for (bool ok = addressBook_->GetFirst(entry); ok; ok = addressBook_->GetNext(entry)) {
        Progress().Update(++count);
        const std::string display = Trim(entry.displayName);
        const std::string mobile = Trim(entry.mobileNumber);
        if (display.empty() || mobile.empty()) {
            ++blank;
            continue;
        }
        CContactEntry contact = NewParsedContact();
        contact.SetFirstName(Trim(entry.firstName));
        contact.SetSurname(Trim(entry.surname));
        contact.SetDisplayName(display);
        contact.SetMobileNumber(mobile);
        contact.UpdateContactID();
        contact.SetAddressBookMarker(1);
        parsed_.push_back(std::move(contact));
        ++ready;
    }
    addressBook_->Close();
    return true;
}

// Copies the contacts of the collection in given_, which must have been set beforehand. Blank
// numbers are not filtered here; such contacts are left to the id and number checks that follow.
// The progress bar gets a range only above 50 contacts.
bool CImportEngine::ReadContactCollection(int& ready, int& /*blank*/) {
    if (!given_) {
        MessageBoxes().Show(
            "Internal application error. Unable to import the Contact Folders. Please report to support.",
            BoxIcon::Warning);
        return false;
    }
    const int count = given_->GetContactCount();
    ProgressGuard progress("Reading Contact Folders...", count > 50 ? count : 0);
    CContactEntry entry;
    for (bool ok = given_->GetFirstContact(entry); ok; ok = given_->GetNextContact(entry)) {
        CContactEntry contact = entry;
        contact.SetOutlookMarker(0);
        // The copy still carries the position it had in its own collection. It is reset because
        // that position says nothing about a record in the contacts file.
        contact.SetFilePosition(-1);
        parsed_.push_back(std::move(contact));
        ++ready;
        if (count > 50) Progress().Update(ready);
    }
    return true;
}

// Sets the country fields and the international flag by the settings, then has the number
// formatted. It changes the contact it is given, so callers that only want to test a number pass a
// copy.
void CImportEngine::ApplyNumberOptions(CContactEntry& contact) const {
    // A dialling code read from the source is kept; the settings fill only empty ones.
    const bool ownCode = !Trim(contact.GetCountryCode()).empty();
    if (info_.autoFormat) {
        contact.SetInternational(false);
        if (ownCode) {
            const std::string code = DigitsOnly(contact.GetCountryCode());
            // Several countries can share a dialling code, as the United States and Canada share
            // 1. If the contact's code equals the one in the settings, the country chosen there is
            // used; otherwise the code alone has to name a main country. Comparing digits only
            // makes "+1" and "1" equal.
            contact.SetCountryShortCode(code == DigitsOnly(info_.diallingCode)
                                            ? info_.isoCountryCode
                                            : MainCountryOfDiallingCode(code));
        } else {
            contact.SetCountryCode(info_.diallingCode);
            contact.SetCountryShortCode(info_.isoCountryCode);
            // A number that carries another country's code belongs to that country.
            std::string iso;
            const std::string formatted =
                NormalizeMobileNumber(info_.diallingCode, contact.GetMobileNumber());
            const std::string chosen = DigitsOnly(info_.diallingCode);
            // With 27 chosen, a formatted 27821234567 starts with the chosen code and keeps the
            // settings' country. A formatted 447700900123 does not, so its own code is looked up
            // and replaces both country fields. If the lookup finds nothing, the settings' values
            // stay.
            if (!formatted.empty() && (chosen.empty() || !formatted.starts_with(chosen))) {
                if (const std::string own = InternationalDiallingCode(formatted, &iso); !own.empty()) {
                    contact.SetCountryCode(own);
                    contact.SetCountryShortCode(iso);
                }
            }
        }
    } else {
        contact.SetInternational(true);
        // Looks redundant but is not: a code made only of white space counts as empty in the test
        // above, and here it becomes truly empty.
        if (!ownCode) contact.SetCountryCode({});
        contact.SetCountryShortCode({});
    }
    contact.GetFormattedNumber();
}

// Tests a copy, so the contact keeps the texts as the source gave them. ImportContacts needs them
// unchanged when it copies the carried properties into a stored contact.
bool CImportEngine::HasValidNumber(const CContactEntry& contact) const {
    CContactEntry formatted = contact;
    ApplyNumberOptions(formatted);
    return formatted.HasValidMobileNumber();
}

// A dry run of the number rules for the question in RunImport. It refreshes the ids in parsed_ but
// formats only copies, so the later import starts from the source's own numbers. An id below 2 is
// treated as no usable number, the same test as in ImportContacts.
int CImportEngine::CountInvalidNumbers(int& formatted, std::string& example) {
    int invalid = 0;
    formatted = 0;
    example.clear();
    for (CContactEntry& contact : parsed_) {
        if (contact.UpdateContactID() < 2) {
            ++invalid;
            continue;
        }
        CContactEntry copy = contact;
        ApplyNumberOptions(copy);
        if (!copy.HasValidMobileNumber()) {
            ++invalid;
            continue;
        }
        // The number sent to differs from the digits the source gives (an
        // international prefix dropped is no change).
        if (!info_.autoFormat) continue;
        std::string digits = DigitsOnly(contact.GetMobileNumber());
        // With dialling code 27, a source number 0027821234567 is reduced to 27821234567, equals
        // the formatted number and is not reported. A source number 0821234567 differs from it and
        // is counted.
        if (digits.starts_with("00")) digits.erase(0, 2);
        if (copy.GetFormattedNumber() == digits) continue;
        // The increment comes after the comparison, so only the first changed number supplies the
        // example while all of them are counted.
        if (formatted++ == 0)
            example = Trim(contact.GetMobileNumber()) + " \u2192 " + copy.GetFormattedNumber();
    }
    return invalid;
}

// A contact without any name gets its mobile number as first name and display name. Otherwise only
// a missing display name is built, and the trim removes the joining space if one part is empty:
// "Ann" with no surname gives "Ann", not "Ann ".
void CImportEngine::FillNames(CContactEntry& contact) {
    if (Trim(contact.GetFirstName()).empty() && Trim(contact.GetSurname()).empty() &&
        Trim(contact.DisplayName()).empty()) {
        contact.SetFirstName(contact.GetMobileNumber());
        contact.SetDisplayName(contact.GetMobileNumber());
    }
    if (Trim(contact.DisplayName()).empty())
        contact.SetDisplayName(Trim(contact.GetFirstName() + " " + contact.GetSurname()));
}

// Stores the contents of parsed_ and empties it, so it can run once per read. New contacts are
// gathered in blocks, while known ones are merged into their stored record one at a time. The
// return value reports only the groups; failed contacts show in the counters, and each of those
// pointers may be null.
bool CImportEngine::ImportContacts(int* inserted, int* updated, int* skipped, int* failed) {
    failure_.clear();
    ProgressGuard progress("Preparing Groups...", 0);
    const bool withGroups = info_.tagGroupCount != 0;
    if (withGroups && info_.tagGroups.empty())
        MessageBoxes().Show("Unable to update Groups (start position could not be determined)",
                            BoxIcon::Warning);

    int nInserted = 0, nUpdated = 0, nSkipped = 0, nFailed = 0;
    std::vector<std::uint32_t> imported;
    imported.reserve(parsed_.size());
    Progress().Show("Importing Contacts...", static_cast<int>(parsed_.size()));
    CContactIndex& index = contacts_.GetIndex();
    // New contacts are appended in blocks, one write per block. A block is written
    // before a contact of the file is read or rewritten, so a number met twice finds
    // its first contact stored, as when each one is appended at once.
    constexpr std::size_t kBlock = 512;
    // Holds pointers into parsed_, so that vector must not grow, shrink or be reordered while a
    // block is waiting.
    std::vector<CContactEntry*> block;
    block.reserve(kBlock);
    CIdSet blockIds;
    blockIds.Reserve(kBlock);
    const auto writeBlock = [&] {
        if (block.empty()) return;
        if (contacts_.AddContacts(block)) {
            // Ids join `imported` only after the write has succeeded, because that list becomes
            // the group membership. A block that fails counts as failed in full.
            for (const CContactEntry* added : block) imported.push_back(added->GetContactID());
            nInserted += static_cast<int>(block.size());
        } else {
            nFailed += static_cast<int>(block.size());
        }
        block.clear();
        blockIds.Clear();
    };
    for (std::size_t i = 0; i < parsed_.size(); ++i) {
        if ((i & 255) == 0) Progress().Update(static_cast<int>(i));
        CContactEntry& contact = parsed_[i];
        const std::uint32_t id = contact.UpdateContactID();
        if (id < 2) {
            ++nFailed;
            continue;
        }
        // The order matters: an id is put into blockIds only if the index does not have it. The
        // insert fails for an id already waiting in the block, which sends a repeated number down
        // the path for known contacts although the index has not seen it yet.
        if (!index.Contains(id) && blockIds.Insert(id)) {
            ApplyNumberOptions(contact);
            if (!contact.HasValidMobileNumber()) {
                ++nFailed;
                continue;
            }
            FillNames(contact);
            block.push_back(&contact);
            if (block.size() == kBlock) writeBlock();
            continue;
        }
        // A number met before: stored already, or waiting in the block.
        if (!HasValidNumber(contact)) {
            ++nFailed;
            continue;
        }
        // Contacts skipped here do not enter `imported`, so with updating switched off the groups
        // receive only the newly added contacts.
        if (!info_.updateExisting) {
            ++nSkipped;
            continue;
        }
        // The first contact with this number may still be waiting in the block, and the lookup
        // below finds it only once it is written. With updating on, a number that occurs twice
        // with different names thus counts once as inserted and once as updated.
        writeBlock();
        std::int32_t position = -1;
        if (!index.Lookup(id, position)) {  // its block could not be written
            ++nFailed;
            continue;
        }
        // Only what the source carries replaces the stored texts; every other field and
        // the record's flag words stay.
        CContactEntry stored;
        stored.SetFilePosition(position);
        stored.SetContactID(id);
        // The id is compared again after the read, so an index position that leads to another
        // contact's record ends as a failure instead of overwriting that contact.
        if (!contacts_.GetFile().ReloadContact(stored) || stored.GetContactID() != id) {
            ++nFailed;
            continue;
        }
        // Taken before anything is merged, because the comparison of the two records further down
        // decides whether a write is needed at all.
        CContactEntry before = stored;
        const bool codeCarried =
            std::find(carried_.begin(), carried_.end(), CONTACT_PROPERTY_COUNTRY_CODE) != carried_.end();
        for (tagQVRX_CONTACT_PROPERTY p : carried_) stored.SetProperty(p, contact.GetProperty(p));
        if (codeCarried || info_.autoFormat) {
            // ApplyNumberOptions keeps any code it finds. The stored one has to be cleared first,
            // or it would pass for a code from the source and the settings' dialling code would
            // not be applied.
            if (!codeCarried) stored.SetCountryCode({});
            ApplyNumberOptions(stored);
        } else {
            stored.SetInternational(true);  // the stored dialling code stays
            stored.GetFormattedNumber();
        }
        FillNames(stored);
        stored.SetFilePosition(position);
        // A contact that the source gives as it is stored is left alone: not
        // rewritten, and counted with the skipped ones rather than the updated.
        if (before.ToRecord() == stored.ToRecord()) {
            // The contact is already in the store as wanted, so it still joins the selected groups
            // although it counts as skipped.
            imported.push_back(id);
            ++nSkipped;
            continue;
        }
        if (contacts_.UpdateContact(stored, false)) {
            imported.push_back(id);
            ++nUpdated;
        } else {
            ++nFailed;
        }
    }
    // Writes the last, partly filled block. It must come before the groups are updated, as its
    // contacts are not in `imported` until then.
    writeBlock();

    bool ok = true;
    if (withGroups && !info_.tagGroups.empty()) {
        Progress().Update(0, "Updating Groups...");
        ok = WriteGroups(imported);
    }
    Progress().Update(0, "Cleaning up...");
    parsed_.clear();
    if (inserted) *inserted = nInserted;
    if (updated) *updated = nUpdated;
    if (skipped) *skipped = nSkipped;
    if (failed) *failed = nFailed;
    return ok;
}

// Adds the imported contacts to each selected group. A group that is gone or cannot be updated is
// noted by name and the others still go ahead; any such group makes the result false. Entries with
// group id 0 are passed over.
bool CImportEngine::WriteGroups(const std::vector<std::uint32_t>& imported) {
    IdCollection collection(imported);
    std::string failedNames;
    std::string overLimit;
    for (const auto& [groupId, name] : info_.tagGroups) {
        if (groupId == 0) continue;
        int change = 0;
        CGroupEntry group;
        if (!groups_.GetGroups().Lookup(groupId, group) ||
            !groups_.UpdateGroupMembershipBulk(groupId, &collection, true, change)) {
            failedNames += (failedNames.empty() ? "" : ", ") + name;
            continue;
        }
        const std::int32_t count = groups_.GetGroupMemberCount(groupId);
        // A group holding exactly kGroupLimit contacts is still within the limit. Groups above it
        // are collected first, so the user gets one question for all of them after the loop.
        if (count > kGroupLimit)
            overLimit += "Group: " + group.GetName() + ", number contacts " +
                         FormatNumberGrouped(static_cast<std::uint32_t>(count)) + "\n";
    }
    if (!failedNames.empty()) {
        failure_ = "Unable to update the Groups (" + failedNames +
                   ").\n\nThe Contacts that were imported may not have been added to the selected Group(s), "
                   "probably because the Group(s) were deleted.";
        MessageBoxes().Show(failure_, BoxIcon::Warning);
    }
    if (!overLimit.empty()) {
        const std::string question = "There is a limit of " + FormatNumberGrouped(kGroupLimit) +
                                     " Contacts per Group.\n\nAs a result of this import, the Group(s) shown "
                                     "below have exceeded this limit.\n\n" +
                                     overLimit +
                                     "\n\nWould you like to automatically split the Groups into smaller "
                                     "sub-groups?\n\n";
        if (MessageBoxes().AskYesNo(question) == BoxAnswer::Yes) host_->SplitGroups(groups_, kGroupLimit);
    }
    return failedNames.empty();
}

}  // namespace missivant

namespace missivant {

// Loads all contact folders, then copies their contacts into parsed_ with the Outlook marker set.
// An automation error, wherever it is thrown in the block, ends in one message and a false result,
// and RunImport then discards what had been copied.
bool CImportEngine::ReadOutlookContacts(int& ready, int& /*blank*/) {
    host_->ShowStaticMessage("Opening Contact Folders...");
    COutlookAddressBook book;
    book.SetApplicationFactory(folderApplication_);
    book.SetDataFolder(GetSettingsFile().GetDataFolder());
    // The static message is taken down before the address book shows a message of its own. The
    // callback captures the engine, which is fine because `book` is a local and ends before the
    // engine does.
    book.SetBeforeMessage([this] { host_->CloseStaticMessage(); });
    bool loaded = false;
    int count = 0;
    try {
        if (!book.Open()) {
            host_->CloseStaticMessage();
            return false;
        }
        host_->ShowStaticMessage("Reading Address Book..");
        loaded = book.LoadAllFolders();
        host_->CloseStaticMessage();
        auto& folders = book.GetFolders();
        ProgressGuard progress("Loading Contacts...", static_cast<int>(folders.size()));
        for (std::size_t i = 0; i < folders.size(); ++i) {
            Progress().Update(static_cast<int>(i), "Loading Contacts...");
            CContactEntry entry;
            CContacts& contacts = folders[i].contacts;
            for (bool ok = contacts.GetFirstContact(entry); ok; ok = contacts.GetNextContact(entry)) {
                CContactEntry contact = entry;
                contact.SetOutlookMarker(1);
                contact.SetFilePosition(-1);
                parsed_.push_back(std::move(contact));
                Progress().Update(++count);
            }
        }
    } catch (const COutlookAutomationError&) {
        loaded = false;
        MessageBoxes().Show("Unable to open the Contact Folders.", BoxIcon::Warning);
    }
    // Needed for the path through the catch block, where an exception may have left the static
    // message on screen.
    host_->CloseStaticMessage();
    ready = count;
    return loaded;
}

// Turns the item selected in the pane into a reference, checks it step by step and copies the
// contacts it leads to. Each failed check shows its own message and returns false before anything
// reaches parsed_.
bool CImportEngine::ReadExternalSubGroup(int& ready, int& /*blank*/) {
    ProgressGuard progress("Reading external contacts...", 0);
    std::string item;
    if (!host_->GetSelectedPaneItem(item)) {
        MessageBoxes().Show("Error. Cannot determine what needs to be imported.", BoxIcon::Warning);
        return false;
    }
    CXDBSubGroupReference ref;
    if (!externalSources_ || !externalSources_->FindSubGroupReference(item, ref)) {
        MessageBoxes().Show("Error. Unable to get a group reference.", BoxIcon::Warning);
        return false;
    }
    if (ref.sourceIndex < 0 || ref.sourceIndex >= externalSources_->Count()) {
        MessageBoxes().Show("Error. Invalid group reference.", BoxIcon::Warning);
        return false;
    }
    CXDBDataSource& source = externalSources_->sources[static_cast<std::size_t>(ref.sourceIndex)];
    // A valid index alone does not prove that the reference is current, as another source may now
    // stand at that place. The name has to match too before its contacts are read.
    if (!source.IsNamed(ref.sourceName)) {
        MessageBoxes().Show("Error. Datasource failed to validate.", BoxIcon::Warning);
        return false;
    }
    IQVRXContactCollection* collection = &source.index.contacts;
    // A source marked as a huge list is read by sub-group: the one referred to is loaded on demand
    // if it holds no contacts yet. For other sources the walk uses the contacts in the source's
    // own index.
    if (source.hugeList) {
        auto& groups = source.index.subGroups;
        if (ref.subGroupIndex < 0 || ref.subGroupIndex >= static_cast<int>(groups.size())) {
            MessageBoxes().Show("Error. Invalid group reference.", BoxIcon::Warning);
            return false;
        }
        CXDBSubGroup& group = groups[static_cast<std::size_t>(ref.subGroupIndex)];
        if (group.contacts.GetContactCount() == 0 && !source.LoadSubGroup(group)) {
            MessageBoxes().Show(std::string("Unable to build subgroup ")
                                    .append(group.name)
                                    .append(".\n\n")
                                    .append(source.errorText),
                                BoxIcon::Warning);
            return false;
        }
        collection = &group.contacts;
    }
    Progress().Show("Importing external contacts...", collection->GetContactCount());
    int count = 0;
    CContactEntry entry;
    for (bool ok = collection->GetFirstContact(entry); ok; ok = collection->GetNextContact(entry)) {
        CContactEntry contact = entry;
        contact.SetOutlookMarker(0);
        contact.SetFilePosition(-1);
        parsed_.push_back(std::move(contact));
        Progress().Update(++count);
    }
    host_->RefreshContactsCount();
    ready = count;
    return true;
}

}  // namespace missivant
