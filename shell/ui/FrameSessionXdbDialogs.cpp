// The frame session's windows over the linked sources' options: "&Properties..." of a
// linked contact folder in the navigation pane opens its folder options, and the
// "Options..." commands of the Outlook menu and of the external sources open the
// settings dialog on their own page.
#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameConfigHost.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "sources/LinkedContactSources.h"
#include "sources/LinkedSourceOptions.h"
#include "sources/ui/DlgOutlookFolderOptions.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

void CFrameSession::InstallXdbDialogs() {
    const auto paneFolderSelected = [this] {
        return session_.IsOpen() && session_.GetContactStores().IsOpen() && pane_ != nullptr &&
               pane_->GetSelectedKind() == folder_kind::kOutlookFolder;
    };
    frame_.SetCommandHandler(res::ID_ITEM_PROPERTIES, [this, paneFolderSelected] {
        if (!paneFolderSelected()) return;
        COutlookLink& link = session_.GetContactStores().Linked().Link();
        const int index = pane_->GetSelectedItemData();
        if (index < 0 || index >= static_cast<int>(link.GetFolders().size())) {
            MessageBoxes().Show(folder_options_texts::kInternalError, BoxIcon::Error, ProductTitle());
            return;
        }
        CDlgOutlookFolderOptions dialog(
            &frame_, link, index, GetSettingsFile().GetDataFolder(),
            ListFolders{GetSettingsFile().GetProfilesRoot(), GetResourceLibrary().GetProgramFolder()});
        dialog.ShowModal();
    });
    frame_.SetCommandState(res::ID_ITEM_PROPERTIES, [paneFolderSelected](wxUpdateUIEvent& event) {
        event.Enable(paneFolderSelected());
    });

    const std::pair<int, bool ConfigSinglePageFlags::*> pages[] = {
        {res::ID_OUTLOOK_OPTIONS, &ConfigSinglePageFlags::outlookOnly},
        {res::ID_EXTERNAL_DB_OPTIONS, &ConfigSinglePageFlags::externalDatabasesOnly},
    };
    for (const auto& [id, flag] : pages) {
        frame_.SetCommandHandler(id, [this, flag = flag] {
            ConfigSinglePageFlags flags;
            flags.*flag = true;
            configHost_->ShowSettings(flags);
        });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
}

}  // namespace missivant
