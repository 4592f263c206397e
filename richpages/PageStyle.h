// The style block of a Lumi-card page ("<style><!--body{...}--></style>") as the
// style manager reads it into its controls and writes it back. UI-free.
#pragma once

#include <string>
#include <vector>

namespace missivant {

struct StyleColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const StyleColour&) const = default;
};

// The style manager's controls.
struct PageStyleForm {
    StyleColour background;
    StyleColour text;
    std::string family;  // the chosen list entry or the typed text
    std::string size;
    int familyIndex = -1;  // the list entry chosen (-1: none)
    int sizeIndex = -1;
    bool paddingEnabled = true;
    std::string padding;  // the padding edit's text
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool alignLeft = false;
    bool alignCentre = false;
    bool alignRight = false;
};

const std::vector<std::string>& StyleFontFamilies();
const std::vector<std::string>& StyleFontSizes();

// The value of `key` in `style`: the text between the key and the first ";" after
// it, trimmed; false when either is missing.
bool StyleValue(const std::string& style, const std::string& key, std::string& value);
// The controls as a style block sets them.
PageStyleForm ReadStyleBlock(const std::string& style);
// The style block the controls write.
std::string WriteStyleBlock(const PageStyleForm& form);
// The sample page of a style (UTF-8).
std::string BuildStyleSample(const std::string& style);
// The index of the first entry that begins with `value` (case ignored); -1 when none.
int FindListPrefix(const std::vector<std::string>& entries, const std::string& value);

inline constexpr char kStyleManagerCaption[] = "Lumi-card Style Manager";

}  // namespace missivant
