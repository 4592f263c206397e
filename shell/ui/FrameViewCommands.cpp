/*
 * Turns a command id into work on the view manager, the rules dialogs or the CFrameCommands
 * object, and reports how the command should look in the menus. Handles is the gate for both
 * Execute and GetState, so an id it does not know is left to the caller. The inbox manager and
 * group store are fetched through callbacks at the moment of use, so no pointer to a profile's
 * objects is kept between commands.
 */
#include "shell/ui/FrameViewCommands.h"

#include <wx/utils.h>

#include "shell/ViewIds.h"
#include "shell/ViewManagerModel.h"
#include "shell/ui/FrameMenus.h"
#include "shell/ui/RulesCommands.h"
#include "shell/ui/ViewDeletedItems.h"
#include "shell/ui/ViewManager.h"

namespace missivant {

using namespace command_id;

// The view manager and host are kept by reference and must outlive this object. The two source
// callbacks start empty, so the rule commands stay disabled until SetInboxSource is called.
CFrameViewCommands::CFrameViewCommands(wxWindow* frame, CViewManager& views, IFrameCommandsHost& host,
                                       ILauncher& launcher)
    : frame_(frame), views_(views), host_(host), commands_(host, launcher) {}

// A new command needs its id here as well as a case in Execute; without it both Execute and
// GetState return false before reaching their switches.
bool CFrameViewCommands::Handles(int command) {
    switch (command) {
        case kPurchaseCredits:
        case kWebPortal:
        case kFaq:
        case kEmailSupport:
        case kWebSite:
        case kOpenDataFolder:
        case kOpenAppFolder:
        case kTogglePreviewPane:
        case kUserPaneMenu:
        case kCreditsPaneMenu:
        case kConnectionPaneMenu:
        case kManageRules:
        case kManageInboxRules:
        case kNewInboxRule:
        case kEmptyDeletedItems:
        case kContactAction:
            return true;
        default:
            return IsEnabledPlaceholderCommand(command);
    }
}

// True means that the command belongs here, not that it did something: a rules command without an
// inbox manager, or a question answered with no, still gives true.
bool CFrameViewCommands::Execute(int command) {
    // 32874 is run by the frame; only its state is decided here.
    if (!Handles(command) || command == kContactAction) return false;
    switch (command) {
        case kPurchaseCredits:
            commands_.OnPurchaseCredits();
            break;
        case kWebPortal:
            commands_.OnWebPortal();
            break;
        case kFaq:
            commands_.OnFaq();
            break;
        case kEmailSupport:
            commands_.OnEmailSupport();
            break;
        case kWebSite:
            commands_.OnWebSite();
            break;
        case kOpenDataFolder:
            commands_.OnOpenDataFolder();
            break;
        case kOpenAppFolder:
            commands_.OnOpenAppFolder();
            break;
        case kTogglePreviewPane:
            views_.SetPreviewPane(commands_.TogglePreviewPane());
            break;
        case kUserPaneMenu:
        case kCreditsPaneMenu:
        case kConnectionPaneMenu:
            ShowStatusPaneMenu(frame_, command, host_.IsProfileOpen());
            break;
        case kManageRules:
        case kManageInboxRules:
        case kNewInboxRule: {
            // The callback is tested before the call, because calling an empty std::function
            // throws. The group store may be null and is passed on as such.
            CInboxManager* inbox = inbox_ ? inbox_() : nullptr;
            if (inbox == nullptr) break;
            IContactGroupStore* groups = groups_ ? groups_() : nullptr;
            // The rules dialogs have no owner window.
            if (command == kNewInboxRule)
                RunNewInboxRuleDialog(nullptr, *inbox, groups);
            else
                RunInboxRulesDialog(nullptr, *inbox, groups);
            break;
        }
        case kEmptyDeletedItems:
            EmptyDeletedItems();
            break;
        default:
            break;  // kept enabled only
    }
    return true;
}

// Without a Deleted Items view the request still goes to CFrameCommands, with false as its first
// argument. The purge callback uses the view pointer unchecked, so it may run only when that
// argument is true.
bool CFrameViewCommands::EmptyDeletedItems() {
    auto* view = dynamic_cast<CViewDeletedItems*>(views_.GetDeletedItemsView());
    if (view != nullptr) {
        // A view emptied by a compaction is filled again first, so that the
        // records the folder holds are the ones counted and purged.
        if (!view->IsLoaded()) {
            wxBusyCursor wait;
            view->LoadDeletedItems();
        }
        if (view->GetItemCount() == 0) return false;  // nothing to empty: nothing to ask
    }
    return commands_.OnEmptyDeletedItems(view != nullptr, [view] {
        wxBusyCursor wait;
        view->PurgeAll();
    });
}

// Both outputs are written only for a handled command; for others they keep the caller's values.
// Handled commands start as enabled and unchecked, and the cases below change just what differs.
bool CFrameViewCommands::GetState(int command, bool& enabled, bool& checked) const {
    if (!Handles(command)) return false;
    enabled = true;
    checked = false;
    switch (command) {
        case kTogglePreviewPane:
            checked = commands_.IsPreviewPaneShown();
            break;
        case kContactAction:
            enabled = IsContactActionEnabled(views_.GetModel().GetCurrentListView());
            break;
        case kManageRules:
        case kManageInboxRules:
        case kNewInboxRule:
        case kEmptyDeletedItems:
            // An unset callback and a null manager both disable the command. Emptying the deleted
            // items shares this test, although EmptyDeletedItems itself looks only at the view.
            enabled = inbox_ && inbox_() != nullptr;
            break;
        default:
            break;
    }
    return true;
}

}  // namespace missivant
