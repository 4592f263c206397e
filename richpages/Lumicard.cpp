/*
 * Stores and loads pages, their image records and send batches, and converts between page names
 * and file paths. Each Serialize runs in both directions over one fixed field order, and texts go
 * through TransferLumicardText, which picks the stored form. A page writes its own fields first,
 * then the image count and the image records. A batch remembers the path it was loaded from, which
 * its later deletion depends on.
 */
#include "richpages/Lumicard.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/TextCodec.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The loop variable must be unsigned: as a signed char, bytes from 0x80 up would be negative and
// pass the test. Empty text counts as ASCII.
bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The extension is passed without its dot. Folder "pages", name "Menu" and extension "x" give
// "pages/Menu.x"; the 2 extra characters reserved are the slash and the dot.
std::string Join(std::string_view folder, std::string_view name, std::string_view ext) {
    std::string path;
    path.reserve(folder.size() + name.size() + ext.size() + 2);
    path.append(folder);
    path += '/';
    path.append(name);
    path += '.';
    path.append(ext);
    return path;
}

std::string_view FileNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The search resumes where the text was cut, so occurrences standing side by side are both
// removed. The text to remove must not be empty, or the loop would never end.
void EraseAll(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
}

}  // namespace

// Only storing chooses a form: "Menu" is written as a plain string, while one accented letter
// makes the whole text go out as UTF-16. Loading uses the same call for either.
void TransferLumicardText(CArchive& ar, std::string& text) {
    if (ar.IsLoading()) {
        text = ar.ReadString();
    } else if (IsAscii(text)) {
        ar.WriteString(text);
    } else {
        ar.WriteWideString(Utf16FromUtf8(text));
    }
}

// --- CHtmlImageProperties ----------------------------------------------------------

CHtmlImageProperties::CHtmlImageProperties(const CHtmlImageProperties& other) : CSerializeBase(other) {
    *this = other;
}

// The copy constructor also runs through here, so a new field must be added to this list to be
// carried by either kind of copy.
CHtmlImageProperties& CHtmlImageProperties::operator=(const CHtmlImageProperties& other) {
    if (this == &other) return *this;
    targetWidth = other.targetWidth;
    targetHeight = other.targetHeight;
    imagePath = other.imagePath;
    outputType = other.outputType;
    zoomPercent = other.zoomPercent;
    zoomOn = other.zoomOn;
    creationMark = other.creationMark;
    fitted = other.fitted;
    scaleFactor = other.scaleFactor;
    insertedWidth = other.insertedWidth;
    insertedHeight = other.insertedHeight;
    sourceHeight = other.sourceHeight;
    sourceWidth = other.sourceWidth;
    // sequenceID stays: it belongs to the upload that set it.
    return *this;
}

CHtmlImageProperties::~CHtmlImageProperties() = default;

// This order is the stored format, and the source height comes before the source width, unlike the
// other two size pairs. sequenceID is not stored.
void CHtmlImageProperties::Serialize(CArchive& ar) {
    ar.Transfer(targetWidth);
    ar.Transfer(targetHeight);
    TransferLumicardText(ar, imagePath);
    TransferLumicardText(ar, outputType);
    ar.Transfer(zoomPercent);
    ar.Transfer(zoomOn);
    ar.Transfer(creationMark);
    ar.Transfer(fitted);
    ar.Transfer(scaleFactor);
    ar.Transfer(insertedWidth);
    ar.Transfer(insertedHeight);
    ar.Transfer(sourceHeight);
    ar.Transfer(sourceWidth);
}

// --- CLumicard ---------------------------------------------------------------------

CLumicard::~CLumicard() = default;

