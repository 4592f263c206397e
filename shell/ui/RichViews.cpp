/*
 * Builds list and content windows from numeric view ids and produces the card preview on demand.
 * The card list calls back with a name, PreviewLumicard has a preview written from the store's
 * folders, and the content view receives the resulting path.
 */
#include "shell/ui/RichViews.h"

#include "gateway/ServiceContext.h"
#include "shell/LumicardPreview.h"
#include "shell/RichMessagesModel.h"
#include "shell/ViewIds.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichMessages.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

CRichViewFactory::CRichViewFactory(CViewManager& views, RichPaneServices services)
    : views_(views), services_(std::move(services)), store_(&ILumicardStoreSeam::Null()) {}

void CRichViewFactory::SetLumicardStore(ILumicardStoreSeam* store) {
    store_ = store != nullptr ? store : &ILumicardStoreSeam::Null();
}

wxWindow* CRichViewFactory::MakeListView(wxWindow* parent, int id) {
    switch (id) {
        case view_id::kHomePage:
            return new CViewRichContent(parent, services_);
        case view_id::kRichMessages: {
            // The callback captures this factory, so the factory must outlive the list. The list
            // is given the store current at this moment; a later SetLumicardStore affects previews
            // but does not hand the list the new store.
            auto* list = new CViewRichMessages(parent, *store_,
                                               [this](const std::string& name) { PreviewLumicard(name); });
            list->SetStatusSink(statusSink_);
            return list;
        }
        default:
            return nullptr;
    }
}

wxWindow* CRichViewFactory::MakeContentView(wxWindow* parent, int contentId) {
    switch (contentId) {
        case content_id::kRichContent:
            return new CViewRichContent(parent, services_);
        case content_id::kRichMessageContent:
            return new CViewRichMessageContent(parent, services_.resourceUrl);
        default:
            return nullptr;
    }
}

void CRichViewFactory::PreviewLumicard(const std::string& name) {
    // The cast yields null both when there is no content view and when it is of another type;
    // either way no preview is written.
    auto* pane = dynamic_cast<CViewRichMessageContent*>(views_.GetRichMessageContentView());
    if (pane == nullptr) return;
    std::string path;
    // An empty name skips the writing and passes an empty path on. The accountName_ test matters
    // because calling an empty std::function throws.
    if (!name.empty()) {
        path =
            WriteLumicardPreview(store_->GetRichMessagesFolder(), store_->GetCommonDataFolder(), name,
                                 GetResourceLibrary().LoadString(25008), accountName_ ? accountName_() : "");
    }
    pane->ShowPreview(path);
}

}  // namespace missivant
