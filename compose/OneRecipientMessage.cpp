/*
 * Measures one text for one contact, then writes the side files and fills the Outbox row that
 * sending it needs. MeasureOneRecipientText yields the OneRecipientText that the other two steps
 * take, so the length check and the written files rest on the same trimmed text.
 * WriteOneRecipientFiles does not test the length again; its caller has to look at Empty and
 * TooLong first. The recipient file comes first, and the row is touched only once that has
 * succeeded.
 */
#include "compose/OneRecipientMessage.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compose/ComposeOpeners.h"
#include "gateway/OutboxRow.h"
#include "gateway/SendOptions.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {

OneRecipientText MeasureOneRecipientText(std::u16string_view typed) {
    OneRecipientText measured;
    measured.text = MakeCountedText(typed);
    measured.analysis = AnalyzeGsmText(measured.text);
    const int length = static_cast<int>(measured.text.size());
    if (measured.analysis.unicode) {
        measured.units = length;
        measured.limit = kUnicodeMessageChars;
    } else {
        // Each escape costs one unit more: "[ok]" has 4 characters and 2 escapes, so it measures
        // 6.
        measured.units = length + measured.analysis.escapeCount;
        measured.limit = GetServiceContext().GetMaxMessageChars();
    }
    return measured;
}

std::string OneRecipientTooLongText(const OneRecipientText& measured) {
    // 75 units against a limit of 70 are reported as 5 over. Excess is negative for a text that
    // fits, so this wording suits only a TooLong one.
    return FormatText(
        "The Message length is limited to %d characters. Your message is %d characters over the limit. "
        "Reduce the message length, then try to Send again.",
        measured.limit, measured.Excess());
}

bool WriteOneRecipientFiles(const std::string& dataFolder, COutboxRow& row, const OneRecipientText& measured,
                            std::uint32_t contactId, const std::string& number,
                            const std::function<bool(const std::string&)>& writable) {
    const std::string title = ProductTitle();
    // An empty `writable` permits each file; a refusal is handled like a failed write, with the
    // same warning.
    const auto Writable = [&](const std::string& name) { return !writable || writable(name); };
    const std::string base = MakeMessageBaseName(static_cast<std::uint32_t>(row.messageId));
    const std::string folder = GetMessagesFolder(dataFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    bool written = false;
    const std::string recipients = MakeRecipientFileName(base);
    if (Writable(recipients)) {
        CRecipientFile file;
        if (file.Open(folder, recipients, true)) {
            CRecipientRecord record;
            record.key = static_cast<std::int32_t>(contactId);
            record.number = number;
            written = file.AddRecipient(record);
            // Close stands first so that it runs even when AddRecipient failed; either failure
            // makes the whole write fail.
            written = file.Close() && written;
        }
    }
    if (!written) {
        MessageBoxes().Show("Unable to write the [Message Recipient] file.", BoxIcon::Warning, title);
        return false;
    }

    row.messageText = Utf8FromUtf16(measured.text);
    row.fileBaseName = base;
    row.recipientCount = 1;
    row.unicodeFlag = measured.analysis.unicode ? 1 : 0;
    // Stays 0 until the text file is written, so a failed write leaves no row that claims a side
    // file.
    row.sideFileFlag = 0;
    row.ClearUnicodeText();
    const std::string textFile = MakeUnicodeTextFileName(base);
    if (measured.analysis.extended || measured.analysis.unicode) {
        if (!Writable(textFile) || !CWideCharacterStorageFile::WriteText(folder, textFile, measured.text)) {
            MessageBoxes().Show("Unable to write the message text file.", BoxIcon::Warning, title);
            return false;
        }
        row.sideFileFlag = 1;
        row.SetUnicodeText(measured.text);
    } else {
        // The name depends on the message id alone, so an earlier build of this message used the
        // same one. A file that does not exist is no error here.
        std::filesystem::remove(std::filesystem::path(folder) / textFile, ec);
    }
    DeriveSendOptions(row, dataFolder, ReadConcatenationSettings());
    return true;
}

void CountStartedComposeWindow() {
    // The frame counts a window that opens as started and open; it closes at once.
    ComposeFrame().AddOpenCompose(1);
    ComposeFrame().AddOpenCompose(-1);
}

}  // namespace missivant
