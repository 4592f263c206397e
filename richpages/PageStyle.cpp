/*
 * Turns the CSS text of a page's style block into form values and back again. Reading is done by
 * literal substring searches, not by parsing CSS, so the spellings and blanks that WriteStyleBlock
 * emits must stay in step with the keys ReadStyleBlock looks for. Family and size are then matched
 * against two fixed lists, which supply both the index and the full text of the entry. Writing
 * builds a whole new block from the form, so other declarations in an old block are not carried
 * over.
 */
#include "richpages/PageStyle.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Leaves `value` alone on failure. `at` may equal the text's length: the terminator then fails the
// first test and the second character is not read.
bool ReadHexPair(const std::string& text, std::size_t at, int& value) {
    const char* begin = text.c_str() + at;
    if (!std::isxdigit(static_cast<unsigned char>(begin[0])) ||
        !std::isxdigit(static_cast<unsigned char>(begin[1])))
        return false;
    value = static_cast<int>(std::strtol(text.substr(at, 2).c_str(), nullptr, 16));
    return true;
}

void ReadColour(const std::string& style, const std::string& key, StyleColour& colour) {
    std::string value;
    // Exactly six digits are accepted, so a short "fff" keeps the colour the caller already had.
    if (!StyleValue(style, key, value) || value.size() != 6) return;
    // Parsed into a local first, so "12zz56" cannot leave `colour` with a new red beside its old
    // green and blue.
    StyleColour c;
    if (ReadHexPair(value, 0, c.red) && ReadHexPair(value, 2, c.green) && ReadHexPair(value, 4, c.blue))
        colour = c;
}

std::string Hex(const StyleColour& c) {
    char buffer[16];
    // The masks hold each part to two digits: 255, 128, 0 gives "ff8000".
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF);
    return buffer;
}

// Looks at the first occurrence only, and one at position 0 counts as absent.
bool ContainsAfterFirst(const std::string& style, const char* text) {
    const std::size_t at = style.find(text);
    return at != std::string::npos && at > 0;
}

}  // namespace

// familyIndex is a position in this list, so reordering entries changes what a stored index means.
const std::vector<std::string>& StyleFontFamilies() {
    static const std::vector<std::string> families = {
        "Georgia, serif",
        "\"Palatino Linotype\", \"Book Antiqua\", Palatino, serif",
        "\"Times New Roman\", Times, serif",
        "Arial, Helvetica, sans-serif",
        "\"Arial Black\", Gadget, sans-serif",
        "\"Comic Sans MS\", cursive, sans-serif",
        "Impact, Charcoal, sans-serif",
        "\"Lucida Sans Unicode\", \"Lucida Grande\", sans-serif",
        "Tahoma, Geneva, sans-serif",
        "\"Trebuchet MS\", Helvetica, sans-serif",
        "Verdana, Geneva, sans-serif",
        "\"Courier New\", Courier, monospace",
        "\"Lucida Console\", Monaco, monospace",
    };
    return families;
}

const std::vector<std::string>& StyleFontSizes() {
    static const std::vector<std::string> sizes = {"8pt",  "10pt", "12pt", "14pt",
                                                   "18pt", "24pt", "36pt", "72pt"};
    return sizes;
}

bool StyleValue(const std::string& style, const std::string& key, std::string& value) {
    const std::size_t at = style.find(key);
    if (at == std::string::npos) return false;
    const std::size_t semi = style.find(';', at);
    // The second test matters only for a key that itself holds a ";", where the length below would
    // wrap around.
    if (semi == std::string::npos || semi < at + key.size()) return false;
    value = TrimBlanks(std::string_view(style).substr(at + key.size(), semi - at - key.size()));
    return true;
}

