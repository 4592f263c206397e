// The main window's Find commands: the Find and Manage window opened plain (Find,
// Find and Manage) or with the contact clean-up presets (failed contacts, contacts
// in no group), each a new modeless window over the open profile.
#include <wx/utils.h>

#include "account/ProfileFolders.h"
#include "compose/ComposeOpeners.h"
#include "contacts/SearchSeams.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "contacts/ContactStores.h"
#include "contacts/SearchFilter.h"
#include "contacts/ui/SearchDlg.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ViewDeletedItems.h"
#include "shell/ui/ViewManager.h"
#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// What the Find and Manage windows ask of the main window.
class CFrameSearchHost final : public ISearchActionHost {
public:
    CFrameSearchHost(CMainFrame& frame, CViewManager& views) : frame_(frame), views_(views) {}
    bool IsDeletedItemsLoaded() override {
        CViewDeletedItems* view = DeletedItems();
        return view && view->IsLoaded();
    }
    bool DeletedItemsHasRow(std::int32_t position, std::uint32_t id) override {
        CViewDeletedItems* view = DeletedItems();
        return view && view->FindRowById(position, id) >= 0;
    }
    bool DeleteDeletedItemsRow(std::int32_t position, std::uint32_t id) override {
        CViewDeletedItems* view = DeletedItems();
        return view && view->DeleteRowById(position, id);
    }
    void ShowStaticMessage(const std::string& text) override {
        frame_.ShowStaticMessage(wxString::FromUTF8(text));
    }
    void CloseStaticMessage() override { frame_.CloseStaticMessage(); }

private:
    CViewDeletedItems* DeletedItems() {
        return dynamic_cast<CViewDeletedItems*>(views_.GetListView(kViewDeletedItems));
    }
    CMainFrame& frame_;
    CViewManager& views_;
};

// The compose windows the Find and Manage window opens: a new message to the contacts
// found (their display texts on the To line, which the window resolves), an Outbox
// or Draft message, a reply and a forward.
class CFrameSearchOpeners final : public ISearchComposeOpeners {
public:
    explicit CFrameSearchOpeners(CProfileSession& session) : session_(session) {}
    bool IsAvailable() const override { return session_.IsOpen(); }
    void NewMessageToContacts(IQVRXContactCollection* contacts, bool /*personalised*/) override {
        // Personalised messages are written in the same window: its tokens make them so.
        std::string toText;
        CContactEntry entry;
        if (contacts) {
            for (bool more = contacts->GetFirstContact(entry); more; more = contacts->GetNextContact(entry)) {
                if (!toText.empty()) toText.append("; ");
                toText.append(entry.GetDisplayText());
            }
        }
        OpenNewMessage(ComposeWindowKind::Extended, toText);
    }
    void OpenMessageInPersComposeDlg(const COutboxRow& row) override { OpenSearchResultInExtComposeDlg(row); }
    void OpenSearchResultInExtComposeDlg(const COutboxRow& row) override {
        if (session_.IsOpen()) OpenOutboxMessage(session_.GetOutbox(), row, ComposeWindowKind::Extended);
    }
    void ReplyOrForwardMessage(int mode, const std::string& sender, const std::string& text) override {
        const std::u16string body = Utf16FromUtf8(text);
        if (mode == kComposeReply)
            missivant::ReplyOrForwardMessage(kComposeReply, sender, body, GetServiceContext().GetMaxMessageChars());
        else
            missivant::ReplyOrForwardMessage(kComposeForward, std::nullopt, body,
                                             GetServiceContext().GetMaxMessageChars());
    }

private:
    CProfileSession& session_;
};

}  // namespace

void CFrameSession::InstallSearchOpeners() {
    searchOpeners_ = std::make_unique<CFrameSearchOpeners>(session_);
    SetSearchComposeOpeners(searchOpeners_.get());
}

void CFrameSession::OpenSearchDialog(const CSearchFilterParameters* preset) {
    if (!session_.IsOpen()) return;
    if (!searchHost_) searchHost_ = std::make_unique<CFrameSearchHost>(frame_, *views_);
    SearchDlgContext context;
    context.contacts = &session_.GetContactStores().Stores();
    context.inbox = &session_.GetInbox();
    context.outbox = &session_.GetOutbox();
    context.sent = &session_.GetSentbox();
    context.views = views_.get();
    context.dataFolder = GetSettingsFile().GetDataFolder();
    context.folders = ListFolders{GetSettingsFile().GetProfilesRoot(), GetProgramFolder()};
    context.mainWindow = searchHost_.get();
    CSearchDlg::Open(&frame_, context, preset);
}

void CFrameSession::InstallFindCommands() {
    for (const int id : {res::ID_FIND_AND_MANAGE, res::ID_FIND})
        frame_.SetCommandHandler(id, [this] { OpenSearchDialog(nullptr); });
    frame_.SetCommandHandler(res::ID_FIND_FAILED_CONTACTS, [this] {
        CSearchFilterParameters preset;
        preset.searchType = search::kTypeContacts;
        preset.valueKind = search::kKindFailPreset;
        preset.op = search::kOpGreater;
        preset.value.push_back('0');  // contacts with any failed delivery
        OpenSearchDialog(&preset);
    });
    frame_.SetCommandHandler(res::ID_FIND_UNALLOCATED_CONTACTS, [this] {
        CSearchFilterParameters preset;
        preset.searchType = search::kTypeContacts;
        preset.valueKind = search::kKindNoValue;
        preset.op = search::kOpNoGroup;
        OpenSearchDialog(&preset);
    });
    for (const int id : {res::ID_FIND_AND_MANAGE, res::ID_FIND, res::ID_FIND_FAILED_CONTACTS,
                         res::ID_FIND_UNALLOCATED_CONTACTS})
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
}

}  // namespace missivant
