// The Lumi-card Assistant's rules, without windows: the placeholder elements of the
// default template "generic", the step buttons, and the two builds of the page from
// the template (the live preview, and the finished page handed to the editor).
//
// The template marks each replaceable part as a pseudo-element "<NAME>sample</NAME>";
// the preview fills the content and keeps the tags (so the next change can fill it
// again), the finished page replaces the whole element.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "richpages/HtmlComposer.h"
#include "richpages/Lumicard.h"

namespace missivant {

// Files of the common data folder.
inline constexpr char kAssistantTemplateName[] = "generic";
inline constexpr char kAssistantUpperSample[] = "generic.qvrx.main.jpg";
inline constexpr char kAssistantLowerSample[] = "generic.qvrx.lower.jpg";
inline constexpr char kAssistantSamplePage[] = "Fruit Basket.qvrx.rm5513";

inline constexpr char kAssistantCaption[] = "Lumi-card Assistant";
inline constexpr char kAssistantTemplateError[] = "Error. Unable to load the default template";
inline constexpr char kAssistantTemplateErrorCaption[] = "Template Error";
inline constexpr char kAssistantIntroText[] =
    "The Lumi-card Assistant will help you to easily create a new Lumi-card based on the template shown on "
    "the left.";
inline constexpr char kAssistantAssistText[] = "Assist me to create a new message";
inline constexpr char kAssistantInsertText[] = "Just insert this template format into the editor";
inline constexpr char kAssistantHeadingHint[] = "Font, color and size can be changed after 'Finish'";
inline constexpr char kAssistantImageHint[] = "Browse to select. Image can be resized after 'Finish'";
inline constexpr char kAssistantImageFilter[] =
    "Image Files (*.jpg, *.png, *.gif)|*.jpg;*.png;*.gif|All Files (*.*)|*.*";
inline constexpr int kAssistantPreviewWidth = 318;

// The six parts of step 2, in the order of the table below.
enum AssistantPart : int {
    kUpperHeading,
    kUpperSubheading,
    kUpperImage,
    kLowerHeading,
    kLowerSubheading,
    kLowerImage,
    kAssistantPartCount
};

struct AssistantPartInfo {
    const char* placeholder;
    int editId;
    int checkId;
    int focusPicture;
    bool image;
    int imageNumber;     // 1 upper, 2 lower; 0 for headings
    const char* sample;  // the sample picture of an image part
};
const AssistantPartInfo& AssistantPartOf(int part);

// Fills the first pseudo-element NAME of `html`: whole = false keeps the tags and
// replaces their content, whole = true replaces the element with its tags. The text
// is unchanged when the opening tag is missing or does not come before the closing one.
std::string ReplacePlaceholderElement(const std::string& html, std::string_view name,
                                      const std::string& replacement, bool whole);

// What step 2 holds: each part's check box and text (a picture's path for images).
struct AssistantInput {
    std::array<bool, kAssistantPartCount> checked{true, true, true, true, true, true};
    std::array<std::string, kAssistantPartCount> text;
};

// The Back/Next buttons for (Back on, Next on, finishing).
struct AssistantButtons {
    bool backShown = false;
    bool nextEnabled = false;
    std::string nextLabel;
    bool operator==(const AssistantButtons&) const = default;
};
AssistantButtons AssistantButtonRule(bool backOn, bool nextOn, bool finishing);
// The page rule's buttons for step `pageIndex` (0 or 1).
AssistantButtons AssistantPageButtons(int pageIndex);

// One image part's preview state: the picture last prepared and its token.
struct AssistantImageSlot {
    CHtmlImageProperties properties;
    CHtmlImageToken token;
};

struct AssistantFolders {
    std::string commonDataFolder;
    std::string richMessagesFolder;
    std::int32_t openingSequenceId = 0;
};

// The live preview: a copy of the template with every part filled from `input`. A
// new picture path is fitted to kAssistantPreviewWidth and prepared into the
// rich-messages folder once (the slot remembers it); a missing picture shows the sample.
std::string BuildAssistantPreview(const std::string& templateHtml, const AssistantInput& input,
                                  const AssistantFolders& folders, AssistantImageSlot& upper,
                                  AssistantImageSlot& lower);

// The properties of a picture the finished page adds to the editor.
CHtmlImageProperties AssistantImageProperties();

// Adds a picture to the editor's image list: true with the copy's path in `newPath`.
using AssistantAddImage = std::function<bool(const std::string& path, const CHtmlImageProperties& properties,
                                             std::string& newPath)>;

// The finished page from the template. On step 2 the headings and pictures come from
// `input` (an empty picture path stands for the sample); on step 1 the headings stay
// and both pictures are the samples. An unchecked part is removed; a picture that
// does not exist or cannot be added leaves its element as the template has it.
std::string BuildAssistantFinished(const std::string& templateHtml, int pageIndex,
                                   const AssistantInput& input, const std::string& commonDataFolder,
                                   const AssistantAddImage& addImage);

// A sample page names its pictures by bare file name (they lie beside it): each
// src="name" without a folder or scheme becomes src="<folder>/name".
std::string ResolveSamplePictures(const std::string& html, const std::string& folder);

}  // namespace missivant
