/*
 * Supports choosing, naming, loading and saving page templates, and places the previews beside the
 * dialogs. A template is a pair of files with one base name: an archive holding the page with its
 * picture properties, and an HTML file. Loading prefers the archive and rebuilds the page from the
 * HTML only when the archive is absent or unreadable. Failures come back as flags, verdicts or
 * empty strings for the caller to show. The functions keep no state between calls, so cleaning a
 * name, checking it and asking about overwriting are separate steps the caller must put before
 * saving.
 */
#include "richpages/PageTemplates.h"

#include <algorithm>
#include <filesystem>

#include "richpages/HtmlComposer.h"
#include "richpages/PageEditor.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// Works byte by byte. The sets passed here are ASCII, which never occurs inside a multi-byte UTF-8
// sequence, so other letters survive and the length stays the same.
std::string ReplaceEach(std::string_view text, std::string_view characters, char with) {
    std::string out(text);
    for (char& c : out)
        if (characters.find(c) != std::string_view::npos) c = with;
    return out;
}

// `what` must not be empty: an empty string is found again at the same place and the loop would
// not end.
void RemoveAll(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

std::string FileNamePart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::vector<PageListRow> ListPageFiles(const std::string& folder, std::string_view extension,
                                       std::uint32_t data) {
    std::vector<PageListRow> rows;
    if (folder.empty()) return rows;
    const std::string ending = "." + std::string(extension);
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop just
    // ends with the rows found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The ending is matched with its case, and a name that is nothing but the ending is
        // skipped.
        if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
        // A separate error code, so that one file that cannot be examined is skipped without
        // ending the whole listing.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        // The row text starts with a blank, so "News" plus the ending is listed as " News"; code
        // that turns a row back into a file name has to drop it.
        rows.push_back({" " + name.substr(0, name.size() - ending.size()), data});
    }
    // Directory iteration has no defined order. The comparison is bytewise, so "Zoo" comes before
    // "apple".
    std::sort(rows.begin(), rows.end(),
              [](const PageListRow& a, const PageListRow& b) { return a.text < b.text; });
    return rows;
}

