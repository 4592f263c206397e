/*
 * Measures texts in UTF-16 units and decides whether they fit. A table of flags per unit feeds
 * ClassCounts, whose single pass supplies both AnalyzeGsmText and MeasureText; MakeCountedText
 * applies the same trimming and line end rule by building a new string. The calculator works from
 * its own fields and reads no text. CheckMessageLength compares a text with the given limits and
 * may open the settings page held in g_page, after which its caller has to fetch the limits again
 * and repeat the check.
 */
#include "compose/MessageLength.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "compose/ComposeBoxes.h"
#include "gateway/ServiceContext.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/GsmCharset.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// What a unit adds to a text's analysis, as bits: the flags of every UTF-16 unit,
// made once from GetGsmCharClass, so that a pass over a text is one table look-up, an
// add and an or per unit, with no branch on the unit or its class.
constexpr std::uint8_t kUnitExtension = 1;  // must be bit 0: it is summed
constexpr std::uint8_t kUnitGreekCapital = 2;
constexpr std::uint8_t kUnitNotEncodable = 4;
// Has its own bit because a carriage return also has a GSM class, and both must fit in one entry.
constexpr std::uint8_t kUnitCarriageReturn = 8;

// The table has an entry for every char16_t value, so look-ups need no range check. It is built on
// first use, and the language makes that initialisation safe between threads.
const std::array<std::uint8_t, 0x10000>& UnitFlags() {
    static const std::array<std::uint8_t, 0x10000> flags = [] {
        std::array<std::uint8_t, 0x10000> t{};
        for (std::size_t c = 0; c < t.size(); ++c) {
            switch (GetGsmCharClass(static_cast<char16_t>(c))) {
                case kGsmExtension: t[c] = kUnitExtension; break;
                case kGsmGreekCapital: t[c] = kUnitGreekCapital; break;
                case kGsmNotEncodable: t[c] = kUnitNotEncodable; break;
                default: break;
            }
        }
        // Or-ed in, so the class flag set by the loop is kept.
        t[u'\r'] |= kUnitCarriageReturn;
        return t;
    }();
    return flags;
}

// The units of [begin, end) that change the count or the encoding, and the carriage
// returns that only lead a line feed (looked for only when the text has a carriage
// return at all).
struct ClassCounts {
    int extension = 0;
    unsigned seen = 0;  // the flags of every unit, or-ed
    int crBeforeLf = 0;

    // Needs begin <= end <= text.size(), as nothing is checked here. An empty range leaves all
    // counts at zero.
    ClassCounts(std::u16string_view text, std::size_t begin, std::size_t end) {
        const std::uint8_t* flags = UnitFlags().data();
        const char16_t* units = text.data();
        unsigned sum = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const unsigned k = flags[units[i]];
            sum += k & kUnitExtension;
            seen |= k;
        }
        extension = static_cast<int>(sum);
        // "A\r\n\r\nB" gives 2, so its 6 units count as 4. A carriage return with no line feed
        // right after it is not included and stays in the length.
        if (seen & kUnitCarriageReturn)
            for (std::size_t i = begin; i + 1 < end; ++i)
                crBeforeLf += units[i] == u'\r' && units[i + 1] == u'\n';
    }
    // A Greek capital sets `extended` but adds nothing to escapeCount, since it costs a single
    // unit. `extended` and `unicode` can both be true.
    GsmTextAnalysis Analysis() const {
        GsmTextAnalysis result;
        result.escapeCount = extension;
        result.extended = (seen & (kUnitExtension | kUnitGreekCapital)) != 0;
        result.unicode = (seen & kUnitNotEncodable) != 0;
        return result;
    }
};

}  // namespace

GsmTextAnalysis AnalyzeGsmText(std::u16string_view text) {
    return ClassCounts(text, 0, text.size()).Analysis();
}

namespace {

// Only these six characters are trimmed; others, such as a no-break space, count as text.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

}  // namespace

// Trims first, then drops the carriage returns: " a\r\nb\r\n" shrinks to "a\r\nb" and then to
// "a\nb", 3 units. A text of blanks only gives an empty string.
std::u16string MakeCountedText(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    std::u16string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == u'\r' && i + 1 < end && text[i + 1] == u'\n') continue;
        out += text[i];
    }
    return out;
}

void MakeCountedTextInPlace(std::u16string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    std::size_t to = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == u'\r' && i + 1 < end && text[i + 1] == u'\n') continue;
        // `to` never passes `i`, so no unit is overwritten before it has been read.
        text[to++] = text[i];
    }
    text.resize(to);
}

int CountedLength(std::u16string_view text) {
    return static_cast<int>(MakeCountedText(text).size());
}

// Unicode is decided first, so the long message fields do not matter for it. With the defaults and
// long messages on, 160 units of footer, signature and text keep the capacity at 160, and 161
// raise it to 153 x 6 = 918.
int CMessageLengthCalculator::GetCapacity() const {
    if (unicode != 0) return unicodeLimit;
    if (singleLimit < footerLength + signatureLength + textLength && longEnabled != 0 && maxParts > 1)
        return perPart * maxParts;
    return singleLimit;
}

// For GSM text of 100 units with 3 escapes and a footer of 20, 160 - 100 - 23 leaves 37. There
// personalisationExtra is taken off whatever `personalised` says, so it must be 0 when not in use.
int CMessageLengthCalculator::GetRemaining() const {
    int remaining = GetCapacity() - signatureLength - textLength;
    if (unicode == 0)
        remaining -= personalisationExtra + footerLength + escapeCount;
    else if (personalised != 0)
        remaining -= personalisationExtra;
    return remaining;
}

