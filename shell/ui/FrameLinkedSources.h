// CFrameLinkedSources: the main window's side of the linked contact folders and
// the external sources (the link's and the source manager's host): their items in
// the navigation pane, the pane's list of them, their views in the contact view
// factory and the static wait message. Installed by the frame session for its
// lifetime. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "shell/FolderTreeModel.h"
#include "sources/LinkedContactSources.h"

namespace missivant {

class CContactViewFactory;
class CMainFrame;
class CShortcutPaneMail;
class CViewManager;

class CFrameLinkedSources final : public IXDBManagerHost, public IOutlookLinkHost {
public:
    CFrameLinkedSources(CMainFrame& frame, CLinkedContactSources& linked, CContactViewFactory& views,
                        CViewManager& manager, CShortcutPaneMail* pane);
    ~CFrameLinkedSources() override;
    CFrameLinkedSources(const CFrameLinkedSources&) = delete;
    CFrameLinkedSources& operator=(const CFrameLinkedSources&) = delete;

    // The pane's items of the sources and folders as they are now.
    std::vector<CExternalSourceItem> SourceItems();
    std::vector<COutlookFolderItem> FolderItems();
    static std::vector<COutlookFolderItem> FolderItems(const COutlookFolders& folders);
    // The contacts of sub-group `subGroup` of source `source` in the sub-group view,
    // the sub-group loaded first when it is not yet.
    void ShowSubgroupContacts(int source, int subGroup);

    // IXDBManagerHost.
    void ShowStaticMessage(const std::string& text) override;
    void CloseStaticMessage() override;
    void RebuildExternalContacts(bool expand) override;

    // IOutlookLinkHost (CloseStaticMessage as above).
    bool AddOutlookFolders(const COutlookFolders& folders) override;
    void RemoveOutlookFolders() override;
    bool RemoveOutlookViews() override;
    bool RefillFolderView(const COutlookFolder& folder) override;
    int GetSelectedFolderIndex() override;

private:
    CMainFrame& frame_;
    CLinkedContactSources& linked_;
    CContactViewFactory& views_;
    CViewManager& manager_;
    CShortcutPaneMail* pane_;
};

}  // namespace missivant
