// The three records of a Lumi-card, each stored alone in a file of its own through
// CSerializeBase (no header, no class tag):
//
//   CHtmlImageProperties  how one image or PDF of a page is prepared for upload
//   CLumicard             one page: HTML, style, sent-by text, reporting code, the
//                         service's rich-message ID, the send sequence number and the
//                         properties of every image on the page
//   CRichMessageBatch     the link between one queued SMS message and its page
//
// Strings are written in the archive's narrow form when they are plain ASCII and in
// its UTF-16 form otherwise, so that no character is lost to a code page; loading
// accepts either form. Paths are POSIX paths built with "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/RichMessageClient.h"
#include "storage/SerializeBase.h"

namespace missivant {

// File extensions of the Lumi-card files (without the leading dot).
inline constexpr std::string_view kLumicardPageExt = "qvrx.rp5510";
inline constexpr std::string_view kLumicardTemplateExt = "qvrx.rmipm";
inline constexpr std::string_view kLumicardTemplateHtmlExt = "qvrx.rm5513";
inline constexpr std::string_view kLumicardPreviewExt = "qvrx.rv5510";
inline constexpr std::string_view kLumicardBatchExt = "rm5418";

// The style block a new page starts with.
inline constexpr std::string_view kLumicardDefaultStyle =
    "<style><!--body{background: #ffffff; padding:5px;}--></style>";

// Stores or loads one string: ASCII text in the narrow form, any other text in the
// UTF-16 form; either form loads (as UTF-8).
void TransferLumicardText(CArchive& ar, std::string& text);

class CHtmlImageProperties : public CSerializeBase {
public:
    CHtmlImageProperties() = default;
    // Copies every field except the sequence ID, which names one editor's upload only.
    CHtmlImageProperties(const CHtmlImageProperties& other);
    CHtmlImageProperties& operator=(const CHtmlImageProperties& other);
    ~CHtmlImageProperties() override;

    void Serialize(CArchive& ar) override;

    // Smallest number of bytes one serialised record takes (empty strings).
    static constexpr std::size_t kMinSerializedBytes = 4 + 4 + 1 + 1 + 4 + 1 + 7 * 4;

    std::int32_t targetWidth = 0;
    std::int32_t targetHeight = 0;
    std::string imagePath;
    std::string outputType;  // "jpg", "png", "gif", "pdf"; anything else is prepared as "jpg"
    std::int32_t zoomPercent = 0;
    bool zoomOn = false;
    std::int32_t creationMark = 0;
    std::int32_t fitted = 0;
    std::int32_t scaleFactor = 1;
    std::int32_t insertedWidth = 0;
    std::int32_t insertedHeight = 0;
    std::int32_t sourceHeight = 0;
    std::int32_t sourceWidth = 0;
    std::int32_t sequenceID = 0;  // not stored, not copied
};

class CLumicard : public CSerializeBase {
public:
    CLumicard() = default;
    ~CLumicard() override;

    void Serialize(CArchive& ar) override;

    // Advances the send sequence number: 1..65, 65 is followed by 1. Returns the new value.
    std::int32_t NextSequenceNo();

    std::vector<CHtmlImageProperties> images;
    std::string pageHtml;
    std::int32_t richMessageID = 0;
    std::string spareText;
    std::int32_t sendSequenceNo = 1;
    std::string styleBlock{kLumicardDefaultStyle};
    std::string sentByText;
    std::string reportingCode;
};

class CRichMessageBatch : public CSerializeBase {
public:
    CRichMessageBatch() = default;
    ~CRichMessageBatch() override;

    void Serialize(CArchive& ar) override;

    // Remembers `path`, then loads the record from it.
    bool Load(const std::string& path);
    // Deletes the remembered file; FALSE when there is none or it cannot be deleted.
    bool DeleteFile();

    std::int32_t attached = 0;
    std::int32_t richMessageID = 0;
    std::int32_t messageID = 0;
    std::string filePath;       // not stored
    std::string batchText;      // recipients' numbers joined by ","
    std::int32_t rowCount = 0;  // not stored
    std::int32_t sequenceNo = 0;
    std::string lumicardName;  // not stored
};

// --- File names -------------------------------------------------------------------
// Each builds "<folder>/<name>.<ext>"; the page, template and HTML builders trim the
// name of white space at both ends first.
std::string MakeLumicardPagePath(std::string_view richMessagesFolder, std::string_view name);
std::string MakeLumicardTemplatePath(std::string_view richMessagesFolder, std::string_view name);
std::string MakeLumicardTemplateHtmlPath(std::string_view richMessagesFolder, std::string_view name);
std::string MakeLumicardSampleHtmlPath(std::string_view commonDataFolder, std::string_view name);
// Not trimmed.
std::string MakeLumicardPreviewPath(std::string_view richMessagesFolder, std::string_view name);
// MakeLumicardBatchFileName ("<name>.rm5418", no folder) is the gateway's
// (gateway/RichMessageClient.h): the send thread names the record with it too.
// The page path with the name as given (untrimmed): the store's rename and delete.
std::string MakeLumicardPagePathUntrimmed(std::string_view richMessagesFolder, std::string_view name);

// The file-name part of `path` with every ".qvrx.rp5510", ".qvrx.rmipm" and
// ".qvrx.rm5513" removed, trimmed.
std::string GetLumicardNameFromFile(std::string_view path);
// The file-name part of a page path without ".qvrx.rp5510", trimmed.
std::string GetLumicardNameFromPath(std::string_view path);

}  // namespace missivant
