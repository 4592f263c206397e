#include "compose/MessageLength.h"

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

// The units of [begin, end) that change the count or the encoding, and the carriage
// returns that only lead a line feed. A table look-up per unit and sums held in
// registers, no branch on the class, so the loop stays close to a bare pass.
struct ClassCounts {
    int extension = 0;
    int greekCapital = 0;
    int notEncodable = 0;
    int crBeforeLf = 0;

    ClassCounts(std::u16string_view text, std::size_t begin, std::size_t end) {
        char16_t previous = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const char16_t c = text[i];
            const GsmCharClass k = GetGsmCharClass(c);
            extension += k == kGsmExtension;
            greekCapital += k == kGsmGreekCapital;
            notEncodable += k == kGsmNotEncodable;
            crBeforeLf += (c == u'\n') & (previous == u'\r');
            previous = c;
        }
    }
    GsmTextAnalysis Analysis() const {
        GsmTextAnalysis result;
        result.escapeCount = extension;
        result.extended = extension + greekCapital > 0;
        result.unicode = notEncodable > 0;
        return result;
    }
};

}  // namespace

GsmTextAnalysis AnalyzeGsmText(std::u16string_view text) {
    return ClassCounts(text, 0, text.size()).Analysis();
}

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

}  // namespace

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
        text[to++] = text[i];
    }
    text.resize(to);
}

int CountedLength(std::u16string_view text) {
    return static_cast<int>(MakeCountedText(text).size());
}

int CMessageLengthCalculator::GetCapacity() const {
    if (unicode != 0) return unicodeLimit;
    if (singleLimit < footerLength + signatureLength + textLength && longEnabled != 0 && maxParts > 1)
        return perPart * maxParts;
    return singleLimit;
}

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
    if (n > singleLimit && perPart > 0) return (n + perPart - 1) / perPart;
    return 1;
}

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
        measure.parts = units <= kUnicodeMessageChars ? 1 : (units + 66) / 67;
    } else {
        const int units = length + measure.analysis.escapeCount + footerLength;
        measure.parts = units <= singleLimit ? 1 : (units + kCharsPerLongPart - 1) / kCharsPerLongPart;
    }
    return measure;
}

int FinalTextPartCount(std::u16string_view finalText, int footerLength, int singleLimit) {
    return MeasureText(finalText, footerLength, singleLimit).parts;
}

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
    bool Show() override { return false; }
};

NullLongMessageSettingsPage g_nullPage;
ILongMessageSettingsPage* g_page = &g_nullPage;

}  // namespace

void SetLongMessageSettingsPage(ILongMessageSettingsPage* page) {
    g_page = page ? page : &g_nullPage;
}
ILongMessageSettingsPage& LongMessageSettingsPage() {
    return *g_page;
}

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
        over = length + analysis.escapeCount + limits.footerLength - limit;
    }
    if (over <= 0) return true;

    IMessageBoxes& boxes = MessageBoxes();
    if (!limits.longAllowed) {
        const std::string question = FormatText(
            "The Message length is limited to %d characters. Your message is %d character(s) over the "
            "limit.\n\nWould you like to enable the Long Message feature?",
            limit, over);
        if (boxes.AskYesNo(question, true, ProductTitle()) == BoxAnswer::Yes &&
            LongMessageSettingsPage().Show())
            return false;
        boxes.Show("Please reduce the length of the message, then try to send again.", BoxIcon::Information,
                   ProductTitle());
        giveUp = true;
        return false;
    }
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
    boxes.Show(
        FormatText("The Message length is limited to %d characters. Your message is %d characters over the "
                   "limit. Reduce the message length, then try to Send again.",
                   limit, over),
        BoxIcon::Information, ProductTitle());
    giveUp = true;
    return false;
}

}  // namespace missivant
