// CSourcesCommands: the import and export entry points of the main window, made by
// the frame session. Import Contacts (the wizard from its intro page), "Import
// these Contacts" of the navigation pane (an external source's group or a linked
// contact folder), Export Contacts (all contacts), files dropped on a contact view,
// and the export of the Find and Manage window's results (it installs itself as the
// search exporter while it lives). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/SearchSeams.h"
#include "storage/CountryList.h"

class wxWindow;

namespace missivant {

class CContactStores;
class CXDBDataSources;

struct CSourcesCommandHost {
    // The owner of the wizards.
    std::function<wxWindow*()> owner;
    // The open profile's stores; null while none is open.
    std::function<CContactStores*()> stores;
    // After an import rewrote the store: reload the contact and group views.
    std::function<void()> contactsReloaded;
    // The navigation pane's selected item: its folder kind and text; false when none.
    std::function<bool(int& kind, std::string& text)> selectedPaneItem;
    // The external sources (null when none are linked).
    std::function<CXDBDataSources*()> externalSources;
    // The contacts of the selected linked contact folder (null when none).
    std::function<IQVRXContactCollection*()> folderContacts;
    ListFolders folders;
};

class CSourcesCommands final : public ISearchExporter {
public:
    explicit CSourcesCommands(CSourcesCommandHost host);
    ~CSourcesCommands() override;
    CSourcesCommands(const CSourcesCommands&) = delete;
    CSourcesCommands& operator=(const CSourcesCommands&) = delete;

    void ImportContacts();
    void ImportPaneContacts();
    void ExportAllContacts();
    // True when the wizard ended with OK.
    bool ImportDroppedFiles(wxWindow* parent, const std::vector<std::string>& paths);

    // ISearchExporter.
    bool IsAvailable() const override { return true; }
    void ExportContacts(IQVRXContactCollection* contacts) override;
    void ExportMessages(IQVRXMessageCollection* messages) override;

private:
    void AfterImport();
    wxWindow* Owner() const;

    CSourcesCommandHost host_;
};

}  // namespace missivant
