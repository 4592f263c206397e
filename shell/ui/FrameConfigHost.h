// The settings dialog's way into the application: the contact views' custom
// field titles, the connection settings in use, the sender ids and profiles, the
// account's sender-ID page and the main window's "please wait" line. It also
// opens the dialog on its "Long Messages" and "Sender ID's" pages for composing.
// UI thread only.
#pragma once

#include <memory>

#include "account/ConfigDialog.h"
#include "compose/MessageLength.h"
#include "compose/SenderIdChoice.h"

namespace missivant {

class CMainFrame;
class CProfileSession;
class CFrameCommands;

class CFrameConfigHost final : public IConfigHost,
                               public ILongMessageSettingsPage,
                               public ISenderIdSettingsPage {
public:
    CFrameConfigHost(CMainFrame& frame, CProfileSession& session, CFrameCommands& commands);
    // Takes itself back from composing.
    ~CFrameConfigHost() override;

    // IConfigHost
    bool UpdateCustomFieldTitles() override;
    void ReloadConnectionSettings() override;
    CSenderIDManager* GetSenderIds() override;
    CProfileManager* GetProfiles() override;
    void RequestNewSenderId() override;
    void ShowStaticMessage(const std::string& text) override;
    void CloseStaticMessage() override;

    // ILongMessageSettingsPage: the dialog on its "Long Messages" page.
    bool Show() override;
    // ISenderIdSettingsPage: the dialog on its "Sender ID's" page.
    bool ShowSenderIdPage() override;

    // The settings command: the whole dialog (or one page); the dialog's result.
    int ShowSettings(const ConfigSinglePageFlags& flags = {});

private:
    CMainFrame& frame_;
    CProfileSession& session_;
    CFrameCommands& commands_;
};

}  // namespace missivant
