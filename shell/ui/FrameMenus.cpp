/*
 * Builds the context menu that the frame commands define for a status pane and pops it up, through
 * the main window's own call when the frame is a CMainFrame.
 */
#include "shell/ui/FrameMenus.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

#include "shell/FrameCommands.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShortcutPaneMail.h"

namespace missivant {

void ShowStatusPaneMenu(wxWindow* frame, int paneCommand, bool profileOpen) {
    const CMenuDefinition definition = CFrameCommands::StatusPaneMenu(paneCommand, profileOpen);
    // A menuId of 0 means that the command has no menu.
    if (definition.menuId == 0 || frame == nullptr) return;
    std::unique_ptr<wxMenu> menu(BuildMenu(definition));
    if (auto* main = dynamic_cast<CMainFrame*>(frame))
        main->PopupFrameMenu(definition.menuId, *menu);
    else
        frame->PopupMenu(menu.get());
}

}  // namespace missivant
