/*
 * Answers the settings dialog's requests by passing them on to the profile session, the frame
 * commands and the main window. The constructor also registers the object as the opener of two
 * settings pages for composing, and the destructor withdraws it. Both page openers and the
 * settings command end in ShowSettings and differ only in the flags that reach RunConfigDialog.
 */
#include "shell/ui/FrameConfigHost.h"

#include <wx/dialog.h>

#include "account/ui/ConfigMainDlg.h"
#include "shell/FrameCommands.h"
#include "shell/ProfileSession.h"
#include "shell/ui/MainFrame.h"

namespace missivant {

CFrameConfigHost::CFrameConfigHost(CMainFrame& frame, CProfileSession& session, CFrameCommands& commands)
    : frame_(frame), session_(session), commands_(commands) {
    SetLongMessageSettingsPage(this);
    SetSenderIdSettingsPage(this);
}

CFrameConfigHost::~CFrameConfigHost() {
    // Withdrawn only while the registration still points here, so that a page registered later by
    // another object is left in place.
    if (&LongMessageSettingsPage() == this) SetLongMessageSettingsPage(nullptr);
    if (&SenderIdSettingsPage() == this) SetSenderIdSettingsPage(nullptr);
}

bool CFrameConfigHost::UpdateCustomFieldTitles() {
    return session_.GetContactStores().UpdateCustomFieldTitles();
}

void CFrameConfigHost::ReloadConnectionSettings() {
    if (session_.IsOpen()) session_.LoadInternetSettings();
}

CSenderIDManager* CFrameConfigHost::GetSenderIds() {
    // Null without an open profile and also for a placeholder one, so callers must test the
    // result.
    return session_.IsOpen() && !session_.IsPlaceholder() ? &session_.GetSenderIds() : nullptr;
}

CProfileManager* CFrameConfigHost::GetProfiles() {
    return &session_.GetProfiles();
}

void CFrameConfigHost::RequestNewSenderId() {
    commands_.OnChangeSenderId();
}

void CFrameConfigHost::ShowStaticMessage(const std::string& text) {
    frame_.ShowStaticMessage(wxString::FromUTF8(text));
}

void CFrameConfigHost::CloseStaticMessage() {
    frame_.CloseStaticMessage();
}

bool CFrameConfigHost::Show() {
    ConfigSinglePageFlags flags;
    flags.longMessagesOnly = true;
    ShowSettings(flags);
    // True says that the dialog was run, not that it was accepted: the result of ShowSettings is
    // dropped.
    return true;
}

bool CFrameConfigHost::ShowSenderIdPage() {
    ConfigSinglePageFlags flags;
    flags.senderIdsOnly = true;
    ShowSettings(flags);
    return true;
}

int CFrameConfigHost::ShowSettings(const ConfigSinglePageFlags& flags) {
    return RunConfigDialog(&frame_, this, flags);
}

}  // namespace missivant
