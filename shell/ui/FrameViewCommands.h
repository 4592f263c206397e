// CFrameViewCommands: one entry point for the main frame's commands that work
// now over the view manager and the engine: the account and web pages, the
// folders, the preview pane (32774, with its check mark), the status-pane menus
// (8001-8003), the inbox-rule dialogs (32869, 33098, 33097), Empty Deleted Items
// (32961) and the command states that depend on the view shown (32874 only in
// views 6 and 11; the placeholders that only stay enabled). The frame passes its menu and update
// events on (with the command id, not the menu item id). UI thread only.
#pragma once

#include <functional>

#include "shell/FrameCommands.h"

class wxWindow;

namespace missivant {

class CViewManager;
class CInboxManager;
class IContactGroupStore;

class CFrameViewCommands {
public:
    CFrameViewCommands(wxWindow* frame, CViewManager& views, IFrameCommandsHost& host, ILauncher& launcher);

    // The open profile's inbox manager and contact store (null while none is open).
    void SetInboxSource(std::function<CInboxManager*()> inbox) { inbox_ = std::move(inbox); }
    void SetGroupStoreSource(std::function<IContactGroupStore*()> groups) { groups_ = std::move(groups); }

    // Whether `command` is one of these.
    static bool Handles(int command);
    // Runs it; false when it is not one of these (32874 only has its state here).
    bool Execute(int command);
    // Its state; false when it is not one of these.
    bool GetState(int command, bool& enabled, bool& checked) const;

    CFrameCommands& GetCommands() { return commands_; }

    // 32961: after the question, every record of the Deleted Items view purged
    // (nothing without that view, and no question when it holds nothing). True when it ran.
    bool EmptyDeletedItems();

private:
    wxWindow* frame_;
    CViewManager& views_;
    IFrameCommandsHost& host_;
    CFrameCommands commands_;
    std::function<CInboxManager*()> inbox_;
    std::function<IContactGroupStore*()> groups_;
};

}  // namespace missivant
