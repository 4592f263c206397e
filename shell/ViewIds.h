// The ids the view manager, the navigation pane and the frame's view commands
// share: list and content view ids, folder-tree kinds, the tree control, the
// menu resources of the tree and status-bar panes, and the command ids these
// menus and handlers send. The command ids are the frame's; they are repeated
// here until the frame's command header is the one place that holds them.
#pragma once

namespace missivant {

// List view ids (row 0 of the main window). 1 to 5 are the message folders of
// gateway/BoxViews.h (kViewInbox ...).
namespace view_id {
inline constexpr int kNone = 0;
inline constexpr int kInbox = 1;
inline constexpr int kOutbox = 2;
inline constexpr int kSentItems = 3;
inline constexpr int kDrafts = 4;
inline constexpr int kDeletedItems = 5;
inline constexpr int kContacts = 6;
inline constexpr int kContactsGroup = 7;
inline constexpr int kPurgedContacts = 8;
inline constexpr int kGroups = 9;
inline constexpr int kTemplates = 10;
inline constexpr int kExternalSource = 11;
inline constexpr int kExternalSubgroup = 13;
inline constexpr int kInteract = 14;
inline constexpr int kHomePage = 15;
inline constexpr int kOutlookFolder = 17;
inline constexpr int kRichMessages = 20;
}  // namespace view_id

// Content view ids (row 1).
namespace content_id {
inline constexpr int kNone = 0;
inline constexpr int kMessage = 1;
inline constexpr int kRichContent = 2;
inline constexpr int kRichMessageContent = 3;
}  // namespace content_id

// Kinds of the folder-tree items: the list view id for the folders, and these.
namespace folder_kind {
inline constexpr int kHome = 0;
inline constexpr int kExternalRoot = 11;
inline constexpr int kExternalSource = 12;
inline constexpr int kExternalSubgroup = 13;
inline constexpr int kOutlookRoot = 16;
inline constexpr int kOutlookFolder = 17;
}  // namespace folder_kind

// The folder tree control.
inline constexpr int kFolderTreeControlId = 643;

// Menu resources of the tree items and the status-bar panes.
namespace menu_id {
inline constexpr int kGroupsFolder = 1350;
inline constexpr int kStatusUser = 27059;
inline constexpr int kStatusCredits = 27039;
inline constexpr int kStatusConnection = 27041;
inline constexpr int kContactsFolder = 27066;
inline constexpr int kTemplatesFolder = 27070;
inline constexpr int kDeletedItemsFolder = 27071;
inline constexpr int kGroupItem = 27072;
inline constexpr int kExternalSource = 27074;
inline constexpr int kExternalRoot = 27076;
inline constexpr int kExternalSubgroup = 27079;
inline constexpr int kExternalDividedSource = 27080;
inline constexpr int kOutlookFolder = 27081;
inline constexpr int kOutlookRoot = 27082;
inline constexpr int kInboxFolder = 27083;
inline constexpr int kRichMessagesFolder = 28005;
}  // namespace menu_id

// Commands the view manager, the tree and the frame's view commands use.
namespace command_id {
inline constexpr int kFaq = 2000;
inline constexpr int kEmailSupport = 2001;
inline constexpr int kTestConnectivity = 2002;
inline constexpr int kWebSite = 2004;
inline constexpr int kItemProperties = 2100;
inline constexpr int kFindFailedContacts = 3100;
inline constexpr int kRefreshItem = 3300;
inline constexpr int kRemoveLink = 3301;
inline constexpr int kMessageToExternalGroup = 3302;
inline constexpr int kImportFolderContacts = 3303;
inline constexpr int kNewExternalLink = 3305;
inline constexpr int kUserPaneMenu = 8001;
inline constexpr int kCreditsPaneMenu = 8002;
inline constexpr int kConnectionPaneMenu = 8003;
inline constexpr int kMoveToFolder = 32772;
inline constexpr int kTogglePreviewPane = 32774;
inline constexpr int kNewContact = 32791;
inline constexpr int kNewGroup = 32792;
inline constexpr int kPurchaseCredits = 32842;
inline constexpr int kClaimCredits = 32843;
inline constexpr int kRegister = 32844;
inline constexpr int kWebPortal = 32846;
inline constexpr int kManageRules = 32869;
inline constexpr int kContactAction = 32874;
inline constexpr int kLogOut = 32875;
inline constexpr int kDeleteAllContacts = 32888;
inline constexpr int kAccountSettings = 32891;
inline constexpr int kStandardTemplate = 32945;
inline constexpr int kPersonalisedTemplate = 32946;
inline constexpr int kEmptyDeletedItems = 32961;
inline constexpr int kPersonalisedExternalMessage = 33005;
inline constexpr int kViewSubgroupContacts = 33009;
inline constexpr int kLoadOutlookContacts = 33054;
inline constexpr int kEditTreeGroup = 33071;
inline constexpr int kPersonalisedGroupMessage = 33072;
inline constexpr int kGroupMessage = 33073;
inline constexpr int kSplitGroups = 33075;
inline constexpr int kNewInboxRule = 33097;
inline constexpr int kManageInboxRules = 33098;
inline constexpr int kFindUnallocatedContacts = 33114;
inline constexpr int kDeleteViewedGroup = 33126;
inline constexpr int kDeleteViewedGroupAndContacts = 33127;
inline constexpr int kOpenDataFolder = 33130;
inline constexpr int kOpenAppFolder = 33131;
inline constexpr int kNewRichMessage = 34005;
}  // namespace command_id

// Menu items and command events of the toolkit take ids below 0x7fff only: a
// command at or above it travels as command - 0x8000 (the frame's command table
// uses the same rule and maps such ids back).
inline constexpr int kMenuItemIdLimit = 0x7fff;
inline constexpr int kMenuItemIdOffset = 0x8000;
constexpr int MenuItemIdOf(int command) {
    return command < kMenuItemIdLimit ? command : command - kMenuItemIdOffset;
}

}  // namespace missivant
