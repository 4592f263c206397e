/*
 * Turns a link word of the program's pages into a call on the frame. Dispatch hands the text to
 * FindLinkWord, which walks LinkWordTable from the top and stops at the first word it contains;
 * the entry found then goes to the target as a plain command or as an action. The order of the
 * table therefore decides the result.
 */
#include "shell/LinkWords.h"

#include "res/Commands.h"
#include "kit/BrowserRules.h"

namespace missivant {

const std::vector<LinkWord>& LinkWordTable() {
    using A = LinkAction;
    // A word that contains another one must stand above it: "import_contacts_xdb" also contains
    // "import_contacts", and below it would never be reached. The table is built once on first
    // use, so pointers to its entries stay valid after a lookup.
    static const std::vector<LinkWord> table = {
        {"view_group_contacts", A::Command, res::ID_VIEW_SUBGROUP_CONTACTS},
        {"import_contacts_xdb", A::Command, res::ID_IMPORT_FOLDER_CONTACTS},
        {"load_datasources", A::LoadDataSources, 0},
        {"refresh_datasources", A::RefreshDataSources, res::ID_REFRESH_LINKS},
        {"setup_xdboptions", A::Command, res::ID_SETTINGS},
        {"setup_outlook_options", A::Command, res::ID_OUTLOOK_OPTIONS},
        {"send_std_xdb", A::Command, res::ID_NEW_TO_GROUP_ALT2},
        {"send_prs_xdb", A::Command, res::ID_NEW_PERS_TO_GROUP_ALT2},
        {"add_datasource", A::AddDataSource, res::ID_NEW_EXTERNAL_LINK},
        {"send_std_vantiro", A::Command, res::ID_NEW_REPLY_LINK},
        {"send_prs_vantiro", A::Command, res::ID_NEW_REPLY_LINK_GROUP},
        {"send_std", A::Command, res::ID_NEW_MESSAGE},
        {"compose_richmessage", A::Command, res::ID_NEW_LUMICARD},
        {"send_prs", A::Command, res::ID_NEW_PERSONALIZED},
        {"create_contact", A::Command, res::ID_NEW_CONTACT},
        {"create_group", A::Command, res::ID_NEW_GROUP},
        {"import_contacts", A::Command, res::ID_IMPORT_CONTACTS},
        {"purchase_credits", A::Command, res::ID_PURCHASE_CREDITS},
        {"claim_credits", A::Command, res::ID_CLAIM_CREDITS},
        {"open_helpfile", A::Command, kHelpCommand},
        {"send_support_mail", A::Command, res::ID_EMAIL_SUPPORT},
        {"contact_details", A::OpenContactPage, 0},
        {"activate_outlook_contacts", A::Command, res::ID_LOAD_OUTLOOK_CONTACTS},
        {"refresh_outlook_contacts", A::RefreshOutlook, res::ID_RELOAD_OUTLOOK},
    };
    return table;
}

const LinkWord* FindLinkWord(std::string_view text) {
    // The word may stand anywhere in the text, so trailing parameters do not matter. Empty text
    // matches nothing and gives nullptr.
    for (const auto& entry : LinkWordTable())
        if (text.find(entry.word) != std::string_view::npos) return &entry;
    return nullptr;
}

bool CLinkCommandDispatcher::Dispatch(std::string_view text) {
    const LinkWord* entry = FindLinkWord(text);
    if (entry == nullptr) return false;
    // Actions also get the entry's command number, which is 0 for those that have none.
    if (entry->action == LinkAction::Command)
        target_.RunCommand(entry->command);
    else
        target_.RunAction(entry->action, entry->command);
    return true;
}

}  // namespace missivant
