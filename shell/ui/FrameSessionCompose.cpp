// The compose windows' reach into rich pages: the rich-page tools (editor, page
// list, validation) for the Lumi-card strip of the compose window.
#include "richpages/ui/RichPageTools.h"
#include "shell/ui/FrameSession.h"

namespace missivant {

// The list of published Lumi-cards and the page store reach these tools through
// SetPublishedPagePicker and SetPublishedPageNameLookup (richpages/ui/RichPageTools.h).
void CFrameSession::InstallRichPageTools() {
    static CRichPageTools tools(&OpenProfileRichEnvironment);
    SetRichPageTools(&tools);
}

}  // namespace missivant
