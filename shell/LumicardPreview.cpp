/*
 * Composes the HTML page that previews a Lumi-card and writes it to disk. WriteLumicardPreview
 * loads the card, picks the sender, has the footer built and passes the pieces to
 * ComposeLumicardPreview, which joins them and puts the credit image in last. The footer carries a
 * credit placeholder up to that step, so the footer text alone is not yet ready to show. A failure
 * on the way gives an empty path.
 */
#include "shell/LumicardPreview.h"

#include "platform/AtomicFile.h"
#include "richpages/Lumicard.h"
#include "richpages/PdfPages.h"
#include "shell/RichContentPages.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The wrapper's full minimum height pushes the footer to the bottom of a short page; the "push"
// block, as high as the footer's 1em, is the room kept for it inside the wrapper.
constexpr char kPreviewStyle[] =
    "<style type=\"text/css\"><!--"
    "html, body {height: 100%;}"
    "body {font-family: Verdana; font-size: 10pt; color: black; padding: 5px; margin: 0;}"
    ".wrapper {min-height: 100%; height: auto !important; height: 100%; margin: 0 auto 0;}"
    ".footer, .push {height: 1em; clear: both;}"
    "form {height: 90%;}"
    ".footerstyle {background: white; border-radius: 9px; -webkit-border-radius: 9px; height: 90%; border: "
    "none;}"
    "tr.celltop td {border-bottom: 1pt dashed gray;}"
    ".cellbl {padding-left: 15px;}"
    ".cellbr {padding-right: 3px;}"
    "--></style>";

constexpr char kOptOutLink[] =
    "<A href=\"about:rmaction.aspx?av=stop: UNSUBSCRIBE&af=confirm;optout;multiselect;&cp=You have selected "
    "to "
    "Opt-Out (unsubscribe)&rm=You have been unsubscribed. Please allow up to 24 hours for "
    "processing.&rt=Continue&rr=message;&cp=Are you sure?&ss=\">Opt-Out from future messages</A>";

// Accepts a single path component only: an empty name, one with a "/" and the two dot names are
// refused before a file path is made from the name.
bool IsSafeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

std::string LumicardFooterHtml(const std::string& sentBy) {
    std::string footer =
        "<div class=\"footer\">  <table class=\"footerstyle\" width=\"100%\" height=\"2em\" align=\"center\">"
        "    <tr class=\"celltop\">      <td width=\"100%\" height=\"auto\" align=\"center\" colspan=\"2\">"
        "      <font face=\"Arial Narrow\" size=\"3\" style=\"text-align: center\">_ROW1_</font></td>    "
        "</tr>"
        "    <tr>      <td width=\"50%\" height=\"auto\" align=\"left\" padding-left=\"15\"><font size=\"2\" "
        "face=\"Arial Narrow\"><span class=\"cellbl\">_ROW2_</span></font></td>      <td width=\"50%\" "
        "height=\"auto\" align=\"right\" vertical-align=\"middle\"><font size=\"2\" face=\"Arial "
        "Narrow\"><span "
        "class=\"cellbr\">_powered_by_v01.01_</span></font></td>    </tr>  </table></div>";
    // The sender is plain text and is escaped here, while the opt-out link is markup and goes in
    // as it is. The credit placeholder stays for ComposeLumicardPreview.
    ReplaceAll(footer, "_ROW1_", "This message was sent by " + EscapeHtml(sentBy));
    ReplaceAll(footer, "_ROW2_", kOptOutLink);
    return footer;
}

std::string FileUrlOf(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string ComposeLumicardPreview(const std::string& styleText, const std::string& pageHtml,
                                   const std::string& footer, const std::string& commonDataFolder,
                                   const std::string& serviceName) {
    std::string document;
    // The extra 1024 bytes are only an estimate for the fixed text; a longer document still grows
    // as needed.
    document.reserve(pageHtml.size() + styleText.size() + footer.size() + 1024);
    document += "<HEAD>\n<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>\n";
    document += "<META name=GENERATOR content=\"MSHTML 9.00.8112.16448\">\n";
    document += " <meta name=\"viewport\" content=\"width=480, maximum-scale=1.5, user-scalable=yes\">\n";
    document += kPreviewStyle;
    document += "\n";
    // The card's own style follows the fixed block, so its rules win over fixed ones of equal
    // weight.
    document += styleText;
    document += "</HEAD><BODY><div class=\"wrapper\">";
    document += pageHtml;
    document += "<div class=\"push\"></div></div>";
    document += footer;
    document += "</BODY>";
    // The path is escaped twice for two purposes: percent escapes make it a valid address, then
    // HTML escapes make it fit the quoted attribute.
    const std::string image = "<IMG src=\"" +
                              EscapeHtml(FileUrlOf(commonDataFolder + "/powered-by-v01.01.png")) +
                              "\" alt=\"" + EscapeHtml("Powered by " + serviceName) + "\">";
    // The replacement runs over the whole document, so a placeholder in the card's page or style
    // text is replaced as well as the one in the footer.
    ReplaceAll(document, "_powered_by_v01.01_", image);
    return document;
}

std::string WriteLumicardPreview(const std::string& richMessagesFolder, const std::string& commonDataFolder,
                                 const std::string& name, const std::string& serviceName,
                                 const std::string& accountName) {
    // Without a folder or with a refused name nothing is read or written.
    if (richMessagesFolder.empty() || !IsSafeName(name)) return {};
    CLumicard card;
    if (!card.LoadFromFile(MakeLumicardPagePath(richMessagesFolder, name))) return {};
    const std::string sentBy = card.sentByText.empty() ? accountName : card.sentByText;
    const std::string document =
        ComposeLumicardPreview(card.styleBlock, PageBodyForDisplay(card.pageHtml, richMessagesFolder),
                               LumicardFooterHtml(sentBy), commonDataFolder, serviceName);
    const std::string path = MakeLumicardPreviewPath(richMessagesFolder, name);
    // The path is returned only after a complete write, so a caller can take a non-empty result as
    // a file ready to show.
    if (!WriteFileAtomic(path, document)) return {};
    return path;
}

}  // namespace missivant