int FindListPrefix(const std::vector<std::string>& entries, const std::string& value) {
    // An empty value is a prefix of anything and would otherwise select entry 0.
    if (value.empty()) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        // Skipping shorter entries keeps e[k] within bounds in the loop below.
        if (e.size() < value.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < value.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(e[k])) ==
                   std::tolower(static_cast<unsigned char>(value[k]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}

// Alignment flags are read independently, so with no text-align all three stay false;
// WriteStyleBlock then writes left.
PageStyleForm ReadStyleBlock(const std::string& style) {
    PageStyleForm f;
    f.alignCentre = ContainsAfterFirst(style, "text-align: center;");
    f.alignRight = ContainsAfterFirst(style, "text-align: right;");
    f.alignLeft = ContainsAfterFirst(style, "text-align: left;");
    ReadColour(style, "color: #", f.text);
    ReadColour(style, "background: #", f.background);
    std::string value;
    if (StyleValue(style, "font-size:", value)) f.size = value;
    if (StyleValue(style, "padding:", value)) {
        // atoi stops at the unit, so "12px" gives 12. Zero or text without a leading number
        // switches padding off, while a block with no padding at all leaves it on with an empty
        // edit.
        const int number = std::atoi(value.c_str());
        if (number == 0) {
            f.paddingEnabled = false;
            f.padding.clear();
        } else {
            f.paddingEnabled = true;
            f.padding = std::to_string(number);
        }
    } else {
        f.paddingEnabled = true;
        f.padding.clear();
    }
    f.bold = style.find("font-weight: bold") != std::string::npos;
    f.italic = style.find("font-style: italic") != std::string::npos;
    f.underline = style.find("text-decoration: underline") != std::string::npos;
    if (StyleValue(style, "font-family:", value)) f.family = value;
    f.familyIndex = FindListPrefix(StyleFontFamilies(), f.family);
    // The text is replaced by the full list entry, or emptied when nothing matches. In the same
    // way a size of "10" becomes "10pt" with index 1.
    f.family =
        f.familyIndex >= 0 ? StyleFontFamilies()[static_cast<std::size_t>(f.familyIndex)] : std::string();
    f.sizeIndex = FindListPrefix(StyleFontSizes(), f.size);
    f.size = f.sizeIndex >= 0 ? StyleFontSizes()[static_cast<std::size_t>(f.sizeIndex)] : std::string();
    return f;
}

std::string WriteStyleBlock(const PageStyleForm& form) {
    const std::string background = "#" + Hex(form.background) + ";";
    const std::string colour = "color: #" + Hex(form.text) + ";";
    std::string family = form.family;
    // The fallback is spelled exactly like its list entry, so reading the block back finds it at
    // index 10.
    if (family.empty() || family.size() > 100) family = "Verdana, Geneva, sans-serif";
    std::string size = form.size;
    if (size.empty() || size.size() > 5) size = "10pt";
    // Going through atoi lets only a number reach the CSS: "12px" and "12" both give "padding:
    // 12px;".
    const std::string padding = form.paddingEnabled
                                    ? "padding: " + std::to_string(std::atoi(form.padding.c_str())) + "px;"
                                    : "padding: 0;";
    const std::string underline = form.underline ? "text-decoration: underline;" : "";
    const std::string italic = form.italic ? "font-style: italic;" : "";
    const std::string bold = form.bold ? "font-weight: bold;" : "";
    // Centre wins over right if both flags are set, and left is the default.
    const std::string alignment = form.alignCentre  ? "text-align: center;"
                                  : form.alignRight ? "text-align: right;"
                                                    : "text-align: left;";
    const std::string font = "font-family: " + family + "; " + underline + " " + italic + " " + bold +
                             " font-size:" + size + "; " + colour;
    return "<style><!--body{ " + font + " background: " + background + "  " + alignment + " " + padding +
           "}--></style>";
}

// `style` goes into the head as it stands, so it must be a complete block with its tags, as
// WriteStyleBlock returns it.
std::string BuildStyleSample(const std::string& style) {
    return "<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + style +
           "</head><body><br /><br />Hello World!</body></html>";
}

}  // namespace missivant
