/*
 * Replaces the tags of a page in two sweeps, img tags first and iframes second, and wraps the
 * result in the stored document. The caller sets a source, calls Compose, then reads GetDocument
 * and the token list. A sweep eats source from the front and appends to content, so source is
 * empty after Compose and another run needs SetSource again. Each tag found becomes a
 * CHtmlImageToken that supplies its own replacement markup. PrepareImageFile is a separate step
 * that points a token at a rescaled copy.
 */
#include "richpages/HtmlComposer.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gateway/JsonScanner.h"
#include "gateway/UrlEncoding.h"
#include "platform/ImageFiles.h"
#include "richpages/Lumicard.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

std::size_t Find(std::string_view text, std::string_view sub, std::size_t start = 0) {
    const int at = FindNoCase(text, sub, static_cast<int>(start));
    return at < 0 ? std::string::npos : static_cast<std::size_t>(at);
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return LowerAscii(path.substr(dot + 1));
}

}  // namespace

// Blanks are trimmed again after decoding because an escape such as %20 can put new ones at the
// ends. An empty src gives an empty path, which Parse takes as a failure.
std::string ResolveTokenPath(const std::string& folder, std::string src) {
    src = TrimBlanks(src);
    DecodeUrl(src);
    if (Find(src, "file://") == 0) src.erase(0, 7);
    src = TrimBlanks(src);
    if (src.empty()) return {};
    if (src[0] == '/') return fs::path(src).lexically_normal().string();
    return (fs::path(folder) / src).lexically_normal().string();
}

// weakly_canonical follows symbolic links in the part of a path that exists. If either path can't
// be resolved, both are compared as normalized text instead.
bool SameFilePath(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    if (ea || eb) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
    return ca == cb;
}

// --- CHtmlImageToken ---------------------------------------------------------------

CHtmlImageToken::CHtmlImageToken(const std::string& folder, std::int32_t n, const std::string& tag)
    : tag_(tag) {
    // The number must be set before Parse runs, because Parse prints it into the token text.
    number = n;
    status = Parse(folder) ? 1 : 0;
}

std::int32_t CHtmlImageToken::GetAttributeNumber(std::string_view name) const {
    const std::size_t at = Find(tag_, name);
    if (at == std::string::npos) return 0;
    std::size_t i = at + name.size();
    while (i < tag_.size() && !std::isdigit(static_cast<unsigned char>(tag_[i]))) ++i;
    std::int64_t value = 0;
    bool any = false;
    // Reading stops once the value reaches 100000000, so the largest result is 999999999 and the
    // cast to 32 bits can't overflow.
    while (i < tag_.size() && std::isdigit(static_cast<unsigned char>(tag_[i])) && value < 100000000) {
        value = value * 10 + (tag_[i++] - '0');
        any = true;
    }
    return any ? static_cast<std::int32_t>(value) : 0;
}

