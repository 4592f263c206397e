// The frame session's Lumi-card store: one store for the frame's life, bound to the
// profile while it is open. The rich-page editor registers published pages in it
// and deletes templates through it, the Lumi-card list mirrors it, and the editor's
// new-page options list the samples and the profile's templates.
#include "gateway/ServiceContext.h"
#include "kit/ui/FrameTabletDlg.h"
#include "richpages/LumicardStore.h"
#include "richpages/RichPageEditor.h"
#include "richpages/ui/LoadRMDlg.h"
#include "richpages/ui/NewRmOptionsDlg.h"
#include "richpages/ui/RichPageTools.h"
#include "richpages/ui/RichPageEditorOpener.h"
#include "shell/RichMessagesModel.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/RichViews.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// The Lumi-card list's way to the store. The list view is a window of the frame
// and may outlive the session, so the seam lives for the whole run; it is
// detached from the store when the session goes.
CLumicardStoreSeam& ListSeam() {
    static CLumicardStoreSeam seam;
    return seam;
}

CRichPageEditorOpener* InstalledOpener() {
    return dynamic_cast<CRichPageEditorOpener*>(&RichPageEditor());
}

}  // namespace

void CFrameSession::InstallLumicardStore() {
    lumicards_ = std::make_unique<CLumicardStore>();
    ListSeam().Attach(lumicards_.get());
    newPageOptions_ = std::make_unique<CNewRmOptions>([this] {
        CNewRmOptions::Folders folders;
        if (lumicards_ && !lumicards_->RichMessagesFolder().empty()) {
            folders.richMessagesFolder = lumicards_->RichMessagesFolder();
            folders.commonDataFolder = lumicards_->CommonDataFolder();
            folders.settings = &GetSettingsFile();
        }
        return folders;
    });
    if (richViews_) richViews_->SetLumicardStore(&ListSeam());
    if (CRichPageEditorOpener* opener = InstalledOpener()) {
        opener->SetStore(lumicards_.get());
        opener->SetNewPageOptions(newPageOptions_.get());
    }
    // The compose window's Lumi-card menu chooses among, and names, the published pages;
    // the chooser previews the selected page in a phone preview lent for the while.
    SetPublishedPagePicker([this](wxWindow* parent) {
        std::string name;
        std::int64_t id = 0;
        CLumicardStore* store = GetLumicardStore();
        if (store == nullptr) return std::string();
        auto* preview = new CFrameTabletDlg(parent);
        const bool chosen = ChoosePublishedLumicard(parent, *store, preview, name, id);
        preview->Hide();
        preview->Destroy();
        return chosen ? name : std::string();
    });
    SetPublishedPageNameLookup([this](std::int32_t richMessageId) {
        CLumicardStore* store = GetLumicardStore();
        if (store == nullptr || richMessageId <= 0) return std::string();
        store->Load();
        return store->GetName(static_cast<std::uint32_t>(richMessageId));
    });
}

void CFrameSession::UninstallLumicardStore() {
    SetPublishedPagePicker(nullptr);
    SetPublishedPageNameLookup(nullptr);
    if (CRichPageEditorOpener* opener = InstalledOpener()) {
        opener->SetStore(nullptr);
        opener->SetNewPageOptions(nullptr);
    }
    if (richViews_) richViews_->SetLumicardStore(nullptr);
    ListSeam().Attach(nullptr);
    if (lumicards_) lumicards_->Close();
}

void CFrameSession::OpenLumicardStore() {
    if (!lumicards_) return;
    const std::string folder = GetServiceContext().GetRichMessagesFolder();
    if (folder.empty()) return;
    lumicards_->Open(&GetSettingsFile(), folder, GetServiceContext().GetCommonDataFolder());
}

void CFrameSession::CloseLumicardStore() {
    if (lumicards_) lumicards_->Close();
}

CLumicardStore* CFrameSession::GetLumicardStore() const {
    return lumicards_ && !lumicards_->RichMessagesFolder().empty() ? lumicards_.get() : nullptr;
}

}  // namespace missivant
