/*
 * Holds the decisions behind the link dialogs, without any window code. PlanLumicardAction looks
 * at the selection and names the next step; the other functions fill a link with presets, turn it
 * into dialog fields and write the accepted fields back. The af text of a CRMActionLink steers
 * nearly all of this: it is a run of codes such as confirm; and ual; that are looked up as
 * substrings. What av, rm and rr hold depends on those codes, so each Open function and its Accept
 * partner must agree on the mapping. No state is kept between calls.
 */
#include "richpages/LinkEditing.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "richpages/Lumicard.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

bool Has(std::string_view text, std::string_view sub) {
    return FindNoCase(text, sub) >= 0;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // The piece compared is as long as the prefix, so a match at 0 means the two are equal apart
    // from case.
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && FindNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

// `html` without a "<P>" ... "</P>" wrapper.
std::string WithoutParagraph(std::string html) {
    // The length 7 is the two tags together, so they can't overlap. A paragraph tag with
    // attributes doesn't match and stays.
    if (html.size() >= 7 && StartsWith(html, "<P>") && EndsWith(html, "</P>"))
        return html.substr(3, html.size() - 7);
    return html;
}

// The first `count` characters of a UTF-8 text.
std::string FirstChars(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size() && n < count; ++n) {
        // Bytes of the form 10xxxxxx continue a character and are taken along with its first byte,
        // so the cut can't split one.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return std::string(text.substr(0, at));
}

CRMActionLink ChoiceLink(std::string linkText, std::string av) {
    CRMActionLink link;
    link.linkText = std::move(linkText);
    link.av = std::move(av);
    link.rt = "Continue";
    link.rr = "message;";
    link.af = "ual;";
    return link;
}

std::string Replaced(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

constexpr char kFeedbackText[] = "Thank you for your feedback.";
constexpr char kOptedOutText[] = "You have been opted-out and will not receive any more messages from us.";

}  // namespace

SelectionType SelectionTypeOf(std::string_view name) {
    if (name == "Text") return SelectionType::Text;
    if (name == "Control") return SelectionType::Control;
    return SelectionType::None;
}

// The tests run from the most specific selection to the most general, and the first that fits
// returns. A plan returned early, without a selection or after a refused question, keeps its
// initial step.
LumicardActionPlan PlanLumicardAction(SelectionType type, bool haveSelection, std::string text,
                                      std::string html, std::string_view reportingCode,
                                      const std::function<bool()>& askHiddenContent) {
    LumicardActionPlan plan;
    if (type == SelectionType::Control) {
        plan.step = LumicardActionStep::ImageAdvice;
        return plan;
    }
    if (!haveSelection) return plan;
    text = TrimBlanks(text);
    // Line breaks become blanks so that a tag broken across lines still matches searches such as
    // the one for an anchor with a blank after it.
    html = TrimBlanks(Replaced(Replaced(std::move(html), '\r', ' '), '\n', ' '));

    bool clean = false;
    // The whole text stands directly between two tags and there is no anchor, as with Yes in bold.
    // The formatting can then be dropped and the plain text used.
    if (!text.empty() && Has(html, ">" + text + "<") && !Has(html, "<A")) {
        clean = true;
    } else if ((Has(html, "<P") || Has(html, "<DIV")) && html.size() > 1 &&
               Has(std::string_view(html).substr(1), "style=")) {
        // Styled paragraph or block markup may hold more than the text shows, so the user is asked
        // first. Without a callback the answer counts as yes.
        if (askHiddenContent && !askHiddenContent()) return plan;
        clean = true;
    }

    if (text.empty() && !html.empty()) {
        // An image that is already inside an anchor: the paragraph around it is removed first,
        // because the anchor has to stand at the start to be read.
        if (Has(html, "IMG ") && Has(html, "A ")) {
            const std::string part = WithoutParagraph(html);
            if (part.size() > 3 && StartsWith(part, "<A ")) {
                plan.link.ParseAnchor(part);
                plan.step = LumicardActionStep::LinkInfo;
                return plan;
            }
        }
        // A bare image becomes a new choice link. Its markup goes to imageTag and linkText stays
        // empty; OpenLinkInfo later shows a placeholder for it.
        if (html.size() > 8 && (StartsWith(html, "<IMG ") || StartsWith(html, "<P><IMG "))) {
            plan.link = ChoiceLink({}, std::string(reportingCode).append(":image"));
            plan.link.imageTag = WithoutParagraph(html);
            plan.step = LumicardActionStep::LinkInfo;
            return plan;
        }
    }
    // Plain text goes to the selector with a colon in front as its reporting code, so Yes gives
    // :Yes.
    if ((!text.empty() && text == html) || clean) {
        plan.link = ChoiceLink(text, ":" + text);
        plan.step = LumicardActionStep::Selector;
        return plan;
    }
    if (text.empty() || html.empty()) {
        plan.step = LumicardActionStep::Selector;
        return plan;
    }
    if (Has(html, "<A ")) {
        plan.link.ParseAnchor(html);
        const std::string& af = plan.link.af;
        // The page link is tested first because it has its own dialog; its av starts with the page
        // number that LeadingPageId reads.
        if (Has(af, "pagelink;")) {
            plan.pageId = LeadingPageId(plan.link.av);
            plan.step = LumicardActionStep::PageLinker;
        } else if (Has(af, "ual;") || Has(af, "mul;") || Has(af, "optout;") || Has(af, "mailto:") ||
                   Has(af, "http:") || Has(af, "https:")) {
            plan.step = LumicardActionStep::LinkInfo;
        } else {
            // An anchor with none of the known codes is still editable, through the raw fields.
            plan.step = LumicardActionStep::Advanced;
        }
        return plan;
    }
    // Formatted text without an anchor keeps its markup as the link text.
    plan.step = LumicardActionStep::FormattedLink;
    plan.link.linkText = html;
    return plan;
}

CRMActionLink FormattedSelectionLink(std::string_view text, std::string_view html, std::string_view code) {
    CRMActionLink link;
    link.linkText = TrimBlanks(Replaced(Replaced(std::string(html), '\r', ' '), '\n', ' '));
    const std::string plain = TrimBlanks(Replaced(Replaced(std::string(text), '\r', ' '), '\n', ' '));
    // Code P1 and the text Buy now give P1: Buy now. The markup stands in when there is no plain
    // text, and the limit of 200 counts characters, not bytes.
    link.av = std::string(code).append(": ").append(FirstChars(plain.empty() ? link.linkText : plain, 200));
    link.rt = "Continue";
    link.rr = "message;";
    return link;
}

const std::vector<CannedMenuItem>& CannedAnswerMenu() {
    // Some rows have a null label, so a caller must test the pointer before reading the text. The
    // list is built once and the reference stays valid.
    static const std::vector<CannedMenuItem> items = {
        {canned::kTitle, "Canned Responses"},
        {0, nullptr},
        {canned::kYes, "Insert 'Yes' option"},
        {canned::kNo, "Insert 'No' with prompt option"},
        {0, nullptr},
        {canned::kMessageUs, "Insert 'Message Us' option"},
        {canned::kPageLink, "Insert Page to Page link"},
        {canned::kOptOut, "Insert Opt-Out link"},
        {0, nullptr},
        {canned::kCancel, "Cancel menu"},
    };
    return items;
}

bool CannedAnswerLink(int item, std::string_view reportingCode, CRMActionLink& link) {
    // The reset keeps fields of an earlier link from leaking in. The shared presets follow, and
    // the cases overwrite what differs.
    link = CRMActionLink();
    link.rm = kFeedbackText;
    link.rt = "Continue";
    link.rr = "message;";
    switch (item) {
        case canned::kYes:
            link.linkText = "Yes";
            link.av = std::string(reportingCode).append(": Yes");
            link.af = "ual;";
            return true;
        case canned::kNo:
            link.linkText = "No";
            link.av = std::string(reportingCode).append(": No");
            // The confirm; code goes together with the question in cp.
            link.af = "confirm;ual;";
            link.cp = "Are you sure?";
            return true;
        case canned::kMessageUs:
            link.linkText = "Message Us";
            link.av = "message;";
            link.af = "mul;";
            return true;
        case canned::kOptOut:
            link.linkText = "Opt-Out";
            link.av = std::string("STOP:").append(reportingCode);
            link.af = "confirm;optout;multiselect;";
            link.rm = kOptedOutText;
            link.cp = "Are you sure?";
            return true;
        default:
            // The page link, the title and the cancel row end here too: the presets are taken
            // back, so a false result comes with an empty link.
            link = CRMActionLink();
            return false;
    }
}

// linkText goes in as given, so it must already be HTML. PlanLumicardAction recognizes such an
// anchor by pagelink; and gets the number back from av.
std::string PageLinkAnchor(std::uint32_t richMessageID, std::string_view linkText) {
    return std::string("<a href=\"rmaction.aspx?av=")
        .append(std::to_string(richMessageID))
        .append("&af=pagelink;\">")
        .append(linkText)
        .append("</a>");
}

std::uint32_t LeadingPageId(std::string_view av) {
    std::uint64_t id = 0;
    for (char c : av) {
        if (c < '0' || c > '9') break;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing. 42,Home gives 42, while
        // 4294967296 and a text without a leading digit give 0.
        if (id > 0xFFFFFFFFull) return 0;
    }
    return static_cast<std::uint32_t>(id);
}

// An empty folder, a blank name and a page that doesn't load all give 0, so 0 means no page was
// found.
std::int32_t GetLumicardIDByName(std::string_view richMessagesFolder, std::string_view name) {
    if (richMessagesFolder.empty() || TrimBlanks(name).empty()) return 0;
    CLumicard page;
    if (!page.LoadFromFile(MakeLumicardPagePath(richMessagesFolder, name))) return 0;
    return page.richMessageID;
}

// --- Selector ---------------------------------------------------------------------

namespace {

struct SelectorType {
    const char* label;
    const char* helpPage;
};
// Rows are found by link type number, so their order must follow the numbering of the types.
constexpr SelectorType kSelectorTypes[kSelectorLinkTypes] = {
    {"User Selection Link", "user_action_link.htm"},
    {"Page to Page Link", "page_to_page_links.htm"},
    {"Internet Message Link", "internet_message_link.htm"},
    {"Opt-Out Link", "opt_out.htm"},
    {"E-Mail Link", "email_link.htm"},
    {"Custom Link", "custom_link.htm"},
};

}  // namespace

const char* SelectorTypeLabel(int linkType) {
    // A number outside the table gives an empty text rather than null, so callers can use the
    // result directly.
    return linkType >= 0 && linkType < kSelectorLinkTypes ? kSelectorTypes[linkType].label : "";
}

const char* SelectorHelpPage(int linkType) {
    return linkType >= 0 && linkType < kSelectorLinkTypes ? kSelectorTypes[linkType].helpPage : "";
}

// Sets up the link for the type picked in the selector. The page-to-page type is not handled here
// and gives false with the link unchanged, as does an unknown number.
bool PrepareSelectorLink(int linkType, CRMActionLink& link, SelectorPresets& presets) {
    switch (static_cast<SelectorLinkType>(linkType)) {
        case SelectorLinkType::UserSelection:
            presets.label1Text = "Link Text";
            presets.label2Text = "Response Message";
            // av is left alone here; if it is still empty, AcceptLinkInfo fills it from the link
            // text.
            link.af = "ual;";
            link.rr = "message;";
            link.rt = "Continue";
            return true;
        case SelectorLinkType::InternetMessage:
            link.af = "mul;";
            link.av = "message;";
            link.rm.clear();
            link.rr.clear();
            link.rt.clear();
            if (link.linkText.empty()) link.linkText = "Message Us";
            return true;
        case SelectorLinkType::OptOut:
            link.af = "optout;confirm;multiselect;";
            // af and av are replaced each time, while the texts below are filled just when empty,
            // so wording the user already has is kept.
            link.av = "STOP:";
            if (link.linkText.empty()) link.linkText = "Opt-Out";
            if (link.rm.empty()) link.rm = kOptedOutText;
            if (link.rr.empty()) link.rr = "message;";
            if (link.rt.empty()) link.rt = "Continue";
            if (link.cp.empty())
                link.cp =
                    "You have requested to Opt-Out from this distribution list. Are you sure you want to "
                    "Opt-Out?";
            return true;
        case SelectorLinkType::EMail:
            link.af = "mailto:";
            link.rm.clear();
            link.rr.clear();
            link.rt.clear();
            // av will hold the address for this type, so an earlier reporting code must not stay
            // in it.
            link.av.clear();
            if (link.linkText.empty()) link.linkText = "E-Mail Us";
            return true;
        case SelectorLinkType::Custom:
            // This code serves https addresses as well; the address itself goes to av.
            link.af = "http:";
            link.rm.clear();
            link.rr.clear();
            link.rt.clear();
            link.av.clear();
            return true;
        default:
            return false;
    }
}

// --- Link properties ---------------------------------------------------------------------

std::string AfterRowText(int row) {
    switch (row) {
        case kAfterSelf:
            return "return to this page";
        case kAfterPage:
            return "go to the selected page";
        case kAfterMaster:
            return "return to master page (if available)";
        case kAfterUrl:
            return std::string("go to the specified Web Address (").append(kExampleWebAddress).append(")");
        default:
            return {};
    }
}

// An rr without one of these three codes, message; and an empty text included, counts as the
// master row.
int AfterRowOfResponse(std::string_view rr) {
    if (rr.find("self;") != std::string_view::npos) return kAfterSelf;
    if (rr.find("page;") != std::string_view::npos) return kAfterPage;
    if (rr.find("url;") != std::string_view::npos) return kAfterUrl;
    return kAfterMaster;
}

std::string ResponseValue(std::string_view rr) {
    const std::size_t first = rr.find(';');
    if (first == std::string_view::npos) return {};
    const std::size_t second = rr.find(';', first + 1);
    if (second == std::string_view::npos) return {};
    // page;42; gives 42. A text with a single semicolon, such as self;, carries no value and gives
    // an empty result.
    return std::string(rr.substr(first + 1, second - first - 1));
}

// The reverse of AfterRowOfResponse and ResponseValue: page 42 is written as page;42; and reads
// back as the same row and value. An unknown row becomes message;.
std::string ResponseOfAfterRow(int row, std::int64_t pageId, std::string_view address) {
    switch (row) {
        case kAfterSelf:
            return "self;";
        case kAfterPage:
            return "page;" + std::to_string(pageId) + ";";
        case kAfterUrl:
            return std::string("url;").append(address).append(";");
        default:
            return "message;";
    }
}

std::string LinkInfoKind(std::string_view af) {
    // The first code in this list that af contains wins, whatever their order in af. https: is
    // reported as http:, so callers need one branch for both.
    for (std::string_view kind : {"ual;", "mul;", "mailto:", "optout;", "http:", "https:"})
        if (Has(af, kind)) return kind == "https:" ? "http:" : std::string(kind);
    return {};
}

void ApplyAfterRow(LinkInfoView& view, int row) {
    view.row = row;
    if (row == kAfterPage) {
        view.label3Shown = true;
        view.label3 = "Click the (...) button to select an existing Page";
        view.thirdShown = true;
        // The third field means a page name in one row and an address in another, so a change of
        // row empties it.
        view.third.clear();
        view.browseShown = true;
        view.browseEnabled = true;
    } else if (row == kAfterUrl) {
        view.label3Shown = true;
        view.label3 =
            std::string("Type the internet address in the form '").append(kExampleWebAddress).append("'");
        view.thirdShown = true;
        view.third.clear();
        view.browseShown = false;
        view.browseEnabled = false;
    } else {
        // The hidden third field keeps its text, which does no harm because ResponseOfAfterRow
        // ignores it for these rows.
        view.label3Shown = false;
        view.thirdShown = false;
        view.browseShown = false;
    }
}

LinkInfoView OpenLinkInfo(const CRMActionLink& link, const std::string& label1Text,
                          const std::string& label2Text, const std::string& label3Text,
                          const std::string& thirdValue,
                          const std::function<std::string(std::int64_t)>& pageName) {
    LinkInfoView view;
    view.browseEnabled = false;
    view.linkText = link.linkText;
    const std::string kind = LinkInfoKind(link.af);
    const std::string webAddressLabel = std::string("Web Address (").append(kExampleWebAddress).append(")");
    // A link of no known kind is shown with the labels and third value the caller passed in.
    if (kind.empty()) {
        view.label1 = label1Text;
        view.label2 = label2Text;
        view.label3 = label3Text;
        view.second = link.rm;
        view.third = thirdValue;
    } else {
        view.label1 = "Link Text:";
    }
    if (kind == "ual;") {
        view.caption = "User Selection Link";
        view.label2 = "After selection:";
        view.secondShown = false;
        view.comboShown = true;
        // This must come before the third field is filled below, since it clears that field.
        ApplyAfterRow(view, AfterRowOfResponse(link.rr));
        if (view.row == kAfterPage) {
            // atoll gives 0 for an empty or non-numeric value. Without a pageName callback the
            // page is shown with an empty name.
            view.selectedPageId = std::atoll(ResponseValue(link.rr).c_str());
            view.third = pageName ? pageName(view.selectedPageId) : std::string();
            view.browseShown = true;
        } else if (view.row == kAfterUrl) {
            view.label3 = webAddressLabel;
            view.third = ResponseValue(link.rr);
        }
    } else if (kind == "mul;") {
        view.caption = "Internet Message Link";
        view.label2Shown = false;
        view.label3Shown = false;
        view.secondShown = false;
        // The field is hidden but still loaded, because AcceptLinkInfo writes it back to rm for
        // this kind; left empty, it would erase rm.
        view.second = link.rm;
        view.thirdShown = false;
        view.advancedShown = false;
        view.browseShown = false;
    } else if (kind == "mailto:") {
        view.caption = "E-Mail Link";
        view.label2 = "E-Mail Address";
        view.label3 = "Subject";
        // An e-mail link keeps the address in av and the subject in rm, while an opt-out link
        // below shows rm second and av third. AcceptLinkInfo reverses both mappings.
        view.second = link.av;
        view.third = link.rm;
        view.advancedShown = false;
    } else if (kind == "optout;") {
        view.caption = "Opt-Out Link";
        view.label2 = "Response Message";
        view.label3 = "Reporting Code";
        view.second = link.rm;
        view.third = link.av;
        view.advancedShown = false;
    } else if (kind == "http:") {
        view.caption = "Custom Link";
        view.label2 = webAddressLabel;
        view.label3Shown = false;
        view.second = link.av;
        view.thirdShown = false;
        view.advancedShown = false;
        view.browseShown = false;
    }
    // The text of an image link can't be edited. The placeholder is stored as linkText on
    // acceptance, and OpenActionFields recognizes it there.
    if (link.imageTag.size() >= 6 && StartsWith(link.imageTag, "<IMG ")) {
        view.linkText = "[image]";
        view.linkTextEnabled = false;
    }
    return view;
}

std::string AcceptLinkInfo(const LinkInfoView& view, CRMActionLink& link) {
    // These two kinds hide the second field, so it may be empty for them; the others need it.
    const bool choiceOrMessage = Has(link.af, "mul;") || Has(link.af, "ual;");
    // Returns before anything is written, so a rejected dialog leaves the link as it was. An empty
    // result means it was accepted.
    if (view.linkText.empty() || (!choiceOrMessage && view.second.empty())) return kRequiredFieldsText;
    link.linkText = view.linkText;
    if (link.af == "mailto:") {
        link.av = view.second;
        link.rm = view.third;
    } else if (Has(link.af, "optout;")) {
        link.av = view.third;
        link.rm = view.second;
    } else if (Has(link.af, "http:") || Has(link.af, "https:")) {
        link.av = view.second;
    } else if (Has(link.af, "ual;")) {
        // An empty reporting code falls back to the link text with a colon in front, the same form
        // PlanLumicardAction gives.
        if (link.av.empty()) link.av = ":" + view.linkText;
        link.rr = ResponseOfAfterRow(view.row, view.selectedPageId, view.third);
    } else {
        link.rm = view.second;
    }
    return {};
}

void AfterAdvanced(LinkInfoView& view, CRMActionLink& link, const CRMActionLink& edited) {
    link = edited;
    // AcceptLinkInfo later copies the view's text into the link, so without this line an edit made
    // in the advanced dialog would be overwritten.
    if (Has(link.af, "ual;")) view.linkText = link.linkText;
    if (link.av.empty()) link.av = ":" + link.linkText;
}

// --- Advanced properties ---------------------------------------------------------------------

ActionFields OpenActionFields(const CRMActionLink& link) {
    ActionFields f;
    f.actionText = link.linkText;
    f.reportingCode = link.av;
    f.responseLinkText = FirstChars(link.rt, kResponseFieldMaxChars);
    f.responseAction = FirstChars(link.rr, kResponseFieldMaxChars);
    f.responseMessage = link.rm;
    f.confirmText = link.cp;
    // The placeholder that stands for an image must not be edited as text.
    f.actionTextEnabled = link.linkText != "[image]";
    f.multiple = Has(link.af, "multiselect;");
    f.confirm = Has(link.af, "confirm;");
    f.pageLink = Has(link.af, "pagelink;");
    // For a page link av holds the page number, so changing it here would redirect the link.
    f.reportingCodeEnabled = !f.pageLink;
    f.userSelection = Has(link.af, "ual;");
    f.optOut = Has(link.af, "optout;");
    f.checksEnabled = !f.optOut;
    return f;
}

void AcceptActionFields(const ActionFields& f, CRMActionLink& link) {
    link.linkText = f.actionText;
    link.av = f.reportingCode;
    link.rt = f.responseLinkText;
    link.rr = f.responseAction;
    link.rm = f.responseMessage;
    link.cp = f.confirmText;
    // af is rebuilt from the five flags in a fixed order, so optout;confirm; comes back as
    // confirm;optout;. The readers here search for codes, so their order doesn't matter, but a
    // code without a flag is not carried over.
    std::string af;
    if (f.confirm) af += "confirm;";
    if (f.multiple) af += "multiselect;";
    if (f.userSelection) af += "ual;";
    if (f.pageLink) af += "pagelink;";
    if (f.optOut) af += "optout;";
    link.af = af;
}

// --- Page linker -------------------------------------------------------------------------------

std::string LinkTextOfPageName(std::string_view pageName) {
    const std::size_t at = pageName.find(" - ");
    if (at != std::string_view::npos) {
        // The separator's position in characters.
        std::size_t chars = 0;
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(pageName[i]) & 0xC0) != 0x80) ++chars;
        const std::string_view rest = pageName.substr(at + 3);
        // With 30 characters in front of the separator, the part after it becomes the link text.
        // In Menu - Lunch the separator comes after 4, so the whole name is used, as it is when
        // nothing but blanks follow.
        if (chars >= 26 && chars <= 34 && !TrimBlanks(rest).empty()) return TrimBlanks(rest);
    }
    return TrimBlanks(pageName);
}

bool PageLinkerPageChosen(std::string& linkText, std::string& pageName, const std::string& chosen) {
    pageName = chosen;
    // A text the user has already typed is kept and gives true; false tells the caller that the
    // text was filled in from the page name.
    if (TrimBlanks(linkText).empty()) {
        linkText = LinkTextOfPageName(chosen);
        return false;
    }
    return true;
}

std::string AcceptPageLinker(std::string_view pageName, std::string_view linkText) {
    // The texts are not trimmed, so one made of blanks counts as filled in. An empty result means
    // accepted.
    if (pageName.empty() || linkText.empty()) return kPageLinkerRequiredText;
    return {};
}

}  // namespace missivant
