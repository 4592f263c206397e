// CComposeBase: the state every compose window keeps besides its controls: the
// mode it was opened in, the Outbox row being composed, the To and Group lines as
// typed and as resolved (ids and counts), the schedule, and the modified flag.
// The windows own one each and mirror their controls into it; the decisions on
// it (button captions, unsaved changes, resolving, schedule text) live here so
// they are tested without a window. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "compose/MessageBuilder.h"
#include "gateway/OutboxRow.h"

namespace missivant {

class CContactStores;
class IRecipientChooser;

class CComposeBase {
public:
    // Captions of the line buttons.
    static constexpr const char* kToCaption = "To...";
    static constexpr const char* kGroupCaption = "Group...";
    static constexpr const char* kCheckCaption = "Check...";

    // True when To, Group and body are all empty.
    bool IsEmpty() const;
    // New: anything in the lines or the body; FromTemplate: the modified flag, unless
    // the user emptied everything; every other mode: the modified flag.
    bool HasUnsavedChanges() const;

    // The To (Group) line was edited: it is no longer resolved, the window is
    // modified (once it is ready), and the button caption to show is returned
    // ("Check..." while the line holds text, "To..." / "Group..." when empty).
    std::string OnToEdited(const std::string& text);
    std::string OnGroupEdited(const std::string& text);

    // Resolves the lines (a resolved line is free). The line text becomes the
    // resolved form; true when every entry resolved.
    bool ResolveTo(CContactStores& stores, IRecipientChooser& chooser);
    bool ResolveGroups(CContactStores& stores, IRecipientChooser& chooser, bool checkEmpty);
    // The lines rebuilt from chosen ids (the selection dialog): found contacts'
    // display texts (groups' names, then the sub-groups' and folders' names), each
    // followed by "; ". Ids not found are dropped.
    void SetToContacts(CContactStores& stores, const std::vector<std::uint32_t>& ids);
    void SetGroups(CContactStores& stores, const std::vector<std::uint32_t>& ids,
                   const std::vector<CXDBSubGroupReference>& subGroups = {},
                   const std::vector<COutlookFolderReference>& folders = {});

    // What the resolved lines address, for building the message.
    ComposeRecipients Recipients() const;

    // The schedule label: "Will be delivered ..." when scheduled, else empty.
    std::string ScheduleText() const;
    void SetSchedule(bool scheduled, std::int64_t time);

    // The lines a window opens with (mode and row already set): the request's To
    // line (and the sources and folders it addresses) for a new message or a reply,
    // else the row's lines; an Outbox message or a draft takes the recipients stored
    // beside it, resolved with their ids. A line holding text not yet resolved awaits
    // its check.
    void OpenLines(const ComposeRequest& request, CContactStores* stores, const std::string& dataFolder);

    // Everything the recipients reached, for the "no recipient" checks.
    int RecipientTotal() const { return toCount + groupMemberTotal; }

    ComposeMode mode = kComposeNew;
    COutboxRow row;
    bool modified = false;
    bool ready = false;  // set once the window is filled; edits before are not changes
    std::string toText;
    std::string groupText;
    std::u16string body;
    std::vector<std::uint32_t> toContactIds;
    std::vector<std::uint32_t> groupIds;
    std::vector<CXDBSubGroupReference> subGroupRefs;
    std::vector<COutlookFolderReference> folderRefs;
    int toCount = 0;
    int groupMemberTotal = 0;
    bool toResolved = false;
    bool groupsResolved = false;
    bool toCheckPending = false;
    bool groupCheckPending = false;
};

}  // namespace missivant
