/*
 * Supplies the page editor's rules as free functions that hold no state between calls apart from
 * constant tables. One group maps command ids to browser command names, menus and tool tips;
 * another names, loads and copies files. The PDF page functions depend on one another's exact
 * text: one builds the page, the others recognise it and read the path back out. After publishing,
 * the result code becomes a message for the user, while the mode decides whether the page keeps
 * its file or gets a new name made from its text and the time. The rest works out window
 * positions, picture sizes and the stored sender text.
 */
#include "richpages/PageEditor.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gateway/UrlEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "richpages/HtmlComposer.h"
#include "richpages/LumicardWorkers.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// The names are those of the browser's own editing commands and must be spelled as it expects.
// Toolbar ids such as kClear, kOpenTemplate, kSaveTemplate, kPageStyle and kAttachPdf have no row,
// because no browser command does their work.
constexpr EditCommand kEditCommands[] = {
    {edit_cmd::kCopy, "copy"},
    {edit_cmd::kCut, "cut"},
    {edit_cmd::kPaste, "paste"},
    {edit_cmd::kUndo, "undo"},
    {edit_cmd::kUnderline, "underline"},
    {edit_cmd::kItalic, "italic"},
    {edit_cmd::kBold, "bold"},
    {edit_cmd::kAlignLeft, "justifyLeft"},
    {edit_cmd::kCentre, "justifyCenter"},
    {edit_cmd::kAlignRight, "justifyRight"},
    {edit_cmd::kHyperlink, "createLink"},
    {edit_cmd::kInsertImage, "insertImage"},
    {edit_cmd::kFont, "fontName"},
    {edit_cmd::kIndent, "indent"},
    {edit_cmd::kOutdent, "outdent"},
    {edit_cmd::kNumberedList, "insertOrderedList"},
    {edit_cmd::kBulletList, "insertUnorderedList"},
    {edit_cmd::kSelectAll, "selectAll"},
};

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    // The count is in code points, not bytes, so the cut does not split a character: one character
    // of "éa" is two bytes. A byte that does not decode is stepped over and counted as one, which
    // keeps the loop moving through malformed text.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        char32_t cp = 0;
        if (!DecodeUtf8(text, pos, cp)) ++pos;
    }
    return text.substr(0, pos);
}

bool NewGuidText(std::string& text) {
    uuid_t id;
    uuid_generate(id);
    // A null id counts as failure, and the caller's text is then left unchanged.
    if (uuid_is_null(id)) return false;
    // The printed form takes 36 characters and a terminator, so 40 bytes are enough; the braces
    // are added afterwards.
    char buffer[40] = {};
    uuid_unparse_upper(id, buffer);
    text = std::string("{").append(buffer).append("}");
    return true;
}

}  // namespace

