// The message commands of the contact views on the main window: a compose window
// addressed to the selected contacts or groups (standard, personalised and the
// two reply-link forms) and the Find and Manage window preset to the messages of
// the selected contact. Also the frame's messages to the folder tree's selected
// group, source or linked folder (a source, sub-group or folder addressed as itself),
// to the current view's selection, and its new personalised template.
#include "compose/ComposeOpeners.h"
#include "contacts/Collections.h"
#include "contacts/SearchFilter.h"
#include "contacts/ui/ContactViewFactory.h"
#include "contacts/ui/ContactViewFrame.h"
#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/FrameRules.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewTemplates.h"
#include "sources/LinkedContactSources.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"
#include "storage/SettingsFile.h"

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

// A message's addressing as the frame hands it to a compose window: the standard
// signature as the settings say, and the group line.
CTemplateEntry AddressedTemplate(const std::string& groupText) {
    CSettingsFile& settings = GetSettingsFile();
    CTemplateEntry templ;
    templ.SetGroups(groupText);
    templ.SetSignature(settings.GetValue(settings_keys::kStdSignature));
    templ.SetSignatureFlag(settings.GetInt(settings_keys::kUseStdSignature) != 0);
    return templ;
}

// The recipients a tree item of an external source, one of its sub-groups or a linked
// folder stands for: a source that is not split or one sub-group by its navigation
// name, every sub-group of a split source, a folder by its index (the item's data).
// False when the link behind the item is gone.
bool LinkedRecipientsOfTreeItem(ILinkedContactSources& linked, int kind, const std::string& text,
                                std::int32_t data, std::vector<CXDBSubGroupReference>& subGroups,
                                std::vector<COutlookFolderReference>& folders) {
    if (kind == folder_kind::kOutlookFolder) {
        COutlookFolderReference folder;
        if (!linked.GetFolderInfo(data, folder)) return false;
        folders.push_back(std::move(folder));
        return true;
    }
    CXDBSubGroupReference reference;
    if (linked.FindSubGroupReference(text, reference)) {
        subGroups.push_back(std::move(reference));
        return true;
    }
    if (kind != folder_kind::kExternalSource) return false;
    for (CXDBSubGroupReference& part : linked.GetSubGroupReferences())
        if (part.sourceName == text && part.subGroupIndex >= 0) subGroups.push_back(std::move(part));
    return !subGroups.empty();
}

// The messages to the tree's selected item: id, personalised, with a reply link.
struct TreeMessageCommand {
    int id;
    bool personalised;
    bool replyLink;
};
constexpr TreeMessageCommand kTreeMessageCommands[] = {
    {res::ID_NEW_TO_GROUP, false, false},
    {res::ID_NEW_TO_GROUP_ALT1, false, false},
    {res::ID_NEW_TO_GROUP_ALT2, false, false},
    {res::ID_NEW_PERS_TO_GROUP, true, false},
    {res::ID_NEW_PERS_TO_GROUP_ALT1, true, false},
    {res::ID_NEW_PERS_TO_GROUP_ALT2, true, false},
    {res::ID_NEW_REPLY_LINK_TO_GROUP, false, true},
    {res::ID_NEW_PERS_REPLY_LINK_TO_GROUP, true, true},
};

}  // namespace

bool CFrameSession::RunInListView(int id) {
    wxWindow* view = frame_.GetListWindow();
    if (view == nullptr) return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(view);
    return view->GetEventHandler()->ProcessEventLocally(event);
}