bool CHtmlImageToken::Parse(const std::string& folder) {
    // Set first, so that each failing return below leaves the original tag in the page.
    markup = tag_;
    if (tag_.empty()) return false;
    const std::size_t src = Find(tag_, "src=");
    // A missing piece makes the later positions npos too, so one test covers a missing src and
    // either missing quote.
    std::size_t q1 = src == std::string::npos ? src : tag_.find('"', src);
    std::size_t q2 = q1 == std::string::npos ? q1 : tag_.find('"', q1 + 1);
    if (q2 == std::string::npos) return false;
    const std::string raw = tag_.substr(q1 + 1, q2 - q1 - 1);
    if (Find(raw, "http:") != std::string::npos || Find(raw, "https:") != std::string::npos) {
        // A web address stays in the page as written and is never uploaded.
        remote = true;
        tokenText.clear();
        markup = tag_;
        return true;
    }
    path = ResolveTokenPath(folder, raw);
    if (path.empty()) return false;
    type = ExtensionOf(path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;

    char text[96];
    if (Find(tag_, "<iframe ") != 0) {
        std::snprintf(text, sizeof text, "<image_token:%d>", number);
        tokenText = text;
        tagWidth = GetAttributeNumber("width");
        tagHeight = GetAttributeNumber("height");
        int w = 0, h = 0;
        if (ImageFiles().GetSize(path, w, h)) {
            pixelWidth = w;
            pixelHeight = h;
        }
        // The tag is rebuilt from scratch: of its old attributes just width and height are carried
        // over, and those when both are at least 1.
        if (tagWidth >= 1 && tagHeight >= 1) {
            std::snprintf(text, sizeof text, " width=%d height=%d>", tagWidth, tagHeight);
            markup = "<IMG border=0 hspace=0 alt=\"\" align=baseline src=" + tokenText + text;
        } else {
            markup = "<IMG border=0 hspace=0 alt=\"\" align=baseline src=" + tokenText + ">";
        }
    } else {
        std::snprintf(text, sizeof text, "<pdf_token:%d>", number);
        tokenText = text;
        markup = "<iframe src=" + tokenText +
                 " width=\"100%\" height=\"100%\" scrolling=\"no\" class=\"restricted\">";
        const auto size = fs::file_size(path, ec);
        fileSize = ec ? 0 : static_cast<std::int32_t>(size);
        uploadSize = fileSize;
    }
    return true;
}

// Takes the tag size, or the source size when the tag lacks a side, then applies zoom, scale
// factor and source limit in that order. A 200 by 100 tag at 50 percent zoom and scale factor 2
// goes to 100 by 50 and back to 200 by 100; a 150 by 75 source then cuts it to 150 by 75.
bool CHtmlImageToken::PreparedSize(const CHtmlImageProperties& props, int& width, int& height) {
    std::int64_t w = tagWidth;
    std::int64_t h = tagHeight;
    if (w == 0 || h == 0) {
        w = props.sourceWidth;
        h = props.sourceHeight;
        tagWidth = props.sourceWidth;
        tagHeight = props.sourceHeight;
    }
    if (w <= 0 || h <= 0) return false;
    if (props.zoomOn) {
        w = w * props.zoomPercent / 100;
        h = h * props.zoomPercent / 100;
    }
    w *= props.scaleFactor;
    h *= props.scaleFactor;
    // The image is not enlarged past its source. Both sides are replaced together even when one
    // alone is too large, and an unknown source size skips the limit.
    if ((h > props.sourceHeight || w > props.sourceWidth) && props.sourceHeight > 0 &&
        props.sourceWidth > 0) {
        w = props.sourceWidth;
        h = props.sourceHeight;
    }
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool CHtmlImageToken::PrepareImageFile(const CHtmlImageProperties& props, const std::string& folder) {
    int width = 0, height = 0;
    if (!PreparedSize(props, width, height)) return false;
    std::string outType = props.outputType;
    if (outType != "jpg" && outType != "png" && outType != "gif") outType = "jpg";
    char name[64];
    std::snprintf(name, sizeof name, "image%d_%d.", props.sequenceID, number);
    const std::string target = folder + "/" + name + outType;
    // path changes after success, so a failed rescale leaves the token on its earlier file.
    // Sequence 7, number 2 and png give image7_2.png.
    if (!ImageFiles().Rescale(props.imagePath, target, width, height)) return false;
    path = target;
    return true;
}

// --- CHtmlComposer -----------------------------------------------------------------

void CHtmlComposer::SetSource(std::string text) {
    source = text;
    content = std::move(text);
}

// The start tag must have no attributes, since its closing bracket is part of the search. Text in
// front of the element goes to neither result, and without a complete element rest is the whole
// text.
void CHtmlComposer::ExtractElement(const std::string& text, std::string_view tagName, std::string& element,
                                   std::string& rest) {
    // Appended piece by piece: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    std::string open("<");
    open.append(tagName).append(">");
    std::string close("</");
    close.append(tagName).append(">");
    const std::size_t start = Find(text, open);
    const std::size_t end = start == std::string::npos ? start : Find(text, close, start + open.size());
    if (end == std::string::npos) {
        element.clear();
        rest = text;
        return;
    }
    element = text.substr(start, end + close.size() - start);
    rest = text.substr(end + close.size());
}

void CHtmlComposer::Pass(std::string_view open, std::string_view close, int& counter, int& unusable) {
    while (!source.empty()) {
        const std::size_t start = Find(source, open);
        if (start == std::string::npos) {
            content += source;
            source.clear();
            break;
        }
        const std::size_t end = Find(source, close, start + open.size());
        if (end == std::string::npos) {
            // A tag without its end: the rest of the page stays as it is.
            content += source;
            source.clear();
            break;
        }
        const std::string tag = source.substr(start, end + close.size() - start);
        // The counter goes up for unusable tags too, so the token list can have gaps: if the
        // second of three tags fails, tokens 1 and 3 remain.
        CHtmlImageToken token(folder_, ++counter, tag);
        if (token.IsValid()) {
            tokens_.push_back(token);
        } else {
            ++unusable;
        }
        content.append(source, 0, start);
        content += token.GetMarkup();
        source.erase(0, end + close.size());
    }
}

int CHtmlComposer::Compose() {
    content.clear();
    tokens_.clear();
    cursor_ = -1;
    fullScreenPdf = Find(source, kFullScreenPdfMark) != std::string::npos;
    if (!fullScreenPdf) {
        std::string rest;
        ExtractElement(source, "style", style, rest);
        source = std::move(rest);
    }
    // One counter serves both passes, so numbers are unique across images and PDFs, and images are
    // numbered first wherever they stand.
    int counter = 0;
    int unusable = 0;
    Pass("<img ", ">", counter, unusable);
    // The first pass's output becomes the second pass's input. content is cleared because Pass
    // appends to it and a moved-from string has no promised value.
    if (!content.empty()) {
        source = std::move(content);
        content.clear();
    }
    Pass("<iframe ", "</iframe>", counter, unusable);
    return unusable;
}

std::string CHtmlComposer::GetDocument() const {
    // The fixed text names token 1, so the PDF's iframe has to be the first tag counted, which
    // holds when the page has no img tag.
    if (fullScreenPdf) {
        return "<rmm><rmmdoctype><!--rmmdoctype=fullscreenpdf--></rmmdoctype><rmmcontent><pdf_token:1></"
               "rmmcontent>"
               "</rmm>";
    }
    return "<rmm><rmmdoctype><!--rmmdoctype=htmlcontent--></rmmdoctype><rmmstyle>" + style +
           "</rmmstyle><rmmcontent>" + content + "</rmmcontent>" + footer + sentByBlock + "</rmm>";
}

bool CHtmlComposer::GetFirstToken(CHtmlImageToken& token) {
    cursor_ = 0;
    return GetNextToken(token);
}

bool CHtmlComposer::GetNextToken(CHtmlImageToken& token) {
    // cursor_ stays at -1 from Compose until GetFirstToken sets it to 0, so a call before that
    // gives false.
    if (cursor_ < 0 || cursor_ >= static_cast<int>(tokens_.size())) return false;
    // The caller gets a copy; changes meant to last go through Tokens().
    token = tokens_[static_cast<std::size_t>(cursor_++)];
    return true;
}

// --- Image helpers -----------------------------------------------------------------

bool FitImageToWidth(int maxWidth, int /*maxHeight*/, int& width, int& height, const std::string& path) {
    // The size passed in counts when the file can't be read. With a limit of 600, 1200 by 800 gets
    // the ratio 0.5 and becomes 600 by 400, while 400 by 300 stays as it is.
    int w = width, h = height;
    std::error_code ec;
    int fw = 0, fh = 0;
    if (fs::is_regular_file(path, ec) && ImageFiles().GetSize(path, fw, fh)) {
        w = fw;
        h = fh;
    }
    if (w < 1 || h < 1) return false;
    const float ratio = static_cast<float>(maxWidth) / static_cast<float>(w);
    if (ratio < 1.0f) {
        w = static_cast<int>(static_cast<float>(w) * ratio);
        h = static_cast<int>(static_cast<float>(h) * ratio);
    }
    width = w;
    height = h;
    return true;
}

std::string Base64EncodeToString(std::string_view bytes) {
    std::string out;
    Base64EncodeText(bytes, out);
    return out;
}

}  // namespace missivant
