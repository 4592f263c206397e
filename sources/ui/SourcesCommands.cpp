/*
 * Turns the main window's commands into runs of the import and export wizards. No store pointer is
 * kept: each command asks the callbacks in host_ for the stores when it starts and returns quietly
 * when no profile is open. The two wizard imports end in AfterImport, while the exports just set a
 * source and a type before Run. The constructor also registers the object globally as the search
 * exporter and the destructor withdraws it, so the object's lifetime decides when search results
 * can be exported through it.
 */
#include "sources/ui/SourcesCommands.h"

#include <algorithm>
#include <iterator>

#include "contacts/Collections.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "sources/ui/ExportWizardDlg.h"
#include "sources/ui/ImportWizardDlg.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace {

// The navigation pane's kinds of an external source and its groups, and of a
// linked contact folder.
constexpr int kExternalKinds[] = {11, 12, 13};
constexpr int kContactFolderKind = 17;

// The pane's selected item as the engine asks for it.
class PaneHost final : public IImportHost {
public:
    // Keeps its own copy of the text, so a selection that changes while the wizard is open does
    // not alter what the engine reads.
    explicit PaneHost(std::string text) : text_(std::move(text)) {}
    bool GetSelectedPaneItem(std::string& text) override {
        text = text_;
        return true;
    }

private:
    std::string text_;
};

}  // namespace

CSourcesCommands::CSourcesCommands(CSourcesCommandHost host) : host_(std::move(host)) {
    SetSearchExporter(this);
}

CSourcesCommands::~CSourcesCommands() {
    // Withdraws the registration only while it is still this object's. If a second instance
    // registered itself before this one is destroyed, its registration stays in place.
    if (&SearchExporter() == this) SetSearchExporter(nullptr);
}

wxWindow* CSourcesCommands::Owner() const {
    return host_.owner ? host_.owner() : nullptr;
}

// Asks for the stores afresh, since it runs after the wizard has closed. The group views are
// unloaded only when the contact store reports itself modified.
void CSourcesCommands::AfterImport() {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores != nullptr && stores->Contacts().IsModified()) stores->Contacts().UnloadGroupViews();
}

static CImportWizardServices MakeServices(const CSourcesCommandHost& host) {
    CImportWizardServices services;
    services.contactsReloaded = host.contactsReloaded;
    services.folders = host.folders;
    return services;
}

void CSourcesCommands::ImportContacts() {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores == nullptr) return;
    {
        // The inner block ends the wizard's life before AfterImport unloads views of the same
        // stores.
        CDlgIWizMainDlg wizard(Owner(), stores->Contacts(), stores->Groups(), MakeServices(host_));
        wizard.Run();
    }
    AfterImport();
}

void CSourcesCommands::ImportPaneContacts() {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    int kind = 0;
    std::string text;
    // Both callbacks may be unset. The selected item decides the path: kind 12 takes the external
    // source branch, 17 the contact folder branch, and a kind such as 5 returns without opening a
    // wizard.
    if (stores == nullptr || !host_.selectedPaneItem || !host_.selectedPaneItem(kind, text)) return;
    const bool external =
        std::find(std::begin(kExternalKinds), std::end(kExternalKinds), kind) != std::end(kExternalKinds);
    if (external) {
        // Declared before the wizard, and the adapter below after it, so the adapter dies first
        // and the pane item outlives both.
        PaneHost pane(text);
        CDlgIWizMainDlg wizard(Owner(), stores->Contacts(), stores->Groups(), MakeServices(host_));
        wizard.Settings().importType = IMPORT_TYPE_EXTERNAL_SOURCE;
        wizard.Engine().SetExternalSources(host_.externalSources ? host_.externalSources() : nullptr);
        // The pane's item is what the engine reads; the wizard stays the views' host.
        struct Both final : IImportHost {
            Both(IImportHost& a, PaneHost& b) : views(a), pane(b) {}
            void ContactsReloaded() override { views.ContactsReloaded(); }
            bool GetSelectedPaneItem(std::string& t) override { return pane.GetSelectedPaneItem(t); }
            IImportHost& views;
            PaneHost& pane;
        } both(wizard, pane);
        // Must come before Run, because the engine asks its host for the pane item. View reloads
        // are still forwarded to the wizard.
        wizard.Engine().SetHost(&both);
        wizard.Run();
        // The adapter is destroyed before the wizard, so the engine must stop pointing at it here.
        wizard.Engine().SetHost(&wizard);
    } else if (kind == kContactFolderKind) {
        IQVRXContactCollection* contacts = host_.folderContacts ? host_.folderContacts() : nullptr;
        // Without a collection there is nothing to import, so AfterImport is skipped as well.
        if (contacts == nullptr) return;
        CDlgIWizMainDlg wizard(Owner(), stores->Contacts(), stores->Groups(), MakeServices(host_));
        wizard.PrepareCollection(contacts);
        wizard.Run();
    } else {
        return;
    }
    AfterImport();
}

bool CSourcesCommands::ImportDroppedFiles(wxWindow* parent, const std::vector<std::string>& paths) {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores == nullptr) return false;
    return ImportDroppedFile(parent ? parent : Owner(), paths, stores->Contacts(), stores->Groups(),
                             MakeServices(host_));
}

void CSourcesCommands::ExportAllContacts() {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores == nullptr) return;
    CDlgExportWizard wizard(Owner(), stores->Contacts(), stores->Groups());
    wizard.SetContactSource(&stores->Contacts().GetContacts());
    wizard.SetExportType(EXPORT_TYPE_CHOOSE);
    wizard.Run();
}

void CSourcesCommands::ExportContacts(IQVRXContactCollection* contacts) {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores == nullptr || contacts == nullptr) return;
    CDlgExportWizard wizard(Owner(), stores->Contacts(), stores->Groups());
    wizard.SetContactSource(contacts);
    wizard.SetExportType(EXPORT_TYPE_CONTACTS);
    wizard.Run();
}

void CSourcesCommands::ExportMessages(IQVRXMessageCollection* messages) {
    CContactStores* stores = host_.stores ? host_.stores() : nullptr;
    if (stores == nullptr) return;
    // A null and an empty collection are treated alike and tell the user, whereas ExportContacts
    // ignores null silently. The stores are tested first, so no box appears without an open
    // profile.
    if (messages == nullptr || messages->GetMessageCount() == 0) {
        MessageBoxes().Show(export_texts::kNoMessages, BoxIcon::Information, ProductTitle());
        return;
    }
    CDlgExportWizard wizard(Owner(), stores->Contacts(), stores->Groups());
    wizard.SetMessageSource(messages);
    wizard.SetExportType(EXPORT_TYPE_MESSAGES);
    wizard.Run();
}

}  // namespace missivant
