// Command and menu ids the folder list views handle themselves (the main frame
// routes them to the view that has the focus). Kept here, in their own namespace,
// so that the list views do not depend on the frame's command header; the values
// are the program's fixed command numbers.
#pragma once

namespace missivant::listids {

// Menu items of the toolkit take ids below kMenuIdLimit only: a command at or above it
// stands in a menu as command - kMenuIdOffset, an id no command uses.
inline constexpr int kMenuIdLimit = 0x7fff;
inline constexpr int kMenuIdOffset = 0x8000;
constexpr int MenuIdOf(int command) {
    return command < kMenuIdLimit ? command : command - kMenuIdOffset;
}

inline constexpr int kCmdDelete = 32773;
inline constexpr int kCmdReply = 32781;
inline constexpr int kCmdForward = 32783;
inline constexpr int kCmdViewMessageStatus = 32830;
inline constexpr int kCmdUndeleteSelected = 32833;
inline constexpr int kCmdEditMessage = 32847;
inline constexpr int kCmdEditDraft = 32852;
inline constexpr int kCmdGetDeliveryReport = 32868;
inline constexpr int kCmdShowConversation = 32874;
inline constexpr int kCmdMarkUnread = 33088;
inline constexpr int kCmdMarkRead = 33089;
inline constexpr int kCmdAddToContacts = 33090;
inline constexpr int kCmdAddToContactsAndGroups = 33092;
inline constexpr int kCmdEditContact = 33093;
inline constexpr int kCmdResubmitReplyLink = 33140;
inline constexpr int kCmdReplyWithLink = 33183;
inline constexpr int kCmdPrint = 57607;
inline constexpr int kCmdPrintDirect = 57608;
inline constexpr int kCmdPrintPreview = 57609;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdSelectAll = 57642;

inline constexpr int kCmdRenameTemplate = 32931;
inline constexpr int kCmdEditTemplate = 32932;
inline constexpr int kCmdNewMessageFromTemplate = 32934;
inline constexpr int kCmdNewStandardTemplate = 32945;
inline constexpr int kCmdNewPersonalizedTemplate = 32946;

// Context menus.
inline constexpr int kMenuSentItems = 27006;
inline constexpr int kMenuDeletedItems = 27007;
inline constexpr int kMenuDrafts = 27008;
inline constexpr int kMenuTemplates = 27069;
inline constexpr int kMenuOutbox = 27009;
inline constexpr int kMenuInbox = 27010;

// Image strips of the message lists.
inline constexpr int kBitmapMessageImages = 12001;
inline constexpr int kBitmapInboxImages = 12002;

}  // namespace missivant::listids
