/*
 * Builds a page from the template by swapping its placeholder elements for headings and pictures,
 * in two variants that share the part table and the replacing function. The preview starts again
 * from the template on each call, keeps the tags and shows pictures prepared into two slots that
 * the caller holds between calls. The finished build removes the tags as well and hands each
 * existing picture to a callback, whose copy is what the page then names. In both, headings are
 * filled before pictures. Sample pages go through a separate pass that puts a folder in front of
 * bare picture names.
 */
#include "richpages/PageAssistant.h"

#include <filesystem>

#include "richpages/PageEditor.h"
#include "storage/FileUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// The rows must stay in the order of AssistantPart, because an enum value is used directly as the
// index. The image number of the two picture rows also selects the entry in the finished build's
// path array, 1 giving entry 0 and 2 giving entry 1.
const std::array<AssistantPartInfo, kAssistantPartCount> kParts = {{
    {"UPPER_HEADING", 245, 1032, 12014, false, 0, ""},
    {"UPPER_SUBHEADING", 246, 1506, 12014, false, 0, ""},
    {"UPPER_IMAGE", 247, 1509, 12015, true, 1, kAssistantUpperSample},
    {"LOWER_HEADING", 248, 1516, 12017, false, 0, ""},
    {"LOWER_SUBHEADING", 249, 1518, 12017, false, 0, ""},
    {"LOWER_IMAGE", 250, 1520, 12018, true, 2, kAssistantLowerSample},
}};

// The error_code overload turns a path that cannot be examined into false instead of an exception.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string ImageElement(const std::string& path) {
    return std::string("<IMG src=\"").append(path).append("\">");
}

std::string SamplePath(const std::string& commonDataFolder, const AssistantPartInfo& part) {
    return std::string(commonDataFolder).append("/").append(part.sample);
}

// The heading rule shared by both builds: a checked part with text is filled, a
// checked part without text keeps the template's sample, an unchecked one is emptied.
void FillHeadings(std::string& page, const AssistantInput& input, bool whole) {
    for (int i = 0; i < kAssistantPartCount; ++i) {
        const AssistantPartInfo& part = kParts[static_cast<std::size_t>(i)];
        if (part.image) continue;
        const std::string& text = input.text[static_cast<std::size_t>(i)];
        // Typed text is escaped before it goes in, so "<LOWER_HEADING>" entered as a heading shows
        // as text and is not found as a placeholder when a later part is filled.
        if (!input.checked[static_cast<std::size_t>(i)])
            page = ReplacePlaceholderElement(page, part.placeholder, std::string(), whole);
        else if (!text.empty())
            page = ReplacePlaceholderElement(page, part.placeholder, EscapeHtml(text), whole);
    }
}

// A new picture for the preview: fitted to the preview width and prepared under the
// editor's sequence ID (once per path).
void PreparePreviewPicture(const std::string& path, const AssistantFolders& folders, int number,
                           AssistantImageSlot& slot) {
    // The path is stored before anything can fail. BuildAssistantPreview compares against it, so a
    // picture that could not be prepared is not tried again on every refresh.
    slot.properties.imagePath = path;
    slot.properties.outputType = GetFileExtensionLower(path);
    slot.properties.zoomPercent = 100;
    int width = 0, height = 0;
    if (FitImageToWidth(kAssistantPreviewWidth, 0, width, height, path)) {
        slot.properties.targetWidth = width;
        slot.properties.targetHeight = height;
    }
    // Without a usable size no sized tag can be written, so the slot gets a fresh token that
    // carries just the original path.
    if (slot.properties.targetWidth <= 0 || slot.properties.targetHeight <= 0) {
        slot.token = CHtmlImageToken();
        slot.token.path = path;
        return;
    }
    std::string tag("<IMG src=\"");
    tag.append(path)
        .append("\" width=")
        .append(std::to_string(slot.properties.targetWidth))
        .append(" height=")
        .append(std::to_string(slot.properties.targetHeight))
        .append(">");
    slot.token = CHtmlImageToken(folders.richMessagesFolder, number, tag);
    if (slot.token.IsValid()) {
        // The sequence ID has to be in the properties before they are passed to PrepareImageFile.
        slot.properties.sequenceID = folders.openingSequenceId;
        slot.token.PrepareImageFile(slot.properties, folders.richMessagesFolder);
    }
    // An empty path would give the preview an IMG element without a source, so the original file
    // stands in.
    if (slot.token.path.empty()) slot.token.path = path;
}

}  // namespace

const AssistantPartInfo& AssistantPartOf(int part) {
    // An index outside the table yields the first part, so the returned reference is valid for any
    // argument.
    if (part < 0 || part >= kAssistantPartCount) part = 0;
    return kParts[static_cast<std::size_t>(part)];
}

// Both tags are searched from the start of the text and must match exactly, including case. In
// "a<X>b</X>c" the name X gives d = 1 and c = 5; with the replacement "Z" the result is
// "a<X>Z</X>c" when the tags are kept and "aZc" when whole is true.
std::string ReplacePlaceholderElement(const std::string& html, std::string_view name,
                                      const std::string& replacement, bool whole) {
    const std::string open = std::string("<").append(name).append(">");
    const std::string close = std::string("</").append(name).append(">");
    const std::size_t d = html.find(open);
    const std::size_t c = html.find(close);
    if (d == std::string::npos || c == std::string::npos || d >= c) return html;
    std::string out;
    out.reserve(html.size() + replacement.size());
    if (whole) {
        out.append(html, 0, d).append(replacement).append(html, c + close.size(), std::string::npos);
    } else {
        out.append(html, 0, d + open.size()).append(replacement).append(html, c, std::string::npos);
    }
    return out;
}

