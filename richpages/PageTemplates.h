// Page templates without a window: the rows of the page lists, the name rules of
// renaming and of saving a template, the new-page options rule and its preview
// placement, whether a template's pictures are used by the open page, and loading
// or saving a template as a page.
//
// Two kinds of templates exist: the user's, a page archive "<name>.qvrx.rmipm" in
// the profile's RichMessages folder, and the samples shipped with the program, a
// plain HTML file "<name>.qvrx.rm5513" in the common data folder whose pictures the
// HTML names (relative addresses lie beside the file). Loading a sample rebuilds
// the page's picture records from its HTML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "richpages/Lumicard.h"

namespace missivant {

// Item data of the template rows: a shipped sample, a user template.
inline constexpr std::uint32_t kSampleTemplateItem = 1;
inline constexpr std::uint32_t kUserTemplateItem = 3;

inline constexpr char kDeleteLumicardCaption[] = "Delete Lumi-card";
inline constexpr char kLoadRmCaption[] = "Select Quorvex Lumi-card Template";
// The same list of the published cards (a card is no template).
inline constexpr char kLoadPublishedCaption[] = "Select Quorvex Lumi-card";
inline constexpr char kNewRmOptionsCaption[] = "Create a new Lumi-card";
inline constexpr char kSaveRmTemplateCaption[] = "Save Quorvex Lumi-card Template";
inline constexpr char kListIncompleteText[] =
    "Warning. An error occurred. Some of the available Lumi-cards may not appear in this list.";
inline constexpr char kTemplateInUseText[] =
    "This template cannot be deleted because some of the content is currently being referenced in the "
    "underlying message.";
inline constexpr char kInvalidLumicardIdText[] = "Warning. Invalid Lumi-card ID. Rename failed.";
inline constexpr char kChangesNotSavedText[] = "Warning. Changes not saved!";
inline constexpr char kSampleNameTakenText[] =
    "There is a pre-installed sample with the same name. Please save this template using a different "
    "name.\n\nFor example, you can simply add an extra letter after the name to differentiate it from the "
    "original.";
inline constexpr char kNothingToSaveText[] = "The message is empty, there is nothing to save.";
inline constexpr char kOverwriteTemplateText[] = "This file already exists. Overwrite it?";
inline constexpr char kTemplateNotLoadedText[] = "Unable to load the selected message.";
inline constexpr char kImagePropertiesNotLoadedText[] = "\n\nUnable to load image properties";
inline constexpr char kTemplateNotSavedText[] =
    "Unable to save the template. Check that the RichMessages folder can be written, then try again.";

// One row of a page list: the text shown and its item data.
struct PageListRow {
    std::string text;
    std::uint32_t data = 0;
};

// The rows of the files "<folder>/<name>.<extension>": " " + name each, with item
// data `data`, sorted by name. A missing folder gives no rows.
std::vector<PageListRow> ListPageFiles(const std::string& folder, std::string_view extension,
                                       std::uint32_t data);

// A renamed page's new name: its first 100 characters, each of \ / : * ? " < > |
// replaced by "_".
std::string CleanRenamedPageName(std::string_view text);
// A template name as typed: each of \ / * ? " < > | replaced by "~" (the colon stays).
std::string CleanTemplateName(std::string_view text);
// The name the save box proposes: the file-name part of a template path or name
// without ".qvrx.rmipm", trimmed.
std::string ProposedTemplateName(std::string_view templatePathOrName);

// What the save box does with the name typed.
enum class TemplateNameVerdict {
    Empty,   // stays open without a message
    Sample,  // a shipped sample has this name (an existence test on the file system)
    Ok,
};
TemplateNameVerdict CheckTemplateName(const std::string& cleanedName, const std::string& commonDataFolder);

// The new-page options: the radio chosen (1 blank, 2 assistant, 3 template, 4 PDF)
// and what the dialog then shows.
struct NewPageOptionView {
    int choice = 1;
    bool showPreviewCheck = false;
    bool showDescription = false;
    std::string title;
    std::string text;
    bool showList = false;
    bool listEnabled = false;
    std::string okText = "OK";
};
NewPageOptionView NewPageOptionRule(int choice);
// The markup of the description box's title (bold) and text, in Tahoma.
std::string NewPageOptionTitleMarkup(const NewPageOptionView& view);
std::string NewPageOptionTextMarkup(const NewPageOptionView& view);

struct ScreenPoint {
    int x = 0;
    int y = 0;
};
// Where the options dialog puts its preview: right of and above the dialog's
// rectangle, or from a point two thirds across and a quarter down the screen when
// the dialog lies (partly) off the screen.
ScreenPoint PlaceOptionsPreview(int left, int top, int right, int bottom, int screenWidth, int screenHeight);
// Where the page list puts its preview the first time: 10 pixels right of the
// dialog and 140 pixels above its top.
ScreenPoint PlacePageListPreview(int dialogRight, int dialogTop);

// Whether any picture of `templatePage` is also one of `pageImages` (paths
// compared without regard to case, or naming the same file).
bool TemplateSharesImages(const CLumicard& templatePage, const std::vector<CHtmlImageProperties>& pageImages);

// The outcome of loading a template into a page.
struct TemplateLoad {
    bool archiveLoaded = false;     // the user template's archive became the page
    bool propertiesFailed = false;  // an archive exists but does not load
    bool htmlRead = false;          // the template's HTML file was read
    bool pdfPage = false;           // the HTML read is a full-screen PDF page (toolbar)
    std::string archivePath;        // "<folder>/<name>.qvrx.rmipm"
    // Whether there is a page to show (the archive loaded or the HTML was read).
    bool Ok() const { return archiveLoaded || htmlRead; }
};

// Loads template `name` (a trailing ".qvrx.rm5513" is dropped) from `folder` into
// `page`: the page's pictures are emptied; an archive that loads replaces the whole
// page; otherwise the HTML file is read and rebuilt into the page (below). A page
// that neither file gives keeps its other fields.
TemplateLoad LoadTemplateIntoPage(const std::string& folder, std::string name, CLumicard& page);
// Makes the page's HTML from template HTML read from `folder`: each picture that
// names an existing file gets a record (target 470 × 480, zoom 150 % on, creation
// mark 2, the file's type and pixel size) and is addressed by its full path; the
// template's style block, when it has one, becomes the page's style.
void RebuildPageFromTemplateHtml(const std::string& folder, const std::string& html, CLumicard& page);
// The message after a template load; empty when there is nothing to say.
std::string TemplateLoadMessage(bool shown, bool propertiesFailed);

// Saves `page` as user template `name` in the RichMessages folder; the path written
// or "" when the file could not be written.
std::string SaveTemplatePage(const std::string& richMessagesFolder, const std::string& name, CLumicard& page);
// Whether saving as `name` must ask before overwriting: a template of that name
// exists and it is not the one the editor opened or saved last (`currentTemplatePath`).
bool MustAskBeforeOverwrite(const std::string& richMessagesFolder, const std::string& name,
                            const std::string& currentTemplatePath);

}  // namespace missivant
