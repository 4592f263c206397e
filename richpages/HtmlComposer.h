// Turning the editor's page HTML into the document the rich-message service
// stores: an "<rmm>" document whose images and PDFs are replaced by numbered
// tokens, while the files are uploaded under those numbers.
//
// Paths in tags follow POSIX rules: every percent escape is decoded, case is
// kept, "file://" is dropped, a path that starts with "/" is absolute and any
// other is taken inside the rich-messages folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

class CHtmlImageProperties;

inline constexpr char kUnusableImagesCaption[] = "Unable to Process all Images";
inline constexpr char kUnusableImagesText[] =
    "Warning. One or more images that could not be processed.\n\nPossible reasons are that the image file "
    "might "
    "have been moved or deleted, or locked by another process. You should investigate and test to a single "
    "mobile "
    "before sending to batches.\n\nPlease contact support if errors persist.\n\nContinue?";
inline constexpr char kFullScreenPdfMark[] = "<!--rmmdoctype=fullscreenpdf-->";

class CHtmlImageToken {
public:
    CHtmlImageToken() = default;
    // Parses `tag` (an "<img ...>" or "<iframe ...></iframe>" element) found as the
    // `number`th tag of a page whose relative paths lie in `folder`.
    CHtmlImageToken(const std::string& folder, std::int32_t number, const std::string& tag);

    bool IsValid() const { return status != 0; }
    void SetStatus(std::int32_t s) { status = s; }
    const std::string& GetMarkup() const { return markup; }
    std::string GetTokenText() const { return status ? tokenText : std::string("<error_invalid_token>"); }
    // The number after the first occurrence of `name` in the tag (case ignored); 0 when none.
    std::int32_t GetAttributeNumber(std::string_view name) const;

    // Writes the image to upload from `props` into `folder` ("image<seq>_<number>.<type>")
    // and makes it the token's path. False when the size is unknown or the rescale fails.
    bool PrepareImageFile(const CHtmlImageProperties& props, const std::string& folder);
    // The size PrepareImageFile writes (false when unknown); also sets the tag size
    // from the properties when the tag had none.
    bool PreparedSize(const CHtmlImageProperties& props, int& width, int& height);

    std::int32_t number = 0;
    std::string path;
    std::string type;
    std::int32_t fileSize = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::int32_t uploadSize = 0;
    std::int32_t tagHeight = 0;
    std::int32_t tagWidth = 0;
    std::int32_t status = 1;
    std::string tokenText;
    std::string markup;
    bool remote = false;  // an http(s) address: left in the page, never uploaded

private:
    bool Parse(const std::string& folder);
    std::string tag_;
};

class CHtmlComposer {
public:
    explicit CHtmlComposer(std::string folder) : folder_(std::move(folder)) {}

    void SetSource(std::string text);
    // Builds style, content and tokens; returns how many tags were unusable. Never
    // asks anything: the UI asks the question (kUnusableImagesText) before a worker composes.
    int Compose();
    std::string GetDocument() const;

    bool GetFirstToken(CHtmlImageToken& token);
    bool GetNextToken(CHtmlImageToken& token);
    const std::vector<CHtmlImageToken>& Tokens() const { return tokens_; }
    std::vector<CHtmlImageToken>& Tokens() { return tokens_; }

    // Cuts "<tag>...</tag>" (case ignored) out of `text`: the element and the text after it.
    static void ExtractElement(const std::string& text, std::string_view tagName, std::string& element,
                               std::string& rest);

    bool fullScreenPdf = false;
    std::string style;
    std::string footer;
    std::string sentByBlock;
    std::string source;
    std::string content;

private:
    void Pass(std::string_view open, std::string_view close, int& counter, int& unusable);

    std::string folder_;
    int cursor_ = -1;
    std::vector<CHtmlImageToken> tokens_;
};

// The path a tag's src text names: escapes decoded, "file://" dropped, relative
// paths inside `folder`. Case is kept.
std::string ResolveTokenPath(const std::string& folder, std::string src);
// Whether two paths name the same file (canonical paths compared, case kept).
bool SameFilePath(const std::string& a, const std::string& b);

// The image's own size replaces width and height when the file loads; false when
// either is then below 1; otherwise both shrink to fit `maxWidth` (single precision, truncated).
bool FitImageToWidth(int maxWidth, int maxHeight, int& width, int& height, const std::string& path);

// Standard Base64 (padded, one line).
std::string Base64EncodeToString(std::string_view bytes);

}  // namespace missivant
