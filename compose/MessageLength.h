// How long an outgoing message is and how many parts it takes: the GSM analysis of
// a text (over GetGsmCharClass), the length record every compose window keeps while
// the user types (CMessageLengthCalculator), and the check made before a message is
// queued (CheckMessageLength). Lengths count UTF-16 units. No state outside the
// calculator; any thread, except CheckMessageLength, which asks the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

// What a walk over a text's UTF-16 units finds.
struct GsmTextAnalysis {
    bool extended = false;  // some character of the extension table or a Greek capital
    bool unicode = false;   // some character GSM cannot encode
    int escapeCount = 0;    // characters of the extension table (each costs two units)
};
GsmTextAnalysis AnalyzeGsmText(std::u16string_view text);

// The text as it is counted and sent: every CR LF made a single LF and the white
// space at both ends removed.
std::u16string MakeCountedText(std::u16string_view text);
// The same, in place.
void MakeCountedTextInPlace(std::u16string& text);
// MakeCountedText(text).size().
int CountedLength(std::u16string_view text);

inline constexpr int kUnicodeMessageChars = 70;
inline constexpr int kCharsPerLongPart = 153;
inline constexpr int kMaxLongParts = 6;

// The length record of a compose window.
class CMessageLengthCalculator {
public:
    void SetMaxParts(int parts) { maxParts = parts; }
    // The characters the message may hold: 70 for Unicode; the long-message capacity
    // (per part x max parts) when the text needs more than one message and long
    // messages are on; else the single-message limit.
    int GetCapacity() const;
    // Characters still available; negative when over.
    int GetRemaining() const;
    // Parts the message will use (1 unless long messages are on).
    int GetPartCount() const;

    std::int32_t textLength = 0;
    std::int32_t maxParts = kMaxLongParts;
    std::int32_t singleLimit = 160;
    std::int32_t unicodeLimit = kUnicodeMessageChars;
    std::int32_t perPart = kCharsPerLongPart;
    std::int32_t longEnabled = 0;
    std::int32_t unicode = 0;
    std::int32_t signatureLength = 0;
    std::int32_t escapeCount = 0;
    std::int32_t footerLength = 0;
    std::int32_t personalised = 0;
    std::int32_t richPageAttached = 0;
    std::int32_t personalisationExtra = 0;
};

// One pass over a text as it is sent: its counted length (MakeCountedText), its
// analysis, and its parts (FinalTextPartCount).
struct TextMeasure {
    int countedLength = 0;
    GsmTextAnalysis analysis;
    int parts = 1;
};
TextMeasure MeasureText(std::u16string_view text, int footerLength, int singleLimit);

// Parts that `finalText` (body with signature, as it is sent) takes once the footer
// of `footerLength` characters is added, counting each extension character twice:
// 1 up to the single limit (70 for Unicode), else ceil(units / 153) (67 for Unicode).
int FinalTextPartCount(std::u16string_view finalText, int footerLength, int singleLimit);

// The limits the check before queueing applies.
struct LengthLimits {
    int maxMessageChars = 160;  // CServiceContext::GetMaxMessageChars
    int footerLength = 0;       // the resource library's message footer
    bool longAllowed = false;   // concatenation_enabled
    int maxParts = 0;           // concatenation_maxparts
};
// The current limits from the service context, the resource library and the settings.
LengthLimits CurrentLengthLimits();

// The settings dialog on its "Long Messages" page, run modally. The null default
// cannot show it.
class ILongMessageSettingsPage {
public:
    virtual ~ILongMessageSettingsPage() = default;
    // False when the page could not be shown.
    virtual bool Show() = 0;
};
void SetLongMessageSettingsPage(ILongMessageSettingsPage* page);
ILongMessageSettingsPage& LongMessageSettingsPage();

// The check before a message is queued, on the final text (body and signature; the
// footer comes from `limits`; extension characters count twice). True when it fits.
// Otherwise asks (MessageBoxes) whether to enable long messages or allow more parts;
// Yes opens the settings page and returns false with `giveUp` unchanged so that the
// caller checks again with the new settings; No or a page that cannot be shown sets
// `giveUp` and returns false.
bool CheckMessageLength(std::u16string_view finalText, const LengthLimits& limits, bool& giveUp);

}  // namespace missivant