int CMessageLengthCalculator::GetPartCount() const {
    if (longEnabled == 0) return 1;
    const int n = footerLength + signatureLength + textLength;
    // Rounds up: 306 units make 2 parts and 307 make 3. The perPart test prevents a division by
    // zero, and the result is not capped at maxParts.
    if (n > singleLimit && perPart > 0) return (n + perPart - 1) / perPart;
    return 1;
}

// Gets the same length as CountedLength without building a string, by subtracting the carriage
// returns from the trimmed range.
TextMeasure MeasureText(std::u16string_view text, int footerLength, int singleLimit) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    const ClassCounts counts(text, begin, end);
    TextMeasure measure;
    measure.analysis = counts.Analysis();
    // The carriage return of a CR LF pair is not counted.
    const int length = static_cast<int>(end - begin) - counts.crBeforeLf;
    measure.countedLength = length;
    if (measure.analysis.unicode) {
        const int units = length + footerLength;
        // Parts of a joined message hold fewer units than a single one: 70 units are 1 part, 71
        // give (71 + 66) / 67 = 2, and 135 give 3. Escapes add nothing in Unicode.
        measure.parts = units <= kUnicodeMessageChars ? 1 : (units + 66) / 67;
    } else {
        // 150 units with 6 escapes and a footer of 10 make 166, and against a limit of 160 that is
        // (166 + 152) / 153 = 2 parts.
        const int units = length + measure.analysis.escapeCount + footerLength;
        measure.parts = units <= singleLimit ? 1 : (units + kCharsPerLongPart - 1) / kCharsPerLongPart;
    }
    return measure;
}

int FinalTextPartCount(std::u16string_view finalText, int footerLength, int singleLimit) {
    return MeasureText(finalText, footerLength, singleLimit).parts;
}

// Nothing is cached, so a call made after the settings page closes sees the new values.
LengthLimits CurrentLengthLimits() {
    LengthLimits limits;
    limits.maxMessageChars = GetServiceContext().GetMaxMessageChars();
    limits.footerLength = GetResourceLibrary().GetMessageFooterLength();
    limits.longAllowed = GetSettingsFile().IsConcatenationEnabled() != 0;
    limits.maxParts = GetSettingsFile().GetConcatenationMaxParts();
    return limits;
}

namespace {

class NullLongMessageSettingsPage final : public ILongMessageSettingsPage {
public:
    // False makes CheckMessageLength give up instead of sending its caller round again with
    // unchanged settings.
    bool Show() override { return false; }
};

NullLongMessageSettingsPage g_nullPage;
// Never null, so LongMessageSettingsPage can dereference it without a test.
ILongMessageSettingsPage* g_page = &g_nullPage;

}  // namespace

// The page is not owned: it must stay alive until another page or null is set, and null brings
// back the default.
void SetLongMessageSettingsPage(ILongMessageSettingsPage* page) {
    g_page = page ? page : &g_nullPage;
}
ILongMessageSettingsPage& LongMessageSettingsPage() {
    return *g_page;
}

// `giveUp` is only ever set to true here, so the caller has to clear it before each call.
bool CheckMessageLength(std::u16string_view finalText, const LengthLimits& limits, bool& giveUp) {
    const std::u16string counted = MakeCountedText(finalText);
    const GsmTextAnalysis analysis = AnalyzeGsmText(counted);
    const int length = static_cast<int>(counted.size());
    int limit = 0;
    int over = 0;
    if (analysis.unicode) {
        limit = kUnicodeMessageChars - limits.footerLength;
        over = length - limit;
    } else {
        limit = limits.maxMessageChars;
        // Here the footer is added to the length, while the Unicode branch takes it off the limit.
        // With a limit of 160, 150 units, 2 escapes and a footer of 20 are 12 over.
        over = length + analysis.escapeCount + limits.footerLength - limit;
    }
    if (over <= 0) return true;

    IMessageBoxes& boxes = MessageBoxes();
    if (!limits.longAllowed) {
        const std::string question = FormatText(
            "The Message length is limited to %d characters. Your message is %d character(s) over the "
            "limit.\n\nWould you like to enable the Long Message feature?",
            limit, over);
        // The page opens only on Yes. Once it was shown the caller must check again, even if the
        // user changed nothing, and then the question returns.
        if (boxes.AskYesNo(question, true, ProductTitle()) == BoxAnswer::Yes &&
            LongMessageSettingsPage().Show())
            return false;
        boxes.Show("Please reduce the length of the message, then try to send again.", BoxIcon::Information,
                   ProductTitle());
        giveUp = true;
        return false;
    }
    // At the maximum of 6 there are no more parts to offer, so the question is skipped.
    if (limits.maxParts < kMaxLongParts) {
        const std::string question = FormatText(
            "The Message length is limited to %d characters. Your message is %d characters over the "
            "limit.\n\nWould you like to increase the maximum number of message parts that can be used for "
            "long messages?",
            limit, over);
        if (boxes.AskYesNo(question, true, ProductTitle()) == BoxAnswer::Yes &&
            LongMessageSettingsPage().Show())
            return false;
    }
    // Reached when the question was skipped or declined, or when the page could not be shown; only
    // a shorter text helps now.
    boxes.Show(
        FormatText("The Message length is limited to %d characters. Your message is %d characters over the "
                   "limit. Reduce the message length, then try to Send again.",
                   limit, over),
        BoxIcon::Information, ProductTitle());
    giveUp = true;
    return false;
}

}  // namespace missivant