// Returns nullptr for an id without a browser command, so callers have to test the result. A found
// pointer refers to the constant table and stays valid.
const EditCommand* FindEditCommand(int id) {
    for (const EditCommand& c : kEditCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// Any id not named here counts as a change to the page, including unknown ones. A new command that
// merely reads the page has to be added to this test.
bool EditCommandModifies(int id) {
    return id != edit_cmd::kCopy && id != edit_cmd::kSelectAll;
}

// The text after the tab is the shortcut shown beside the entry, and "&" marks the access key. The
// list is built on the first call and lives until the program ends, so the reference may be kept.
const std::vector<EditMenuItem>& EditorContextMenu() {
    static const std::vector<EditMenuItem> menu = {
        {edit_cmd::kUndo, "&Undo\tCtrl+Z"},    {0, ""},
        {edit_cmd::kCut, "Cu&t\tCtrl+X"},      {edit_cmd::kCopy, "&Copy\tCtrl+C"},
        {edit_cmd::kPaste, "&Paste\tCtrl+V"},  {0, ""},
        {edit_cmd::kSelectAll, "&Select All"},
    };
    return menu;
}

// Entries with id 0 and no text divide the groups. Ids that also occur in kEditCommands can be run
// as browser commands; the others need handling of their own.
const std::vector<EditTool>& PageToolbar() {
    static const std::vector<EditTool> tools = {
        {edit_cmd::kClear, "Clear the contents of the edit window"},
        {edit_cmd::kOpenTemplate, "Open a template that was previously saved"},
        {edit_cmd::kSaveTemplate, "Save the current content as a template"},
        {0, ""},
        {edit_cmd::kBold, "Make the selected text Bold"},
        {edit_cmd::kUnderline, "Underline the selected text"},
        {edit_cmd::kItalic, "Italicize the selected text"},
        {0, ""},
        {edit_cmd::kAlignLeft, "Left align the selected content"},
        {edit_cmd::kCentre, "Center the selected content"},
        {edit_cmd::kAlignRight, "Right align the selected content"},
        {0, ""},
        {edit_cmd::kNumberedList, "Create an ordered list"},
        {edit_cmd::kBulletList, "Creat a bullet point list"},
        {0, ""},
        {edit_cmd::kOutdent, "Outdent the insertion point"},
        {edit_cmd::kIndent, "Indent the insertion point"},
        {0, ""},
        {edit_cmd::kHyperlink, "Convert the current selection to a hyperlink"},
        {0, ""},
        {edit_cmd::kPageStyle, "Define the basic Lumi-card style for this design"},
        {edit_cmd::kFont, "Apply font and other style attributes to the current selection"},
        {edit_cmd::kInsertImage, "Insert an image at the current location"},
        {0, ""},
        {edit_cmd::kCut, "Cut"},
        {edit_cmd::kCopy, "Copy"},
        {edit_cmd::kPaste, "Paste"},
    };
    return tools;
}

// The first three tools repeat those of PageToolbar, with the same ids and texts, so a change to
// one of them belongs in both lists.
const std::vector<EditTool>& PdfToolbar() {
    static const std::vector<EditTool> tools = {
        {edit_cmd::kClear, "Clear the contents of the edit window"},
        {edit_cmd::kOpenTemplate, "Open a template that was previously saved"},
        {edit_cmd::kSaveTemplate, "Save the current content as a template"},
        {0, ""},
        {edit_cmd::kAttachPdf, "Select a PDF document to be attached to this message"},
    };
    return tools;
}

// Gives a name of the form "{GUID}.file". When no id can be made, the result is false and name
// keeps its old value.
bool MakeUniqueAttachmentName(std::string& name) {
    std::string guid;
    if (!NewGuidText(guid)) return false;
    name = guid + ".file";
    return true;
}

// The extension is passed without its dot: "jpg" gives "{GUID}.jpg".
bool MakeUniqueFileName(std::string& name, std::string_view extension) {
    std::string guid;
    if (!NewGuidText(guid)) return false;
    name = guid.append(".").append(extension);
    return true;
}

std::string FileUrlToPath(std::string_view address) {
    std::string text = TrimBlanks(address);
    if (text.size() >= 5 && (text.compare(0, 5, "file:") == 0 || text.compare(0, 5, "FILE:") == 0)) {
        text.erase(0, 5);
        if (text.compare(0, 2, "//") == 0) {
            text.erase(0, 2);
            if (text.compare(0, 9, "localhost") == 0) text.erase(0, 9);
        }
    }
    // Decoding comes after the scheme and host are removed, so escaped characters in the path
    // cannot be mistaken for them.
    DecodeUrl(text);
    return TrimBlanks(text);
}

bool LoadTextFile(const std::string& path, std::string& text) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The error code is tested first because the size means nothing after a failure. Files of 1 to
    // 99999 bytes are accepted; an empty file counts as a failure.
    if (ec || size < 1 || size > 99999) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    // A short read fails as a whole; the caller's text is assigned only after the complete file
    // has been read.
    if (read != buffer.size()) return false;
    // The text ends at the first zero byte, and whatever follows it in the file is dropped.
    const std::size_t zero = buffer.find('\0');
    if (zero != std::string::npos) buffer.resize(zero);
    text = std::move(buffer);
    return true;
}

bool CopyFileNoReplace(const std::string& source, const std::string& target) {
    std::error_code ec;
    if (fs::exists(target, ec)) return false;
    // With copy_options::none an existing target is an error, so a file that appears after the
    // test above is not overwritten either.
    return fs::copy_file(source, target, fs::copy_options::none, ec) && !ec;
}

std::string BuildEditorDocument(const std::string& style, const std::string& bodyHtml) {
    // A PDF page is already a complete document with its own head style, so wrapping it would nest
    // one document in another. The style argument is ignored for it.
    if (bodyHtml.find(kFullScreenPdfMark) != std::string::npos) return bodyHtml;
    // The character set is declared ahead of the style and body so that the browser reads their
    // bytes as UTF-8.
    return std::string(
               "<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n")
        .append(style)
        .append("</head><body>")
        .append(bodyHtml)
        .append("</body></html>");
}

std::string BuildPdfPageHtml(const std::string& pdfPath) {
    // Two pieces of this text are read back later: IsPdfPageHtml looks for the rmmdoctype mark,
    // and PdfPathOfPage for "<iframe src=" with its opening quote. Changing either here means
    // changing it there.
    std::string page =
        "<html><body><style>body{margin:0,0,0,0; overflow:hidden;} .restricted{overflow: "
        "hidden;}<!--rmmdoctype=fullscreenpdf--></style><iframe src=\"_PDF_\" width=\"100%\" height=\"100%\" "
        "scrolling=\"no\" class=\"restricted\"> </iframe></body></html>";
    ReplaceAll(page, "_PDF_", pdfPath);
    return page;
}

bool IsPdfPageHtml(const std::string& pageHtml) {
    const std::size_t at = pageHtml.find("rmmdoctype=fullscreenpdf");
    // The mark has to have something before it; in a built page it sits inside a comment in the
    // style element.
    return at != std::string::npos && at > 0;
}

std::string PdfPathOfPage(const std::string& pageHtml) {
    const std::size_t frame = pageHtml.find("<iframe src=\"");
    if (frame == std::string::npos) return {};
    // 13 is the length of the searched text including the opening quote. For a tag at position 0
    // with the path "/d/a.pdf", start is 13, end is 21 and the 8 characters between them are
    // returned.
    const std::size_t start = frame + 13;
    const std::size_t end = pageHtml.find('"', start);
    return end == std::string::npos ? std::string() : pageHtml.substr(start, end - start);
}

std::string BuildLumicardFooterHtml(const std::string& sentByText, const std::string& userName) {
    // The user name stands in for an empty sender text. Whichever is used is escaped, since it
    // becomes part of the page's markup.
    const std::string row1 =
        "This message was sent by " + EscapeHtml(sentByText.empty() ? userName : sentByText);
    std::string footer =
        "<div class=\"footer\">"
        "  <table class=\"footerstyle\" width=\"100%\" height=\"2em\" align=\"center\">"
        "    <tr class=\"celltop\">"
        "      <td width=\"100%\" height=\"auto\" align=\"center\" colspan=\"2\">"
        "      <font face=\"Arial Narrow\" size=\"3\" style=\"text-align: center\">_ROW1_</font></td>"
        "    </tr>"
        "    <tr>"
        "      <td width=\"50%\" height=\"auto\" align=\"left\" padding-left=\"15\"><font size=\"2\" "
        "face=\"Arial "
        "Narrow\"><span class=\"cellbl\">_ROW2_</span></font></td>"
        "      <td width=\"50%\" height=\"auto\" align=\"right\" vertical-align=\"middle\"><font size=\"2\" "
        "face=\"Arial Narrow\"><span class=\"cellbr\">_powered_by_v01.01_</span></font></td>"
        "    </tr>"
        "  </table>"
        "</div>";
    ReplaceAll(footer, "_ROW1_", row1);
    ReplaceAll(
        footer, "_ROW2_",
        "<A href=\"about:rmaction.aspx?av=stop: UNSUBSCRIBE&af=confirm;optout;multiselect;&cp=You have "
        "selected to Opt-Out (unsubscribe)&rm=You have been unsubscribed. Please allow up to 24 hours for "
        "processing.&rt=Continue&rr=message;&cp=Are you sure?&ss=\">Opt-Out from future messages</A>");
    return footer;
}

// The name carries the time and up to 50 characters of the page's text. A page reading "Sale: 5/6"
// ends in " - Sale. 5-6"; one without usable text is called "Untitled Lumi-card" followed by the
// time.
std::string BuildPublishedPageName(const std::string& bodyHtml, std::int64_t now) {
    std::string text = TrimBlanks(ExtractElementText(bodyHtml));
    text = FirstCharacters(text, 50);
    // An angle bracket or quote still present suggests leftover markup, so the whole text is given
    // up rather than cleaned.
    if (text.find_first_of("<>\"") != std::string::npos) {
        text.clear();
    } else {
        ReplaceAll(text, "&nbsp;", " ");
    }
    // Trimming again removes blanks that came from "&nbsp;" at the ends or were exposed by the
    // cut.
    text = TrimBlanks(text);
    const std::string stamp = FormatDateTime(now);
    std::string name = text.empty() ? std::string("Untitled Lumi-card ").append(stamp)
                                    : std::string("Lumi-card ").append(stamp).append(" - ").append(text);
    // The replacements run on the finished name, so slashes and colons in the time stamp are
    // covered as well as those in the text. Together with the loop below they remove the
    // characters that Windows does not allow in file names.
    ReplaceAll(name, "\\", "_");
    ReplaceAll(name, "/", "-");
    ReplaceAll(name, ":", ".");
    for (const char* bad : {"*", "?", "\"", "<", ">", "|"}) ReplaceAll(name, bad, "_");
    return name;
}

std::string FormatPercentOver(std::int64_t size, std::int64_t limit) {
    // A size of 3072000 against a limit of 2048000 gives 1.5 * 100 - 100, printed as "50.00". The
    // limit must not be zero; the callers here pass a constant or test it first.
    const float over = static_cast<float>(size) / static_cast<float>(limit) * 100.0f - 100.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%2.2f", static_cast<double>(over));
    return buffer;
}

// Of the arguments, size, maxSizeKB and imageCount matter just for a page that is too large, and
// timedOut just for cancelled work. pdfPage chooses between PDF and image wording for the
// too-large and upload failures.
PublishFailure DescribePublishFailure(int result, bool pdfPage, std::int64_t size, int maxSizeKB,
                                      int imageCount, bool timedOut) {
    static const char kAccountText[] =
        "Check your username, password and ensure that you are connecting to the correct Quorvex "
        "server.\n\nThese "
        "properties can be found on the toolbar under 'My Account/Settings/Account Details'.";
    static const char kEnvironment[] =
        "This is most likely caused by a problem on your computer or within your environment. Try to restart "
        "Missivant. Please also ensure that you are connected to the Internet.\n\nContact support if error "
        "persist.";
    PublishFailure f;
    switch (result) {
        case kPublishTooLarge:
            f.information = true;
            f.detailsToggle = true;
            if (pdfPage) {
                f.instruction = "PDF size too large.";
                // The limit is 2000 * 1024 bytes, the same 2000kb that the details name. A PDF of
                // 2560000 bytes is reported as 25.00 % over and as 2500kb. A size of 0 means none
                // was recorded, so the text without a percentage is used.
                f.content = size > 0
                                ? "This message is " + FormatPercentOver(size, 2048000) +
                                      " % over the limit.\n\nReduce the size of the message, then try to "
                                      "publish again."
                                : "The attached PDF is larger than the maximum limit.\n\nReduce the size of "
                                  "the message, then try to publish again.";
                f.details = "The size of the attached PDF file in this message cannot exceed " +
                            FormatNumberGrouped(2000) + "kb. Your current PDF is " +
                            FormatNumberGrouped(static_cast<std::uint32_t>(size / 1024)) +
                            "kb.\n\nYou must reduce the size of the message.";
            } else {
                // The factor is widened before multiplying so that a large maxSizeKB cannot
                // overflow an int. With 500 the limit is 512000 bytes, and 640000 bytes of images
                // are reported as 25.00 % over and as 625kb.
                const std::int64_t limit = static_cast<std::int64_t>(maxSizeKB) * 1024;
                f.instruction = "Combined image size too large.";
                f.content =
                    size > 0 && limit > 0
                        ? "This message is " + FormatPercentOver(size, limit) +
                              " % over the limit.\n\nReduce the size of the message, then try to publish "
                              "again."
                        : "This message is larger than the maximum limit.\n\nReduce the size of the "
                          "message, then try to publish again.";
                f.details =
                    "The total size of all images in a message cannot exceed " +
                    FormatNumberGrouped(static_cast<std::uint32_t>(limit / 1024)) +
                    "kb. Your current message has " + std::to_string(imageCount) + " image(s) totalling " +
                    FormatNumberGrouped(static_cast<std::uint32_t>(size / 1024)) +
                    "kb.\n\nYou must reduce the size of the message by removing one or more images or by "
                    "resizing the images to be smaller.\n\nYou can resize an image by clicking the size "
                    "handles on the selected image boundary and then dragging the handles towards the "
                    "centre of the image.";
            }
            break;
        case kPublishInvalidContent:
            f.instruction = "Invalid Content";
            f.content = "Please change image types or remove then re-insert images.";
            break;
        case kPublishAuthenticationError:
            f.instruction = "Authentication Error";
            f.content = kAccountText;
            break;
        case kPublishNoRichMessageID:
            f.instruction = "No Lumi-card ID";
            f.content = kAccountText;
            break;
        case kPublishServiceUnavailable:
            f.instruction = "Service not available. Please try again.";
            f.content = "Please contact support if errors persist.";
            f.details =
                "The Rich Media service is not reachable. This might be a temporary error. You should "
                "investigate "
                "to help determine the cause of the problem.\n\nThis is most likely caused by a problem on "
                "your "
                "computer or within your environment. Please ensure that you are connected to the "
                "Internet.\n\nContact support if error persist.";
            break;
        case kPublishUploadFailed:
            if (pdfPage) {
                f.instruction = "PDF upload failure.";
                f.content = "The PDF file contained in this message could not be saved online.";
                f.details =
                    std::string(
                        "This might be because the file is too large (500kb max), or the media server is "
                        "unavailable or it could be local disk or network related issue. This might be a "
                        "temporary error. You should investigate to help determine the cause of the "
                        "problem.\n\n")
                        .append(kEnvironment);
            } else {
                f.instruction = "Image upload failure.";
                f.content = "One or more images contained in this message could not be saved online.";
                f.details =
                    std::string(
                        "This might be because the media server is unavailable or it could be local disk "
                        "or network related issue. This might be a temporary error. You should investigate "
                        "to help determine the cause of the problem.\n\n")
                        .append(kEnvironment);
            }
            break;
        case kPublishPreparationFailed:
            f.instruction = "Image resize/copy failure.";
            f.content = "One or more images could not be resized or copied.";
            f.details =
                "This might be because the source image or destination location is locked or restricted. For "
                "example, the image might be open in another application, or your computer might not have "
                "sufficient privileges. This might be a temporary error. You should investigate to help "
                "determine "
                "the cause of the problem.\n\nThis is most likely caused by a problem on your computer or "
                "within "
                "your environment. Try to restart Missivant. \n\nContact support if error persist.";
            break;
        // This value is not a PublishResult. It stands for the user's cancel as well as for the
        // waiting side's time limit, and timedOut tells the two apart.
        case kRichWorkCancelled:
            f.instruction = "The message was not published.";
            f.content = timedOut ? "The Rich Media service did not answer in time. Please try again."
                                 : "Publishing was cancelled. Please try again.";
            break;
        // kPublishNoParameter and kPublishDocumentRefused have no wording of their own and end up
        // here.
        default:
            f.instruction = "Unspecified error";
            f.content = "Please contact support if errors persist.";
            f.details =
                "This might be a temporary error. You should investigate to help determine the cause of "
                "the problem.";
            break;
    }
    return f;
}

// A page that starts in mode 1 goes to 2 on its first publish and to 3 on the next, where it
// stays. Both are modes in which PublishedPagePath keeps the page's file.
int ModeAfterPublish(int mode) {
    return (mode == 2 || mode == 3) ? 3 : 2;
}

std::string PublishedPagePath(int mode, const std::string& pagePath, const std::string& richMessagesFolder,
                              const std::string& bodyHtml, std::int64_t now) {
    // The length test comes first because the subtraction after it would wrap around for a path
    // shorter than the extension. At least two characters have to precede the extension.
    const bool pageFile = pagePath.size() > kLumicardPageExt.size() + 1 &&
                          pagePath.compare(pagePath.size() - kLumicardPageExt.size(), kLumicardPageExt.size(),
                                           kLumicardPageExt) == 0;
    if ((mode == 2 || mode == 3 || mode == 5) && pageFile) return pagePath;
    // In any other mode, or when the path is not a page file, the page gets a new file named after
    // its text and the given time.
    return MakeLumicardPagePath(richMessagesFolder, BuildPublishedPageName(bodyHtml, now));
}

// On entry side is the preferred side, 0 for left and anything else for right; on return it is the
// side used. The choices are tried in order: the preferred side, the other side, moving the owner,
// and last the side with more room. The function moves nothing itself; when place.moveOwner is
// set, the caller has to put the owner at place.ownerLeft.
PreviewPlace PlacePreviewBeside(const PreviewRect& owner, int previewWidth, int previewHeight, int gap,
                                int dy, const PreviewRect& area, bool moveOwner, int& side) {
    PreviewPlace place;
    PreviewRect& p = place.preview;
    // Limiting the size to the area first keeps the bounds of both clamps below in order;
    // std::clamp is undefined when the upper bound lies below the lower.
    p.width = std::min(previewWidth, area.width);
    p.height = std::min(previewHeight, area.height);
    const int rightRoom = area.Right() - (owner.Right() + gap);
    const int leftRoom = (owner.x - gap) - area.x;
    const bool fitsRight = rightRoom >= p.width, fitsLeft = leftRoom >= p.width;
    int ownerLeft = owner.x;
    if ((side == 0 && fitsLeft) || (side != 0 && fitsRight)) {
        // The preferred side has room.
    } else if (fitsLeft || fitsRight) {
        side = fitsLeft ? 0 : 2;
    } else if (moveOwner && owner.width + gap + p.width <= area.width) {
        // The owner moves towards the side away from the preview, just far enough.
        if (side == 0)
            ownerLeft = area.x + p.width + gap;
        else
            ownerLeft = area.Right() - p.width - gap - owner.width;
        place.moveOwner = true;
        place.ownerLeft = ownerLeft;
    } else {
        // Nothing fits, so the roomier side is taken, and the clamp below pushes the preview back
        // into the area, over part of the owner.
        side = leftRoom > rightRoom ? 0 : 2;
    }
    // ownerLeft already includes a move, so the preview is placed against the owner's new
    // position.
    p.x = side == 0 ? ownerLeft - gap - p.width : ownerLeft + owner.width + gap;
    p.x = std::clamp(p.x, area.x, area.Right() - p.width);
    p.y = std::clamp(owner.y + dy, area.y, area.Bottom() - p.height);
    return place;
}

CHtmlImageProperties DefaultPictureProperties() {
    CHtmlImageProperties p;
    p.targetWidth = kPictureTargetWidth;
    p.targetHeight = kPictureTargetHeight;
    p.zoomPercent = kPictureZoomPercent;
    p.zoomOn = true;
    p.creationMark = kPictureCreationMark;
    return p;
}

bool FitPictureSize(int targetWidth, int targetHeight, int width, int height, int& fittedWidth,
                    int& fittedHeight) {
    if (width <= 0 || height <= 0) return false;
    // A picture within both limits is not enlarged. False means that no new size was set, and the
    // two output values stay as the caller had them.
    if (width <= targetWidth && height <= targetHeight) return false;
    // One factor scales both sides, which keeps the proportions: 1000 by 400 into 500 by 500 gives
    // r = 0.5 and 500 by 200. The width decides when it is too large, otherwise the height does.
    // Fractions are cut off, not rounded.
    const float r = width > targetWidth ? static_cast<float>(targetWidth) / static_cast<float>(width)
                                        : static_cast<float>(targetHeight) / static_cast<float>(height);
    const float w = static_cast<float>(width) * r;
    const float h = static_cast<float>(height) * r;
    fittedWidth = static_cast<int>(w);
    fittedHeight = static_cast<int>(h);
    return true;
}

std::string DefaultSentByPath(const std::string& richMessagesFolder) {
    return richMessagesFolder + "/default_sentby.txt";
}

bool LoadDefaultSentBy(const std::string& richMessagesFolder, std::string& text) {
    std::FILE* f = std::fopen(DefaultSentByPath(richMessagesFolder).c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[260];
    // At most 260 bytes are read, the same limit that SaveDefaultSentBy writes to. A missing or
    // empty file returns false and leaves text unchanged.
    const std::size_t read = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    if (read == 0) return false;
    std::string value(buffer, read);
    // A cut in the middle of a character drops the partial character.
    value.assign(CutUtf8(value, value.size()));
    text = value;
    return true;
}

bool SaveDefaultSentBy(const std::string& richMessagesFolder, const std::string& text) {
    const std::string path = DefaultSentByPath(richMessagesFolder);
    std::error_code ec;
    // Saving an empty text deletes the file, so the next load finds no default. A file that was
    // not there is no error for remove, so this still returns true.
    if (text.empty()) {
        fs::remove(path, ec);
        return !ec;
    }
    // The text is held to 260 characters and then to 260 bytes. For text outside ASCII the second
    // limit is the tighter one: 200 characters of two bytes each are cut to 130.
    return WriteFileAtomic(path, std::string(CutUtf8(FirstCharacters(text, 260), 260)));
}

}  // namespace missivant
