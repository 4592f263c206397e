// The compose windows' reach into rich pages: the rich-page tools (editor, page
// list, validation) for the Lumi-card strip of the compose window.
#include <string>

#include "gateway/ServiceContext.h"
#include "gateway/TransferEnvironment.h"
#include "richpages/ui/RichPageTools.h"
#include "shell/ui/FrameSession.h"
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

}  // namespace missivant