void CLumicard::Serialize(CArchive& ar) {
    TransferLumicardText(ar, pageHtml);
    TransferLumicardText(ar, spareText);
    ar.Transfer(sendSequenceNo);
    TransferLumicardText(ar, styleBlock);
    TransferLumicardText(ar, reportingCode);
    ar.Transfer(richMessageID);
    TransferLumicardText(ar, sentByText);
    if (ar.IsStoring()) {
        ar.WriteCount(images.size());
        for (CHtmlImageProperties& image : images) image.Serialize(ar);
    } else {
        const std::uint64_t count = ar.ReadCount(CHtmlImageProperties::kMinSerializedBytes);
        // Emptying the list first makes resize build fresh records. Otherwise, loading into a used
        // page would keep old sequenceID values, which Serialize does not read.
        images.clear();
        images.resize(static_cast<std::size_t>(count));
        for (CHtmlImageProperties& image : images) image.Serialize(ar);
    }
}

// The number steps through 1 to 65: 64 gives 65, and 65 gives 1. Zero or a negative stored value
// also leads to 1.
std::int32_t CLumicard::NextSequenceNo() {
    ++sendSequenceNo;
    if (sendSequenceNo > 65 || sendSequenceNo < 1) sendSequenceNo = 1;
    return sendSequenceNo;
}

// --- CRichMessageBatch -------------------------------------------------------------

CRichMessageBatch::~CRichMessageBatch() = default;

void CRichMessageBatch::Serialize(CArchive& ar) {
    ar.Transfer(richMessageID);
    ar.Transfer(messageID);
    TransferLumicardText(ar, batchText);
    ar.Transfer(sequenceNo);
    ar.Transfer(attached);
}

bool CRichMessageBatch::Load(const std::string& path) {
    // The path is kept before loading, so DeleteFile can still remove a file that failed to load.
    filePath = path;
    return LoadFromFile(path);
}

// Returns true only when a file was really removed. The error_code overloads report failure as
// false instead of throwing, and a directory at that path is left alone.
bool CRichMessageBatch::DeleteFile() {
    if (filePath.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) return false;
    return std::filesystem::remove(filePath, ec);
}

// --- File names --------------------------------------------------------------------

std::string MakeLumicardPagePath(std::string_view folder, std::string_view name) {
    return Join(folder, TrimBlanks(name), kLumicardPageExt);
}

std::string MakeLumicardTemplatePath(std::string_view folder, std::string_view name) {
    return Join(folder, TrimBlanks(name), kLumicardTemplateExt);
}

std::string MakeLumicardTemplateHtmlPath(std::string_view folder, std::string_view name) {
    return Join(folder, TrimBlanks(name), kLumicardTemplateHtmlExt);
}

std::string MakeLumicardSampleHtmlPath(std::string_view commonDataFolder, std::string_view name) {
    return Join(commonDataFolder, TrimBlanks(name), kLumicardTemplateHtmlExt);
}

// Unlike the page path, the name is used untrimmed, so " Menu" and "Menu" share a page path but
// not a preview path.
std::string MakeLumicardPreviewPath(std::string_view folder, std::string_view name) {
    return Join(folder, name, kLumicardPreviewExt);
}

std::string MakeLumicardPagePathUntrimmed(std::string_view folder, std::string_view name) {
    return Join(folder, name, kLumicardPageExt);
}

// The extensions are removed wherever they occur in the file name, not just at its end, and blanks
// are trimmed afterwards.
std::string GetLumicardNameFromFile(std::string_view path) {
    std::string name(FileNamePart(path));
    for (std::string_view ext : {kLumicardPageExt, kLumicardTemplateExt, kLumicardTemplateHtmlExt}) {
        std::string dotted = ".";
        dotted.append(ext);
        EraseAll(name, dotted);
    }
    return TrimBlanks(name);
}

// Strips the page extension alone, so a template's file name keeps its extension here.
std::string GetLumicardNameFromPath(std::string_view path) {
    std::string name(FileNamePart(path));
    std::string dotted = ".";
    dotted.append(kLumicardPageExt);
    EraseAll(name, dotted);
    return TrimBlanks(name);
}

}  // namespace missivant
