// The message commands of the contact views on the main window: a compose window
// addressed to the selected contacts or groups (standard, personalised and the
// two reply-link forms) and the Find and Manage window preset to the messages of
// the selected contact.
#include "compose/ComposeOpeners.h"
#include "contacts/Collections.h"
#include "contacts/SearchFilter.h"
#include "contacts/ui/ContactViewFactory.h"
#include "contacts/ui/ContactViewFrame.h"
#include "shell/ui/FrameSession.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"

namespace missivant {

namespace {

ComposeWindowKind WindowOf(ContactMessageKind kind) {
    switch (kind) {
        case ContactMessageKind::Personalised:
            return ComposeWindowKind::Personalised;
        case ContactMessageKind::ReplyLink:
            return ComposeWindowKind::ReplyLink;
        case ContactMessageKind::ReplyLinkAuto:
            return ComposeWindowKind::ReplyLinkAuto;
        case ContactMessageKind::Standard:
        default:
            return ComposeWindowKind::Extended;
    }
}

class CFrameContactMessages final : public IContactViewFrame {
public:
    explicit CFrameContactMessages(CFrameSession& frame, CProfileSession& session)
        : frame_(frame), session_(session) {}

    bool IsAvailable() const override { return session_.IsOpen(); }

    void NewMessageToContacts(IQVRXContactCollection& contacts, ContactMessageKind kind) override {
        std::string toText;
        CContactEntry entry;
        for (bool more = contacts.GetFirstContact(entry); more; more = contacts.GetNextContact(entry))
            Append(toText, entry.GetDisplayText());
        Open(kind, toText);
    }

    void NewMessageToGroups(IQVRXGroupCollection& groups, bool personalised) override {
        std::string toText;
        CGroupEntry group;
        for (bool more = groups.GetFirstGroup(group); more; more = groups.GetNextGroup(group))
            Append(toText, group.GetName());
        Open(personalised ? ContactMessageKind::Personalised : ContactMessageKind::Standard, toText);
    }

    void FindMessages(const CContactEntry* contact) override {
        if (contact == nullptr) {
            frame_.OpenSearchDialog(nullptr);
            return;
        }
        CSearchFilterParameters preset;
        preset.searchType = search::kTypeMessages;
        preset.valueKind = search::kKindMobile;
        preset.op = search::kOpExactly;
        CContactEntry entry = *contact;
        preset.value = entry.GetDisplayText();
        frame_.OpenSearchDialog(&preset);
    }

private:
    static void Append(std::string& toText, const std::string& text) {
        if (!toText.empty()) toText.append("; ");
        toText.append(text);
    }
    void Open(ContactMessageKind kind, const std::string& toText) {
        if (!session_.IsOpen() || OpenNewMessage(WindowOf(kind), toText)) return;
        // A window that cannot be made gives its place to the plainer one.
        if (kind == ContactMessageKind::Personalised)
            OpenNewMessage(ComposeWindowKind::Extended, toText);
        else if (kind == ContactMessageKind::ReplyLink)
            OpenNewMessage(ComposeWindowKind::ReplyLinkAuto);
    }

    CFrameSession& frame_;
    CProfileSession& session_;
};

}  // namespace

void CFrameSession::InstallContactViewFrame() {
    contactViewFrame_ = std::make_shared<CFrameContactMessages>(*this, session_);
    contactViews_->SetViewFrame(contactViewFrame_.get());
}

}  // namespace missivant
