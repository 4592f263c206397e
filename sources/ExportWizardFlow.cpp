/*
 * Answers the export wizard's questions with functions that keep no state between calls: which
 * page a step shows, how the buttons stand, which columns go out and which file type is written. A
 * step is an index into the page sequence of the export type, so one page can have different step
 * numbers. List items count from 0 and file types from 1 in the same order; ResolveExportFileType
 * turns one into the other and may ask the user through its callback.
 */
#include "sources/ExportWizardFlow.h"

#include <algorithm>

#include "storage/FileUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Characters, not bytes: a UTF-8 continuation byte does not count.
std::size_t CharacterCount(const std::string& text) {
    // A two-byte letter stored as C3 A9 counts once: C3 masked with C0 gives C0 and counts, A9
    // gives 80 and does not.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Only A to Z change case; bytes of 0x80 and above keep their value, so UTF-8 sequences stay
// whole.
std::string TrimLower(const std::string& text) {
    std::string out = TrimBlanks(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

}  // namespace

std::vector<int> CExportWizardFlow::PageSequence(int exportType) {
    switch (exportType) {
        case EXPORT_TYPE_CHOOSE:
            return {0, 2, 3, 4};
        case EXPORT_TYPE_CONTACTS:
            return {2, 3, 4};
        case EXPORT_TYPE_GROUPS:
            return {0, 1, 2, 3, 4};
        case EXPORT_TYPE_MESSAGES:
            return {3, 4};
        default:
            return {};
    }
}

// For EXPORT_TYPE_CONTACTS, step 0 gives page 2 and step 3 gives -1. An unknown type has an empty
// sequence, so every step gives -1.
int CExportWizardFlow::PageOfStep(int exportType, int step) {
    const std::vector<int> pages = PageSequence(exportType);
    if (step < 0 || step >= static_cast<int>(pages.size())) return -1;
    return pages[static_cast<std::size_t>(step)];
}

CExportWizardFlow::Buttons CExportWizardFlow::ButtonsFor(int page, int step) {
    Buttons b;
    // The step test covers types that start on a later page: contacts open on page 2 and messages
    // on page 3, with nothing to go back to.
    if (page == EXPORT_PAGE_SELECT_TYPE || step == 0) {
        b.backShown = false;
        b.nextEnabled = true;
    } else if (page == EXPORT_PAGE_DONE) {
        b.nextEnabled = false;
        b.finishLabel = "&Finish";
    } else {
        b.finishLabel = "&Cancel";
    }
    return b;
}

bool CExportWizardFlow::ShouldRemember(const std::string& path) {
    // A path of 46 characters passes and one of 47 does not, whatever its size in bytes.
    return CharacterCount(path) < 47;
}

const std::array<ExportFieldBox, 12>& ExportFieldBoxes() {
    static const std::array<ExportFieldBox, 12> boxes = {{{1051, 4},
                                                          {1034, 5},
                                                          {1041, 6},
                                                          {1045, 7},
                                                          {1048, 2},
                                                          {1054, 1},
                                                          {1057, 3},
                                                          {1060, 8},
                                                          {1502, 9},
                                                          {1505, 10},
                                                          {1508, 11},
                                                          {1511, 12}}};
    return boxes;
}

std::map<int, std::string> BuildExportFieldMap(const std::array<bool, 12>& ticks, bool webPhonebook,
                                               const std::vector<std::string>& customNames) {
    // This layout is fixed: neither the ticks nor the custom names count.
    if (webPhonebook) return {{1, "formatted_no"}, {5, "first_name"}, {6, "surname"}};
    static const std::map<int, std::string> fixed = {
        {4, "title"},     {5, "first_name"},   {6, "surname"},     {7, "display_name"},
        {2, "mobile_no"}, {1, "formatted_no"}, {3, "country_code"}};
    std::map<int, std::string> map;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (!ticks[i]) continue;
        // Box order and property numbers differ: a tick at index 0 means property 4, the title.
        // The map then sorts by property, not by box.
        const int property = ExportFieldBoxes()[i].property;
        if (property >= 8) {
            const std::size_t k = static_cast<std::size_t>(property - 8);
            // Properties 8 to 12 take custom names 0 to 4. When the list is too short,
            // MakeIdentifier gets an empty string instead of a read past the end.
            map[property] = MakeIdentifier(k < customNames.size() ? customNames[k] : std::string());
        } else {
            // at() throws for a missing key, so a new box with a property below 8 needs an entry
            // in the fixed table too.
            map[property] = fixed.at(property);
        }
    }
    return map;
}

OutputModeTexts OutputTexts(bool perGroup, int exportType) {
    if (perGroup)
        return {
            "The Wizard is ready to export your contacts. Select the file type and destination path, then "
            "click 'Next' to start the export. Files names will be based on their respective Group Names.",
            "Save Exported files to this folder:", true};
    if (exportType == EXPORT_TYPE_MESSAGES)
        return {
            "The Wizard is ready to export your messages. Select the file type and destination path, then "
            "click 'Next' to start the export.",
            "Specify the export folder and file name:", false};
    return {
        "The Wizard is ready to export your contacts. Select the file type and destination file, then click "
        "'Next' to start the export.",
        "Specify the export folder and file name:", false};
}

std::vector<std::string> FileTypeItems(bool webPhonebook) {
    // The only item sits at index 0, which in the full list means CSV. For contact exports
    // ResolveExportFileType therefore ignores the index in this layout.
    if (webPhonebook) return {export_texts::kTextItem};
    return {export_texts::kCsvItem, export_texts::kTextItem, export_texts::kXmlItem};
}

int FileTypeItemOfPath(const std::string& path) {
    // No path selects CSV, as does any extension other than xml and txt.
    if (path.empty()) return 0;
    const std::string extension = GetFileExtension(path);
    if (extension == "xml") return 2;
    if (extension == "txt") return 1;
    return 0;
}

std::string ExtensionOfItem(int item) {
    return item == 2 ? "xml" : item == 1 ? "txt" : "csv";
}

std::string FilterOfItem(int item) {
    if (item == 2) return "XML Files (*.xml)|*.xml";
    if (item == 1) return "Text Files (*.txt)|*.txt";
    return "CSV Files (*.csv)|*.csv";
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    // The extension is passed without its dot, as ExtensionOfItem gives it.
    return RemoveExtension(path).append(".").append(extension);
}

int ResolveExportFileType(int exportType, bool perGroup, bool webPhonebook, int listItem,
                          const std::string& filePath, const std::function<bool(const std::string&)>& ask) {
    // An index outside the list is clamped, so -1 counts as item 0 and gives type 1.
    int type = (exportType != EXPORT_TYPE_MESSAGES && webPhonebook) ? 2 : std::clamp(listItem, 0, 2) + 1;
    if (!CExportWizardFlow::IsSingleFileContacts(exportType, perGroup)) return type;
    const std::string extension = GetFileExtension(TrimLower(filePath));
    const struct {
        const char* word;
        int type;
    } tests[] = {{"xml", 3}, {"csv", 1}, {"txt", 2}};
    for (const auto& t : tests) {
        // With CSV chosen (type 1) and "Out.XML", the xml test finds its word and 3 differs from
        // 1, so the user is asked; Yes makes the type 3. Later tests compare with the new type.
        if (extension.find(t.word) == std::string::npos || type == t.type) continue;
        if (!ask(export_texts::kExtensionMismatch)) return 0;
        type = t.type;
    }
    return type;
}

}  // namespace missivant
