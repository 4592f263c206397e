// The compose windows' reach into rich pages and the reply-link commands of the
// frame session: the rich-page tools (editor, page list, validation) for the
// Lumi-card strip of the compose window, and the contact views' reply-link
// message commands (33136 the window with the link token, 33138 the one that
// appends the link).
#include <string>

#include "compose/ComposeOpeners.h"
#include "contacts/ui/ContactViewFactory.h"
#include "contacts/ui/ContactViews.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferEnvironment.h"
#include "richpages/ui/RichPageTools.h"
#include "shell/ui/FrameSession.h"
#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// The account, connection and folders of the open profile (nothing while none is open).
bool RichEnvironment(RichEditorEnvironment& env) {
    env.richMessagesFolder = GetServiceContext().GetRichMessagesFolder();
    if (env.richMessagesFolder.empty()) return false;
    env.commonDataFolder = GetServiceContext().GetCommonDataFolder();
    env.account = {GetSettingsFile().GetUsername(), GetSettingsFile().GetPassword(),
                   GetServiceContext().GetSiteNumber()};
    env.connection = GetTransferEnvironment().ConnectionSettings();
    return true;
}

}  // namespace

// The list of published Lumi-cards and the page store reach these tools through
// SetPublishedPagePicker and SetPublishedPageNameLookup (richpages/ui/RichPageTools.h).
void CFrameSession::InstallRichPageTools() {
    static CRichPageTools tools(&RichEnvironment);
    SetRichPageTools(&tools);
}

void CFrameSession::InstallReplyLinkContactCommands(CContactFrameHooks& hooks) {
    hooks.hasMessageCommand = [this](int command) {
        return session_.IsOpen() &&
               (command == contact_cmd::kReplyLinkMessage || command == contact_cmd::kReplyLinkMessage2);
    };
    hooks.messageCommand = [this](int command, IQVRXContactCollection& contacts) {
        if (!session_.IsOpen()) return;
        std::string toText;
        CContactEntry entry;
        for (bool more = contacts.GetFirstContact(entry); more; more = contacts.GetNextContact(entry)) {
            if (!toText.empty()) toText.append("; ");
            toText.append(entry.GetDisplayText());
        }
        if (command == contact_cmd::kReplyLinkMessage)
            OpenNewMessage(ComposeWindowKind::ReplyLink, toText);
        else if (command == contact_cmd::kReplyLinkMessage2)
            OpenNewMessage(ComposeWindowKind::ReplyLinkAuto, toText);
    };
}

}  // namespace missivant
