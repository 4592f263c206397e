/*
 * Works out from a message's text whether it has to travel as Unicode and whether it overflows one
 * SMS part, and writes the answers into the queued row. DeriveSendOptions picks the source, the
 * batch file or a single text, and the counting helpers before it supply the measure.
 */
#include "gateway/SendOptions.h"

#include <algorithm>

#include "gateway/OutboxRow.h"
#include "platform/TextCodec.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/GsmCharset.h"
#include "storage/SettingsFile.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {

bool NeedsUnicode(std::u16string_view text) {
    for (const char16_t c : text)
        if (GetGsmCharClass(c) == kGsmNotEncodable) return true;
    return false;
}

int SmsTextUnits(std::u16string_view text, bool unicode) {
    if (unicode) return static_cast<int>(text.size());
    int units = 0;
    for (const char16_t c : text) units += GetGsmCharClass(c) == kGsmExtension ? 2 : 1;
    return units;
}

// A text of 160 characters can still need a second part: 159 plain ones and one extension
// character come to 161 units.
bool NeedsSeveralParts(std::u16string_view text, bool unicode) {
    return SmsTextUnits(text, unicode) > (unicode ? kUnicodeSinglePartUnits : kGsmSinglePartUnits);
}

ConcatenationSettings ReadConcatenationSettings() {
    const CSettingsFile& settings = GetSettingsFile();
    ConcatenationSettings out;
    out.enabled = settings.IsConcatenationEnabled() != 0;
    out.maxParts = settings.GetConcatenationMaxParts();
    return out;
}

void DeriveSendOptions(COutboxRow& row, const std::string& dataFolder, const ConcatenationSettings& concat) {
    bool unicode = false;
    bool long_ = false;
    const std::string messages = GetMessagesFolder(dataFolder);
    if (row.batchFlag != 0) {
        // Every personalised text goes with the one encoding of the batch.
        CBatchFile file;
        if (!dataFolder.empty() &&
            file.OpenExisting(messages, MakeBatchFileName(row.SideFileBaseName()), true)) {
            CBatchEntryW entry;
            // The encoding is known only after the last entry, so both lengths are tracked. With
            // one GSM text of 80 characters and a short one outside GSM, the batch is Unicode and
            // 80 exceeds 70, although 80 would fit into 160.
            int gsmUnits = 0;
            int utf16Units = 0;
            for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry)) {
                unicode = unicode || NeedsUnicode(entry.text);
                gsmUnits = std::max(gsmUnits, SmsTextUnits(entry.text, false));
                utf16Units = std::max(utf16Units, SmsTextUnits(entry.text, true));
            }
            file.Close();
            long_ = unicode ? utf16Units > kUnicodeSinglePartUnits : gsmUnits > kGsmSinglePartUnits;
        }
    } else {
        std::u16string text;
        const bool fromSideFile =
            row.sideFileFlag != 0 && !dataFolder.empty() &&
            CWideCharacterStorageFile::ReadText(messages, MakeUnicodeTextFileName(row.SideFileBaseName()),
                                                text) == CWideCharacterStorageFile::ReadResult::Ok;
        if (!fromSideFile) text = Utf16FromUtf8(row.messageText);
        // Only a side-file text can set the Unicode flag; a narrow text is measured in GSM units.
        unicode = fromSideFile && NeedsUnicode(text);
        long_ = NeedsSeveralParts(text, unicode);
    }
    row.unicodeFlag = unicode ? 1 : 0;
    // With concatenation switched off, a long text gets 0 for both fields as well.
    row.allowConcatenation = long_ && concat.enabled ? 1 : 0;
    row.maximumPartCount = long_ && concat.enabled ? concat.maxParts : 0;
}

}  // namespace missivant