std::string CleanRenamedPageName(std::string_view text) {
    // The first 100 characters, never cutting a UTF-8 sequence.
    std::size_t bytes = 0;
    for (int count = 0; bytes < text.size() && count < 100; ++count) {
        // One lead byte plus its continuation bytes (10xxxxxx) counts as one character: 120
        // two-byte letters are cut to 100 letters, 200 bytes.
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return ReplaceEach(text.substr(0, bytes), "\\/:*?\"<>|", '_');
}

// Each character is replaced one for one, so "Q1/Q2?" becomes "Q1~Q2~".
std::string CleanTemplateName(std::string_view text) {
    return ReplaceEach(text, "\\/*?\"<>|", '~');
}

// The folder goes first, then the extension wherever it occurs in the name, then outer blanks.
std::string ProposedTemplateName(std::string_view templatePathOrName) {
    std::string name = FileNamePart(templatePathOrName);
    RemoveAll(name, "." + std::string(kLumicardTemplateExt));
    return TrimBlanks(name);
}

// Expects a name already passed through CleanTemplateName. A sample of the same name is reported
// before emptiness is looked at; without a common data folder the sample test is skipped.
TemplateNameVerdict CheckTemplateName(const std::string& cleanedName, const std::string& commonDataFolder) {
    if (!commonDataFolder.empty()) {
        std::error_code ec;
        if (fs::exists(MakeLumicardSampleHtmlPath(commonDataFolder, cleanedName), ec) &&
            !TrimBlanks(cleanedName).empty())
            return TemplateNameVerdict::Sample;
    }
    return cleanedName.empty() ? TemplateNameVerdict::Empty : TemplateNameVerdict::Ok;
}

// Any choice other than 2, 3 or 4 is treated as 1, and view.choice holds the value actually used.
// Fields a case does not set keep the defaults of NewPageOptionView.
NewPageOptionView NewPageOptionRule(int choice) {
    NewPageOptionView view;
    switch (choice) {
        case 2:
            view.choice = 2;
            view.showDescription = true;
            view.title = "Lumi-card Assistant";
            view.text =
                "The Lumi-card Assistant is a great tool to help you get started with a new Lumi-card "
                "message.";
            break;
        case 3:
            view.choice = 3;
            view.showPreviewCheck = true;
            view.showList = true;
            view.listEnabled = true;
            break;
        case 4:
            view.choice = 4;
            view.showDescription = true;
            view.title = "Attach a PDF Document";
            view.text =
                "Only the latest smart phones are able to view and open PDF documents.  You should only use "
                "this PDF feature to send to mobile phones that you know support PDF documents. This feature "
                "is "
                "ideal for individual messages or sending to small targeted or closed groups.";
            view.okText = "Browse...";
            break;
        default:
            view.choice = 1;
            view.showDescription = true;
            view.title = "Blank Message";
            view.text = "Creates a new blank message. Ready for you to create that all important Lumi-card.";
            break;
    }
    return view;
}

// The title is escaped because it lands inside markup, where a bare "&" or "<" would be read as
// syntax.
std::string NewPageOptionTitleMarkup(const NewPageOptionView& view) {
    return "<span face='Tahoma' weight='bold'>" + EscapeHtml(view.title) + "</span>";
}

std::string NewPageOptionTextMarkup(const NewPageOptionView& view) {
    return "<span face='Tahoma'>" + EscapeHtml(view.text) + "</span>";
}

ScreenPoint PlaceOptionsPreview(int left, int top, int right, int bottom, int screenWidth, int screenHeight) {
    // When the dialog is more than 50 pixels off the left or top, or within 100 of the right or
    // bottom, its position is replaced by a point derived from the screen. On 1920 × 1080 that
    // gives right 1280 and top 270, so the result is 1330, 140.
    if (left < -50 || right + 100 > screenWidth || top < -50 || bottom + 100 > screenHeight) {
        right = screenWidth / 3 * 2;
        top = screenHeight / 4;
    }
    return {right + 50, top - 130};
}

// Uses fixed offsets with no screen limits: right 800 and top 300 give 810, 160.
ScreenPoint PlacePageListPreview(int dialogRight, int dialogTop) {
    return {dialogRight + 10, dialogTop - 140};
}

// Paths match when equal without regard to case or when SameFilePath says so. Pictures without a
// path are skipped, since two empty paths would otherwise count as shared.
bool TemplateSharesImages(const CLumicard& templatePage,
                          const std::vector<CHtmlImageProperties>& pageImages) {
    for (const CHtmlImageProperties& own : templatePage.images) {
        if (own.imagePath.empty()) continue;
        const std::string ownLower = LowerCaseUtf8(own.imagePath);
        for (const CHtmlImageProperties& used : pageImages) {
            if (used.imagePath.empty()) continue;
            if (LowerCaseUtf8(used.imagePath) == ownLower || SameFilePath(used.imagePath, own.imagePath))
                return true;
        }
    }
    return false;
}

// Appends to page.images without clearing it, so the caller must empty the list first. The
// composer's results are read only after SetSource and Compose.
void RebuildPageFromTemplateHtml(const std::string& folder, const std::string& html, CLumicard& page) {
    CHtmlComposer composer(folder);
    composer.SetSource(html);
    composer.Compose();
    if (composer.fullScreenPdf) {
        // A PDF page shows its one document; the page is built around the full path.
        page.pageHtml = html;
        // Only the first local PDF is used; with none, the page keeps the HTML as read.
        for (const CHtmlImageToken& token : composer.Tokens()) {
            if (token.remote || token.type != "pdf") continue;
            CHtmlImageProperties props = DefaultPictureProperties();
            props.imagePath = token.path;
            props.outputType = token.type;
            page.images.push_back(props);
            page.pageHtml = BuildPdfPageHtml(token.path);
            break;
        }
        return;
    }
    std::string body = composer.content;
    for (const CHtmlImageToken& token : composer.Tokens()) {
        // An empty token text would match at every position of the body, so such tokens are passed
        // over.
        if (token.remote || token.tokenText.empty()) continue;
        CHtmlImageProperties props;
        props.targetWidth = kPictureTargetWidth;
        props.targetHeight = kPictureTargetHeight;
        props.zoomPercent = kPictureZoomPercent;
        props.zoomOn = true;
        props.creationMark = kPictureCreationMark;
        props.imagePath = token.path;
        props.outputType = token.type;
        props.insertedWidth = props.sourceWidth = token.pixelWidth;
        props.insertedHeight = props.sourceHeight = token.pixelHeight;
        page.images.push_back(props);
        const std::string quoted = "\"" + token.path + "\"";
        // The search resumes behind the inserted path, so a path that contains the token text is
        // not replaced again within this loop.
        for (std::size_t at = body.find(token.tokenText); at != std::string::npos;
             at = body.find(token.tokenText, at + quoted.size()))
            body.replace(at, token.tokenText.size(), quoted);
    }
    // A blank style leaves the page's existing style block in place.
    if (!TrimBlanks(composer.style).empty()) page.styleBlock = composer.style;
    page.pageHtml = body;
}

TemplateLoad LoadTemplateIntoPage(const std::string& folder, std::string name, CLumicard& page) {
    TemplateLoad result;
    RemoveAll(name, "." + std::string(kLumicardTemplateHtmlExt));
    // Cleared up front because the rebuild appends. If neither file can be read, the other fields
    // of the page keep their earlier values.
    page.images.clear();
    result.archivePath = folder + "/" + name + "." + std::string(kLumicardTemplateExt);
    bool rebuild = true;
    std::error_code ec;
    if (fs::exists(result.archivePath, ec)) {
        // Loaded into a separate object so that a failed load cannot leave `page` half filled.
        CLumicard archive;
        if (archive.LoadFromFile(result.archivePath)) {
            page = archive;
            result.archiveLoaded = true;
            rebuild = false;
        } else {
            // Set only for an archive that exists but does not load; a missing archive is no
            // failure and simply leads to the rebuild.
            result.propertiesFailed = true;
        }
    }
    std::string text;
    // Read even after the archive has loaded, because htmlRead and pdfPage come from this text.
    // LoadTextFile refuses files over 99999 bytes, which leaves both flags false.
    if (LoadTextFile(folder + "/" + name + "." + std::string(kLumicardTemplateHtmlExt), text)) {
        result.htmlRead = true;
        result.pdfPage = text.find(kFullScreenPdfMark) != std::string::npos;
        if (rebuild) RebuildPageFromTemplateHtml(folder, text, page);
    }
    return result;
}

// Both texts can apply and are then joined; an empty result means there is nothing to report.
std::string TemplateLoadMessage(bool shown, bool propertiesFailed) {
    std::string text;
    if (!shown) text = kTemplateNotLoadedText;
    if (propertiesFailed) text += kImagePropertiesNotLoadedText;
    return text;
}

// An empty return means the save failed. No question about an existing file is asked here, so
// MustAskBeforeOverwrite has to come first.
std::string SaveTemplatePage(const std::string& richMessagesFolder, const std::string& name,
                             CLumicard& page) {
    const std::string path = MakeLumicardTemplatePath(richMessagesFolder, name);
    return page.SaveToFile(path) ? path : std::string();
}

bool MustAskBeforeOverwrite(const std::string& richMessagesFolder, const std::string& name,
                            const std::string& currentTemplatePath) {
    const std::string path = MakeLumicardTemplatePath(richMessagesFolder, name);
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    // Saving a template back onto its own file needs no question. With no current template, any
    // existing file of that name does.
    return currentTemplatePath.empty() || !SameFilePath(path, currentTemplatePath);
}

}  // namespace missivant