AssistantButtons AssistantButtonRule(bool backOn, bool nextOn, bool finishing) {
    AssistantButtons b;
    b.backShown = backOn;
    // Finishing enables the button even when nextOn is false.
    b.nextEnabled = nextOn || finishing;
    b.nextLabel = finishing ? "Finished" : "Next";
    return b;
}

// Step 0 hides Back and labels the other button "Next"; step 1 shows Back and labels it
// "Finished".
AssistantButtons AssistantPageButtons(int pageIndex) {
    return AssistantButtonRule(pageIndex > 0, true, pageIndex == 1);
}

std::string BuildAssistantPreview(const std::string& templateHtml, const AssistantInput& input,
                                  const AssistantFolders& folders, AssistantImageSlot& upper,
                                  AssistantImageSlot& lower) {
    std::string page = templateHtml;
    FillHeadings(page, input, false);
    for (const int i : {int(kUpperImage), int(kLowerImage)}) {
        const AssistantPartInfo& part = kParts[static_cast<std::size_t>(i)];
        AssistantImageSlot& slot = i == kUpperImage ? upper : lower;
        if (!input.checked[static_cast<std::size_t>(i)]) {
            // The slot is left alone here, so checking the part again with the same path reuses
            // the picture already prepared.
            page = ReplacePlaceholderElement(page, part.placeholder, std::string(), false);
            continue;
        }
        const std::string& path = input.text[static_cast<std::size_t>(i)];
        if (!IsFile(path)) {
            page = ReplacePlaceholderElement(page, part.placeholder,
                                             ImageElement(SamplePath(folders.commonDataFolder, part)), false);
            continue;
        }
        // A slot remembers one path. Going from picture A to B and back to A therefore prepares A
        // a second time.
        if (path != slot.properties.imagePath) PreparePreviewPicture(path, folders, part.imageNumber, slot);
        page = ReplacePlaceholderElement(page, part.placeholder, ImageElement(slot.token.path), false);
    }
    return page;
}

CHtmlImageProperties AssistantImageProperties() {
    CHtmlImageProperties p;
    p.targetWidth = 470;
    p.targetHeight = 480;
    p.zoomPercent = 175;
    p.zoomOn = true;
    p.creationMark = 2;
    return p;
}

std::string BuildAssistantFinished(const std::string& templateHtml, int pageIndex,
                                   const AssistantInput& input, const std::string& commonDataFolder,
                                   const AssistantAddImage& addImage) {
    std::string page = templateHtml;
    std::array<std::string, 2> paths;
    for (const int i : {int(kUpperImage), int(kLowerImage)}) {
        const AssistantPartInfo& part = kParts[static_cast<std::size_t>(i)];
        const std::string& chosen = input.text[static_cast<std::size_t>(i)];
        // What was typed counts on step 1 alone; on step 0 both entries are the samples, whatever
        // the input holds.
        paths[static_cast<std::size_t>(part.imageNumber - 1)] =
            pageIndex == 1 && !chosen.empty() ? chosen : SamplePath(commonDataFolder, part);
    }
    if (pageIndex == 1) FillHeadings(page, input, true);
    const CHtmlImageProperties properties = AssistantImageProperties();
    for (const int i : {int(kUpperImage), int(kLowerImage)}) {
        const AssistantPartInfo& part = kParts[static_cast<std::size_t>(i)];
        if (!input.checked[static_cast<std::size_t>(i)]) {
            page = ReplacePlaceholderElement(page, part.placeholder, std::string(), true);
            continue;
        }
        const std::string& path = paths[static_cast<std::size_t>(part.imageNumber - 1)];
        std::string copy;
        // The tests run in this order so that the callback is not asked about a missing file, and
        // an empty callback, which would throw when called, is skipped.
        if (IsFile(path) && addImage && addImage(path, properties, copy))
            page = ReplacePlaceholderElement(page, part.placeholder, ImageElement(copy), true);
    }
    return page;
}

// With the folder "/s", src="a.jpg" becomes src="/s/a.jpg". Each round copies up to and including
// the opening quote, then the folder and the name; pos stops on the closing quote, which the next
// round or the final append copies.
std::string ResolveSamplePictures(const std::string& html, const std::string& folder) {
    std::string out;
    out.reserve(html.size() + 256);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = html.find("src=\"", pos);
        if (at == std::string::npos) break;
        const std::size_t start = at + 5;
        const std::size_t end = html.find('"', start);
        // An unterminated attribute ends the loop, and the append after it copies the rest
        // unchanged.
        if (end == std::string::npos) break;
        const std::string name = html.substr(start, end - start);
        out.append(html, pos, start - pos);
        // A slash means the name already has a folder, and a colon means it has a scheme such as
        // "http:"; both stay as they are.
        if (!name.empty() && name.find('/') == std::string::npos && name.find(':') == std::string::npos)
            out.append(folder).append("/");
        out.append(name);
        pos = end;
    }
    out.append(html, pos, std::string::npos);
    return out;
}

}  // namespace missivant
