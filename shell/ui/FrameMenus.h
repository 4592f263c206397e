// The context menus of the status-bar panes (8001 user, 8002 credits, 8003
// connection), shown at the mouse and owned by the frame; their commands come
// back to the frame as menu events (ids MenuItemIdOf the commands).
#pragma once

class wxWindow;

namespace missivant {

// Shows the menu of `paneCommand` (nothing for another id). Without an open
// profile "Account Settings..." and "Log Out..." are disabled.
void ShowStatusPaneMenu(wxWindow* frame, int paneCommand, bool profileOpen);

}  // namespace missivant
