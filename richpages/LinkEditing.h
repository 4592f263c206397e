// The rules of the page editor's action links and of their five dialogs, kept
// apart from the windows so they can be checked without a display:
//
// - what "Lumi-card Action" does with the editor's selection (PlanLumicardAction);
// - the ready-made answer links of the action button's menu;
// - the selector's presets per link type and its help pages;
// - the link-properties dialog's layout per link kind, its "After selection:" rows
//   and its OK rule;
// - the advanced dialog's opening and OK rule (the flags it rebuilds);
// - the page linker's link text taken from a chosen page name, and its OK rule;
// - the page-to-page anchor and the page ID of a page name.
//
// Tag and flag tests ignore letter case: the web engine writes tag names in lower
// case, and anchors of older pages carry them in upper case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "richpages/ActionLink.h"

namespace missivant {

// --- Texts shared by the editor and the dialogs -----------------------------------

inline constexpr char kImageLinkAdviceText[] =
    "To link to an image, or to edit an existing image link, please first select the entire image by "
    "dragging the selection over the image area.\n\nA correctly selected image will appear washed out or "
    "blued.";
inline constexpr char kHiddenContentText[] =
    "Your selection might include hidden content used for formatting.\n\nIf formatting or behaviour looks "
    "wrong after completion of this task, then do Ctrl-Z to undo your changes and then try to select again "
    "by not including white space.";
inline constexpr char kRequiredFieldsText[] = "Please complete all required fields.";
inline constexpr char kPageLinkerRequiredText[] =
    "Please type link text, for example 'Click Here' and also select a published page by clicking the "
    "browse button.";
// The example web address the link dialogs show.
inline constexpr char kExampleWebAddress[] = "http://www.example.com";
// The reporting code accepts at most this many characters.
inline constexpr std::size_t kReportingCodeMaxChars = 50;
// The advanced dialog's response link text and response action accept at most this many.
inline constexpr std::size_t kResponseFieldMaxChars = 255;

// --- The editor's selection and the "Lumi-card Action" decision ---------------------

// The type of the document's selection: nothing selected (a caret), text, or one
// picture selected as an object (clicked).
enum class SelectionType { None, Text, Control };
// "None", "Text" or "Control" (anything else: None).
SelectionType SelectionTypeOf(std::string_view name);

// What "Lumi-card Action" does with the selection.
enum class LumicardActionStep {
    Nothing,        // nothing to do (no selection, or the user cancelled)
    ImageAdvice,    // a clicked picture: tell the user to select it by dragging
    LinkInfo,       // run the link-properties dialog with `link`
    Selector,       // run the selector with `link`
    PageLinker,     // run the page linker with `link.linkText` and the page `pageId`
    Advanced,       // run the advanced dialog with `link`
    FormattedLink,  // formatted text: paste FormattedSelectionLink at once (asks a missing code first)
};

struct LumicardActionPlan {
    LumicardActionStep step = LumicardActionStep::Nothing;
    CRMActionLink link;
    std::uint32_t pageId = 0;  // PageLinker: the page the link opens now
};

// The decision over the selection. `haveSelection` is false when no text range could
// be made over the selection. `text` and `html` are the selection's plain text and
// HTML as read (trimmed here). `askHiddenContent` is asked (true = go on) when the
// selection holds paragraphs with styles; null answers "go on".
LumicardActionPlan PlanLumicardAction(SelectionType type, bool haveSelection, std::string text,
                                      std::string html, std::string_view reportingCode,
                                      const std::function<bool()>& askHiddenContent = {});

// The link made at once from a formatted selection: its HTML as the link text, and
// the answer value "<code>: " with the first 200 characters of the selection's plain
// text (the sender's Inbox shows that value, so it carries no markup).
CRMActionLink FormattedSelectionLink(std::string_view text, std::string_view html, std::string_view code);

// --- The action button's menu of ready-made answers --------------------------------

namespace canned {
inline constexpr int kMenu = 28035;
inline constexpr int kTitle = 36021;  // "Canned Responses" (does nothing)
inline constexpr int kYes = 36011;
inline constexpr int kNo = 36012;
inline constexpr int kMessageUs = 36013;
inline constexpr int kPageLink = 36015;  // runs the page linker instead
inline constexpr int kOptOut = 36016;
inline constexpr int kCancel = 36019;  // does nothing
}  // namespace canned

struct CannedMenuItem {
    int id;  // 0: separator
    const char* label;
};
// The menu's items in order.
const std::vector<CannedMenuItem>& CannedAnswerMenu();
// The link of a ready-made answer (Yes, No, Message Us, Opt-Out) with the page's
// reporting code; false for the other items.
bool CannedAnswerLink(int item, std::string_view reportingCode, CRMActionLink& link);

// --- Page-to-page links -------------------------------------------------------------

// "<a href="rmaction.aspx?av=<id>&af=pagelink;"><text></a>".
std::string PageLinkAnchor(std::uint32_t richMessageID, std::string_view linkText);
// The number at the start of an answer value (0 when none).
std::uint32_t LeadingPageId(std::string_view av);
// The rich-message ID stored in the page file of that name in the folder; 0 when
// the file does not load.
std::int32_t GetLumicardIDByName(std::string_view richMessagesFolder, std::string_view name);

// --- The selector --------------------------------------------------------------------

enum class SelectorLinkType { UserSelection = 0, PageToPage, InternetMessage, OptOut, EMail, Custom };
inline constexpr int kSelectorLinkTypes = 6;
// The radio button's text of a link type; "" out of range.
const char* SelectorTypeLabel(int linkType);
// The help page's file name of a link type; "" out of range.
const char* SelectorHelpPage(int linkType);
// The help page embedded in the program (shown when the data folder has none).
std::string_view EmbeddedLinkHelpPage(std::string_view fileName);

// "Next >>" of the selector for types other than page-to-page: the presets written
// into `link` and the labels of the properties dialog. False for page-to-page (and
// out of range): the selector then runs the editor's page-link command instead.
struct SelectorPresets {
    std::string label1Text;
    std::string label2Text;
};
bool PrepareSelectorLink(int linkType, CRMActionLink& link, SelectorPresets& presets);

// --- The link-properties dialog ------------------------------------------------------

// The "After selection:" rows and the response actions they write.
enum AfterRow { kAfterSelf = 0, kAfterPage = 1, kAfterMaster = 2, kAfterUrl = 3 };
std::string AfterRowText(int row);
int AfterRowOfResponse(std::string_view rr);
// The value between the first two ";" of a response action (page ID or address).
std::string ResponseValue(std::string_view rr);
std::string ResponseOfAfterRow(int row, std::int64_t pageId, std::string_view address);

// What the dialog shows. Labels 1100, 1101 and 1102, edits 3024 (link text), 1605
// (second) and 1606 (third), the combo 1881, "Advanced..." and the browse button.
struct LinkInfoView {
    std::string caption;  // empty: keep "Generic Link Info"
    std::string label1, label2, label3;
    bool label2Shown = true, label3Shown = true;
    std::string linkText;
    bool linkTextEnabled = true;
    std::string second, third;
    bool secondShown = true, thirdShown = true;
    bool comboShown = false;
    int row = kAfterMaster;
    bool advancedShown = true;
    bool browseShown = true, browseEnabled = false;
    std::int64_t selectedPageId = 0;
};

// The kind of link the dialog lays out: the first of "ual;", "mul;", "mailto:",
// "optout;" and "http:" (or "https:") found in af; empty for none.
std::string LinkInfoKind(std::string_view af);
// Opening layout. `pageName` names a page ID (empty for an unknown one).
LinkInfoView OpenLinkInfo(const CRMActionLink& link, const std::string& label1Text,
                          const std::string& label2Text, const std::string& label3Text,
                          const std::string& thirdValue,
                          const std::function<std::string(std::int64_t)>& pageName);
// The combo's row rule (opening and every change of the row).
void ApplyAfterRow(LinkInfoView& view, int row);
// OK: writes the edits into the link; returns the message to show instead (and the
// link unchanged) when a required field is empty.
std::string AcceptLinkInfo(const LinkInfoView& view, CRMActionLink& link);
// "Advanced...": after the advanced dialog accepted `edited`, the view and link as
// they continue.
void AfterAdvanced(LinkInfoView& view, CRMActionLink& link, const CRMActionLink& edited);

// --- The advanced dialog ---------------------------------------------------------------

struct ActionFields {
    std::string actionText, reportingCode, responseLinkText, responseAction, responseMessage, confirmText;
    bool multiple = false, confirm = false;
    bool actionTextEnabled = true, reportingCodeEnabled = true, checksEnabled = true;
    bool pageLink = false, userSelection = false, optOut = false;
};
ActionFields OpenActionFields(const CRMActionLink& link);
// OK: the fields into the link; af rebuilt as "confirm;", "multiselect;", then the
// remembered "ual;", "pagelink;" and "optout;".
void AcceptActionFields(const ActionFields& fields, CRMActionLink& link);

// --- The page linker --------------------------------------------------------------------

// The link text made from a chosen page name: the part after " - " when that
// separator starts at character 26 to 34 and text follows it; trimmed.
std::string LinkTextOfPageName(std::string_view pageName);
// A page was chosen with "...": the page edit shows it; an empty link text takes
// LinkTextOfPageName and the dialog stays open (false); a filled one ends it (true).
bool PageLinkerPageChosen(std::string& linkText, std::string& pageName, const std::string& chosen);
// OK: both must be filled; the message to show otherwise, empty when accepted.
std::string AcceptPageLinker(std::string_view pageName, std::string_view linkText);

}  // namespace missivant
