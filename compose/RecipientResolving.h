// Turning typed To and Group lines into contacts and groups: the parser of typed
// lines, the name matchers and the resolvers. An entry that matches no single item
// goes to a chooser (the resolve dialog on screen; scripted in tests); a typed
// number with no match becomes a contact. The resolved line is each entry's text
// followed by "; ". UI thread only (the contact stores are the UI thread's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/LinkedSources.h"

namespace missivant {

class CContactStores;
class CGroupsManager;
class IQVRXContactCollection;

// Cuts a typed line at ";" (a "," counts as ";") into trimmed names, appended to
// `names`; an empty piece between two separators is an empty name. A line that is
// empty or starts with a separator gives none. Returns the number appended.
int ParseRecipients(std::string_view text, std::vector<std::string>& names);

// One candidate for a typed name.
struct RecipientCandidate {
    std::uint32_t id = 0;
    std::string text;  // the compared text: a contact's display text, a group's name
    int sourceIndex = -1;
    bool operator==(const RecipientCandidate&) const = default;
};

// The matching rules, ignoring case (UTF-8), over items walked in order: a text
// equal to the name is taken and ends the walk; with `wordRule`, so does a text
// that begins with the name and one space; a text that begins with the name is
// taken and the walk goes on. Returns the candidate count afterwards.
int MatchByName(const std::vector<std::pair<std::uint32_t, std::string>>& items, std::string_view name,
                bool wordRule, std::vector<RecipientCandidate>& candidates, int sourceIndex);
// Over a contact collection's display texts; a name written "(...)" loses its brackets.
int MatchContactsByName(IQVRXContactCollection& contacts, std::string_view name,
                        std::vector<RecipientCandidate>& candidates, int sourceIndex);
// Over the live groups' names.
int MatchGroupsByName(CGroupsManager& groups, std::string_view name,
                      std::vector<RecipientCandidate>& candidates, int sourceIndex);
// Over the names of external sources and sub-groups / of linked folders, without the
// word rule; the matching references are appended. Return the count afterwards.
int MatchExternalSubGroupsByName(const std::vector<CXDBSubGroupReference>& references, std::string_view name,
                                 std::vector<CXDBSubGroupReference>& candidates);
int MatchOutlookFoldersByName(const std::vector<COutlookFolderReference>& folders, std::string_view name,
                              std::vector<COutlookFolderReference>& candidates);

// What the chooser picked for a Group line entry: a group, or an external sub-group.
struct GroupChoice {
    std::optional<RecipientCandidate> group;
    std::optional<CXDBSubGroupReference> subGroup;
};

// Who decides an entry that is unknown or ambiguous (the resolve dialog).
class IRecipientChooser {
public:
    virtual ~IRecipientChooser() = default;
    // The chosen (or created) contact or group; nothing when cancelled.
    virtual std::optional<RecipientCandidate> Choose(const std::string& typedName,
                                                     const std::vector<RecipientCandidate>& candidates,
                                                     bool groupMode) = 0;
    // A Group line entry, offered with the matching groups and external sub-groups
    // (folders are not offered); nothing chosen when cancelled. By default the groups
    // alone are offered.
    virtual GroupChoice ChooseGroup(const std::string& typedName,
                                    const std::vector<RecipientCandidate>& groups,
                                    const std::vector<CXDBSubGroupReference>& /*subGroups*/) {
        return {Choose(typedName, groups, true), std::nullopt};
    }
};

struct ResolvedLine {
    std::string text;                // the line to show
    std::vector<std::uint32_t> ids;  // contact or group ids, in order
    std::vector<CXDBSubGroupReference> subGroups;  // Group line: external sources and sub-groups
    std::vector<COutlookFolderReference> folders;  // Group line: linked folders
    int resolvedCount = 0;
    int memberTotal = 0;  // Group line: the contacts of the resolved groups, sub-groups and folders
    bool allResolved = false;
};

// The To line: "+" removed, each entry matched against the internal contacts, then
// the contacts of each loaded linked folder, then those of each external source that
// is not split into sub-groups; a typed number made a contact. A typed number that
// matches a stored contact by its last nine digits but differs from its stored number
// replaces it only when the user agrees (the message goes to the typed number's
// contact either way).
ResolvedLine ResolveToLine(CContactStores& stores, std::string_view line, IRecipientChooser& chooser);
// The Group line: groups, external sources and sub-groups, and linked folders. With
// `checkEmpty`, each resolved entry without contacts is named in a notice ("This
// Group [%s] contains no Contacts. ...").
ResolvedLine ResolveGroupLine(CContactStores& stores, std::string_view line, IRecipientChooser& chooser,
                              bool checkEmpty);

// The To and Group lines of a message opened again, read from its msg_<id>_fs2.mlst
// (opened to read: a missing file gives empty lines). Contacts and groups that no
// longer exist are left out without a word, as are external sub-groups and linked
// folders no longer linked; a record of an unknown kind is reported and skipped. A
// line counts as resolved when it names at least one contact, or groups, sub-groups
// or folders with contacts.
struct LoadedRecipients {
    ResolvedLine to;
    ResolvedLine groups;
};
LoadedRecipients LoadRecipients(CContactStores& stores, const std::string& dataFolder,
                                const std::string& baseName);

}  // namespace missivant