void CFrameSession::NewMessageToTreeItem(bool personalised, bool replyLink) {
    if (!session_.IsOpen() || pane_ == nullptr ||
        !CFrameRules::TakesTreeMessage(pane_->GetSelectedKind(), personalised))
        return;
    // The reply-link forms: the link among the tokens of a personalised message, or
    // appended to every message of a standard one.
    const ComposeWindowKind kind = replyLink ? (personalised ? ComposeWindowKind::ReplyLink
                                                             : ComposeWindowKind::ReplyLinkAuto)
                                             : (personalised ? ComposeWindowKind::Personalised
                                                             : ComposeWindowKind::Extended);
    const int selected = pane_->GetSelectedKind();
    if (selected == folder_kind::kExternalSource || selected == folder_kind::kExternalSubgroup ||
        selected == folder_kind::kOutlookFolder) {
        // A source, sub-group or linked folder is addressed as itself, already resolved,
        // so the message reaches its rows and a personalised one takes their fields from
        // the source's mapped columns.
        std::vector<CXDBSubGroupReference> subGroups;
        std::vector<COutlookFolderReference> folders;
        if (!LinkedRecipientsOfTreeItem(session_.GetContactStores().Linked(), selected,
                                        pane_->GetSelectedItemText(), pane_->GetSelectedItemData(), subGroups,
                                        folders)) {
            MessageBoxes().Show("Error. Unable to get a group reference.", BoxIcon::Warning);
            return;
        }
        OpenMessageToLinkedSources(kind, std::move(subGroups), std::move(folders));
        return;
    }
    CTemplateEntry templ = AddressedTemplate(pane_->GetSelectedItemText());
    templ.SetBatch(personalised);
    OpenMessageFromTemplate(templ, kind);
}

void CFrameSession::ShowStoredTemplate(const CTemplateEntry& entry, bool added) {
    auto* templates = dynamic_cast<CViewTemplates*>(views_->GetTemplatesView());
    if (templates == nullptr || !templates->IsLoaded()) return;  // filled from the file when first shown
    // A new template is the store's last record, so the list (in file order) ends with it.
    if (added)
        templates->InsertTemplateRow(entry, static_cast<int>(templates->GetItemCount()));
    else
        templates->UpdateTemplateRow(entry);
    views_->UpdateStatusBarCount(view_id::kTemplates);
}

void CFrameSession::NewMessageToSelection() {
    if (!session_.IsOpen()) return;
    switch (views_->GetModel().GetCurrentListView()) {
        case view_id::kTemplates:
            if (auto* templates = dynamic_cast<CViewTemplates*>(views_->GetTemplatesView());
                templates != nullptr && templates->IsLoaded() && templates->NewMessageFromSelected())
                return;
            break;
        case view_id::kHomePage:
            if (pane_ != nullptr && pane_->GetSelectedItem() != 0) {
                OpenMessageFromTemplate(AddressedTemplate(pane_->GetSelectedItemText()), ComposeWindowKind::Extended);
                return;
            }
            break;
        default:
            break;
    }
    OpenNewMessage(ComposeWindowKind::Extended);
}

void CFrameSession::InstallMessageCommands() {
    const auto whileOpen = [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); };
    // The list view's own message commands come first (the contact views address
    // their selected contacts and groups); the frame's act on the tree's item.
    for (const TreeMessageCommand& command : kTreeMessageCommands) {
        frame_.SetCommandHandler(command.id, [this, command] {
            if (!RunInListView(command.id)) NewMessageToTreeItem(command.personalised, command.replyLink);
        });
        frame_.SetCommandState(command.id, whileOpen);
    }
    frame_.SetCommandHandler(res::ID_NEW_TO_SELECTED, [this] {
        if (!RunInListView(res::ID_NEW_TO_SELECTED)) NewMessageToSelection();
    });
    frame_.SetCommandState(res::ID_NEW_TO_SELECTED, whileOpen);
    frame_.SetCommandHandler(res::ID_NEW_REPLY_LINK_GROUP, [this] {
        if (session_.IsOpen() && !RunInListView(res::ID_NEW_REPLY_LINK_GROUP))
            OpenNewMessage(ComposeWindowKind::ReplyLink);
    });
    frame_.SetCommandState(res::ID_NEW_REPLY_LINK_GROUP, whileOpen);
    frame_.SetCommandHandler(res::ID_NEW_PERS_TEMPLATE, [this] {
        if (session_.IsOpen())
            OpenTemplate(kComposeNewTemplate, CTemplateEntry(), ComposeWindowKind::Personalised);
    });
    frame_.SetCommandState(res::ID_NEW_PERS_TEMPLATE, whileOpen);
}

void CFrameSession::InstallContactViewFrame() {
    contactViewFrame_ = std::make_shared<CFrameContactMessages>(*this, session_);
    contactViews_->SetViewFrame(contactViewFrame_.get());
}

}  // namespace missivant
