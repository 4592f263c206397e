// The rules of the rich-page editor that need no window: the editing command table
// and context menu, unique file names, file addresses, the documents the editing
// view and the preview show, the name a newly published page gets, the texts of a
// failed publish, where the phone preview goes beside the editor, how a picture is
// fitted, the remembered sent-by text, and what publishing does with the page file.
//
// WebKit writes lower-case tag names, so nothing here depends on the case of tags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "richpages/Lumicard.h"

namespace missivant {

// --- Commands ------------------------------------------------------------------------
namespace edit_cmd {
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kUndo = 57643;
inline constexpr int kSelectAll = 57642;
inline constexpr int kUnderline = 32700;
inline constexpr int kItalic = 32701;
inline constexpr int kBold = 32702;
inline constexpr int kClear = 32703;
inline constexpr int kOpenTemplate = 32704;
inline constexpr int kSaveTemplate = 32705;
inline constexpr int kAlignLeft = 32708;
inline constexpr int kCentre = 32709;
inline constexpr int kAlignRight = 32710;
inline constexpr int kPageStyle = 34020;
inline constexpr int kHyperlink = 35010;
inline constexpr int kNumberedList = 35013;
inline constexpr int kIndent = 35014;
inline constexpr int kOutdent = 35015;
inline constexpr int kBulletList = 35016;
inline constexpr int kInsertImage = 35110;
inline constexpr int kFont = 36000;
inline constexpr int kAttachPdf = 36024;
}  // namespace edit_cmd

// One entry of the editing command table: the command and the document command the
// view runs for it (document.execCommand).
struct EditCommand {
    int id;
    const char* documentCommand;
};
// The table entry of `id`; nullptr when the command is not an editing command.
const EditCommand* FindEditCommand(int id);
// Whether running the command marks the page as changed (every one but copy and select all).
bool EditCommandModifies(int id);

// The view's context menu (menu 27013): command 0 is a separator.
struct EditMenuItem {
    int id;
    const char* label;
};
const std::vector<EditMenuItem>& EditorContextMenu();

// One tool of an editor toolbar: command 0 is a separator.
struct EditTool {
    int id;
    const char* help;
};
const std::vector<EditTool>& PageToolbar();  // toolbar 27017
const std::vector<EditTool>& PdfToolbar();   // toolbar 28052

// --- File routines -------------------------------------------------------------------
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.file" from a new GUID (upper-case hex).
bool MakeUniqueAttachmentName(std::string& name);
// "{GUID}.<extension>".
bool MakeUniqueFileName(std::string& name, std::string_view extension);
// The local path of a file address: "file://" (and a "localhost" host) dropped, every
// percent escape decoded, case kept, blanks trimmed at both ends.
std::string FileUrlToPath(std::string_view address);
// The bytes of a file of 1 to 99999 bytes up to the first zero byte; false (text
// unchanged) when the file is missing, empty, larger or cannot be read in full.
bool LoadTextFile(const std::string& path, std::string& text);
// Copies `source` to `target`, never over an existing file.
bool CopyFileNoReplace(const std::string& source, const std::string& target);

// --- Documents -----------------------------------------------------------------------
// The document the editing view shows for a page: a full-screen PDF page unchanged,
// any other page as a UTF-8 document with the style in its head.
std::string BuildEditorDocument(const std::string& style, const std::string& bodyHtml);
// The full-screen PDF page of the copy at `pdfPath`.
std::string BuildPdfPageHtml(const std::string& pdfPath);
// Whether a page's HTML is a full-screen PDF page (the marker after the first character).
bool IsPdfPageHtml(const std::string& pageHtml);
// The path of the PDF a full-screen PDF page shows ("" when none).
std::string PdfPathOfPage(const std::string& pageHtml);
// The footer of a page preview: "This message was sent by ..." (the user name when
// the sent-by text is empty) and the opt-out link; "_powered_by_v01.01_" stays.
std::string BuildLumicardFooterHtml(const std::string& sentByText, const std::string& userName);

// --- Publishing ----------------------------------------------------------------------
// The name of a newly published page from its body and the time `now` (seconds
// since 1970): "Lumi-card <stamp> - <first text>" or "Untitled Lumi-card <stamp>",
// with the characters a file name cannot hold replaced.
std::string BuildPublishedPageName(const std::string& bodyHtml, std::int64_t now);

// The task dialog of a failed publish.
struct PublishFailure {
    std::string title = "Unable to publish this message";
    std::string instruction;
    std::string content;
    std::string details;         // empty: none
    bool information = false;    // the information icon (else the warning icon)
    bool detailsToggle = false;  // "Show details and solution" / "Hide details and solution"
};
// `result` is the publish worker's result (kRichWorkCancelled: cancelled or the wait
// limit passed, `timedOut` says which); `size` the page size the worker found too
// large; `maxSizeKB` the service's limit; `imageCount` the page's pictures.
PublishFailure DescribePublishFailure(int result, bool pdfPage, std::int64_t size, int maxSizeKB,
                                      int imageCount, bool timedOut = false);
// "%2.2f" of `size` / `limit` × 100 − 100 in single precision.
std::string FormatPercentOver(std::int64_t size, std::int64_t limit);

// The mode after the page was published and saved: 1 and 5 become 2, 2 and 3 become 3.
int ModeAfterPublish(int mode);

// How long the editor waits for the publish worker.
inline constexpr int kPublishWaitLimitMs = 300000;

// The page file publishing writes: the page path handed in for modes 2, 3 and 5
// (when it is a page file), else a new name in the rich-messages folder.
std::string PublishedPagePath(int mode, const std::string& pagePath, const std::string& richMessagesFolder,
                              const std::string& bodyHtml, std::int64_t now);

// --- Preview placement ---------------------------------------------------------------
// A window's rectangle on the screen.
struct PreviewRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};
// Where the phone preview goes beside its owner (the editor or the assistant): on
// `side` (2 right, 0 left) when it fits there, else on the other side, `gap` pixels
// from the owner, its top `dy` below the owner's, always inside `area` (the screen's
// work area; a preview taller than the area is made as tall as the area). When neither
// side has room and `moveOwner` is set, the owner moves as little as needed for both to
// fit side by side (ownerLeft); otherwise, or when both cannot fit, the preview goes
// to the side with more room, inside the area. `side` becomes the side chosen.
struct PreviewPlace {
    PreviewRect preview;
    bool moveOwner = false;
    int ownerLeft = 0;
};
PreviewPlace PlacePreviewBeside(const PreviewRect& owner, int previewWidth, int previewHeight, int gap,
                                int dy, const PreviewRect& area, bool moveOwner, int& side);

// --- Pictures ------------------------------------------------------------------------
// Defaults of a picture the editor inserts.
inline constexpr int kPictureTargetWidth = 470;
inline constexpr int kPictureTargetHeight = 480;
inline constexpr int kPictureZoomPercent = 150;
inline constexpr int kPictureCreationMark = 2;
CHtmlImageProperties DefaultPictureProperties();

// The size of a W × H picture fitted into target × targetHeight in single precision
// (truncated): the width ratio when the picture is too wide, else the height ratio
// when it is too high. False when it fits already or its size is unknown.
bool FitPictureSize(int targetWidth, int targetHeight, int width, int height, int& fittedWidth,
                    int& fittedHeight);

// --- Remembered sent-by text ---------------------------------------------------------
std::string DefaultSentByPath(const std::string& richMessagesFolder);
// Reads at most 260 bytes; false when nothing was read.
bool LoadDefaultSentBy(const std::string& richMessagesFolder, std::string& text);
// Writes the first 260 characters, or deletes the file for an empty text.
bool SaveDefaultSentBy(const std::string& richMessagesFolder, const std::string& text);

// The editor's caption.
inline constexpr char kEditorCaption[] = "Quorvex Lumi-card Editor";

}  // namespace missivant
