// CImportEngine: the working half of the import wizard. An import runs in two
// phases: a reader chosen by the import type turns the source into a list of parsed
// contacts in memory; then, once the user confirmed the count, the main import writes
// them into the profile's contact store, updates or skips existing ones, counts the
// outcome and adds the imported contacts to the chosen groups (one crash-safe rewrite
// of each member file).
//
// Questions and notices go through MessageBoxes(), the step through Progress(), so
// everything runs headless. The wizard's windows are reached through IImportHost
// (null default). Used on the UI thread only.
//
// Consistency: a contact is appended (or rewritten) one record at a time and indexed
// at once, so an import that stops midway leaves the store holding exactly the
// contacts written so far; each member file is replaced as a whole (grp<id>.tmp,
// rename) or not at all, and its stored count follows the file.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sources/ContactFolders.h"
#include "sources/ImportSettings.h"
#include "sources/ImportSources.h"

namespace missivant {

class CContactsManager;
class CGroupsManager;
class CXDBDataSources;
class IQVRXContactCollection;

// What the engine asks of the wizard and the main window. Every call has a default
// that does nothing.
class IImportHost {
public:
    virtual ~IImportHost() = default;
    // After the store was re-indexed: show and reload the Contacts view, refresh its
    // count and reload the Groups view.
    virtual void ContactsReloaded() {}
    // A successful import whose settings did not come from a rule: offer "Save as a Rule".
    virtual void OfferSaveAsRule() {}
    // The user asked to split the groups over the limit; false when that failed. The
    // default splits through the group store.
    virtual bool SplitGroups(CGroupsManager& groups, int limit);
    // The default address book (a vCard file or folder named in the settings).
    virtual std::string DefaultAddressBookPath() { return {}; }
    // The text of the navigation pane's selected item; false when there is none.
    virtual bool GetSelectedPaneItem(std::string& /*text*/) { return false; }
    // The main window's one-line wait message.
    virtual void ShowStaticMessage(const std::string& /*text*/) {}
    virtual void CloseStaticMessage() {}
    // The Contacts view's status-pane count.
    virtual void RefreshContactsCount() {}
};

class CImportEngine {
public:
    static constexpr int kGroupLimit = 20000;

    CImportEngine(CContactsManager& contacts, CGroupsManager& groups);
    ~CImportEngine();
    CImportEngine(const CImportEngine&) = delete;
    CImportEngine& operator=(const CImportEngine&) = delete;

    CIWizInfo& Settings() { return info_; }
    void SetHost(IImportHost* host);
    // The settings came from a rule file (no "Save as a Rule" offer).
    void SetRuleOpened(bool v) { ruleOpened_ = v; }
    // The contacts to import for type 7 (not owned; null: none).
    void SetGivenCollection(IQVRXContactCollection* c) { given_ = c; }
    // The workbook of type 2; when none is set, the engine makes one for the file's
    // extension on first use. Closed and dropped by CloseWorkbook.
    void SetWorkbook(std::unique_ptr<IWorkbook> workbook) { workbook_ = std::move(workbook); }
    IWorkbook* GetWorkbook() { return workbook_.get(); }
    void CloseWorkbook();
    // The address book the default address-book import reads ("" when there is none).
    std::string DefaultAddressBookPath() {
        return host_ != nullptr ? host_->DefaultAddressBookPath() : std::string();
    }
    // The application whose contact folders type 4 reads (default: none).
    void SetContactFolderApplication(OutlookApplicationFactory factory) {
        folderApplication_ = std::move(factory);
    }
    // The external sources type 6 reads from (not owned; null: none).
    void SetExternalSources(CXDBDataSources* sources) { externalSources_ = sources; }
    // The address-book reader of type 3 (default: CVCardReader).
    void SetAddressBookReader(std::unique_ptr<IAddressBookReader> reader) {
        addressBook_ = std::move(reader);
    }

    // Reads the source, asks to confirm the count and imports. True when the reader
    // succeeded and the user confirmed (the wizard moves to its Done page, which shows
    // GetImportResult, the tallies and GetFailureText); false when the reader failed
    // (it told the user) or the user declined (nothing was changed).
    bool RunImport();

    // The readers: each fills the parsed list and the two counters; false when the
    // source could not be read (the user was told).
    bool ReadTextFile(int& ready, int& blank);
    bool ReadWorkbook(int& ready, int& blank);
    bool ReadAddressBook(int& ready, int& blank);
    bool ReadContactCollection(int& ready, int& blank);
    bool ReadOutlookContacts(int& ready, int& blank);
    bool ReadExternalSubGroup(int& ready, int& blank);

    // The main import of the parsed list. False when the groups could not be prepared
    // or written (GetFailureText says why); the contacts written stay.
    bool ImportContacts(int* inserted, int* updated, int* skipped, int* failed);

    // Sets the text of property 2 to 12 on the contact; false (nothing set) for any
    // other property. `cut` is set when the text is longer than the record keeps.
    static bool SetContactProperty(CContactEntry& contact, int property, const std::string& text,
                                   bool* cut = nullptr);

    const std::deque<CContactEntry>& ParsedContacts() const { return parsed_; }
    void ClearParsedContacts() { parsed_.clear(); }

    bool GetImportResult() const { return result_; }
    int Inserted() const { return inserted_; }
    int Updated() const { return updated_; }
    int Skipped() const { return skipped_; }
    int Failed() const { return failed_; }
    // The rows of the last import with a value longer than its field (stored cut).
    int Cut() const { return cut_; }
    // Why the last import's groups failed; empty when they did not.
    const std::string& GetFailureText() const { return failure_; }

private:
    bool ReadSource(int& ready, int& blank);
    // A new parsed contact with no dialling or country code (the settings fill them
    // in the main import when no mapped code was read).
    static CContactEntry NewParsedContact();
    void ApplyNumberOptions(CContactEntry& contact) const;
    // Whether the number the options give the contact is a valid mobile number
    // (the contact itself is not changed).
    bool HasValidNumber(const CContactEntry& contact) const;
    // The parsed contacts the main import will fail for their number: none that a
    // contact ID can be made of, or not a valid mobile number with the options.
    // `formatted` counts the valid ones whose number the country formatting changes
    // (a national number given the dialling code), `example` shows the first
    // ("07700 900123 → 447700900123").
    int CountInvalidNumbers(int& formatted, std::string& example);
    static void FillNames(CContactEntry& contact);
    bool WriteGroups(const std::vector<std::uint32_t>& imported);

    CContactsManager& contacts_;
    CGroupsManager& groups_;
    IImportHost* host_;
    CIWizInfo info_;
    bool ruleOpened_ = false;
    IQVRXContactCollection* given_ = nullptr;
    std::unique_ptr<IWorkbook> workbook_;
    std::unique_ptr<IAddressBookReader> addressBook_;
    OutlookApplicationFactory folderApplication_ = ContactFoldersOfSettings();
    CXDBDataSources* externalSources_ = nullptr;
    // A deque: a big source is read without moving the contacts already read.
    std::deque<CContactEntry> parsed_;
    // The properties the reader of this run carries: only these overwrite an
    // existing contact when updating.
    std::vector<tagQVRX_CONTACT_PROPERTY> carried_;
    bool result_ = false;
    int inserted_ = 0, updated_ = 0, skipped_ = 0, failed_ = 0, cut_ = 0;
    std::string failure_;
};

}  // namespace missivant
