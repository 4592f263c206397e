// The conversation windows and the reminder of the frame session: the registry
// over the open profile's boxes and contacts, fed by the view manager's notices of
// a new Inbox row and of a sent message's status, counted by the frame's tick,
// opened by Show Conversation from the contact views and the Inbox, and closed
// when the profile closes and at exit; and the Remind Me command.
#include <wx/app.h>

#include "compose/ConversationWindows.h"
#include "compose/RemindMe.h"
#include "compose/ui/ConversationViewDlg.h"
#include "compose/ui/DlgRemindMe.h"
#include "res/Commands.h"
#include "shell/IncomingMessageNotice.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ViewInbox.h"
#include "shell/ui/ViewManager.h"
#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

void CFrameSession::InstallConversations() {
    conversations_ = std::make_unique<CConversationWindows>();
    conversations_->SetStatusPane(
        [this](const std::string& text) { frame_.GetStatusPanes().SetMessageText(text.c_str()); });
    ConversationWindowHooks hooks;
    hooks.checkInbox = [this] { SendReceive(); };
    hooks.statusMessage = [this](const std::string& text) {
        frame_.GetStatusPanes().SetMessageText(text.c_str());
    };
    conversations_->SetWindowFactory(MakeConversationWindowFactory(
        [this]() -> std::optional<ConversationServices> {
            if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return std::nullopt;
            ConversationServices services;
            services.outbox = &session_.GetOutbox();
            services.sentbox = &session_.GetSentbox();
            services.inbox = &session_.GetInbox();
            services.stores = &session_.GetContactStores().Stores();
            services.dataFolder = GetSettingsFile().GetDataFolder();
            return services;
        },
        std::move(hooks)));
    conversationLink_ = std::make_unique<CConversationWindowsLink>(*conversations_);
    views_->GetIncomingNotice().SetConversationWindows(conversationLink_.get());

    frame_.SetCommandHandler(res::ID_SHOW_CONVERSATION, [this] { ShowConversation(); });
    frame_.SetCommandState(res::ID_SHOW_CONVERSATION, [this](wxUpdateUIEvent& event) {
        const int view = views_->GetModel().GetCurrentListView();
        event.Enable(session_.IsOpen() && (view == view_id::kContacts || view == view_id::kExternalSource ||
                                           view == view_id::kInbox));
    });
    frame_.SetCommandHandler(res::ID_REMIND_ME, [this] { RemindMe(); });
    frame_.SetCommandState(res::ID_REMIND_ME,
                           [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
}

int CFrameSession::GetConversationWindowCount() {
    return conversations_ ? conversations_->GetCount() : 0;
}

void CFrameSession::ShowConversation() {
    if (!session_.IsOpen()) return;
    // The contact views hand out their selected contacts, the Inbox its selected senders.
    auto* selection = dynamic_cast<IQVRXContactCollection*>(frame_.GetListWindow());
    CContactEntry contact;
    if (selection == nullptr || !selection->GetFirstContact(contact)) return;
    CConversationFilter filter;
    filter.contactId = contact.GetContactID();
    if (filter.contactId <= 1) filter.contactId = ContactIdFromNumber(contact.GetMobileNumber());
    filter.contact = contact;
    // From the Inbox the message clicked is in the window, answer or not.
    if (auto* inbox = dynamic_cast<CViewInbox*>(selection)) {
        const std::vector<int> selected = inbox->Model().GetSelectedIndexes();
        if (!selected.empty())
            filter.inboxMessageId = static_cast<std::int32_t>(inbox->Model().GetMessageId(selected.front()));
    }
    conversations_->Open(filter, &frame_);
}

void CFrameSession::RemindMe() {
    if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return;
    RemindMeServices services;
    services.outbox = &session_.GetOutbox();
    services.stores = &session_.GetContactStores().Stores();
    services.dataFolder = GetSettingsFile().GetDataFolder();
    CDlgRemindMe dialog(&frame_, services);
    CentreOnOwner(&dialog);
    dialog.ShowModal();
}

}  // namespace missivant
