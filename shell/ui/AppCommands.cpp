/*
 * Runs a command by id, trying registered handlers first and then the built-in ones for commands
 * the table routes to the application.
 */
#include "shell/ui/AppCommands.h"

#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/CommandTable.h"
#include "shell/FrameTexts.h"
#include "shell/ui/AboutDlg.h"

namespace missivant {

bool CAppCommands::Run(int id) {
    // Checked before the table, so a handler set for About or Exit replaces the built-in action.
    if (const auto it = handlers_.find(id); it != handlers_.end()) {
        it->second();
        return true;
    }
    const CommandInfo* info = CCommandTable::Get().Find(id);
    if (!info || info->route != CommandRoute::App) return false;
    switch (id) {
        case res::ID_APP_ABOUT:
            OnAppAbout();
            return true;
        case res::ID_APP_EXIT:
            OnAppExit();
            return true;
        default:
            // Showing the notice counts as handling the command, hence true.
            MessageBoxes().Show(CCommandTable::UnavailableText(id), BoxIcon::Information);
            return true;
    }
}

void CAppCommands::OnAppAbout() {
    CAboutDlg dlg(owner_);
    dlg.ShowModal();
}

void CAppCommands::OnAppExit() {
    if (MessageBoxes().AskYesNo(FrameTexts::kExitQuestion) != BoxAnswer::Yes) return;
    if (exit_) exit_();
}

}  // namespace missivant
