/*
 * Loads a row's UTF-16 text from its side file on first request and keeps it in the row, so later
 * requests need no file access.
 */
#include "gateway/MessageRowBase.h"

#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "storage/FileUtils.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {

const std::u16string* CMessageRowBase::GetUnicodeText(const std::string& dataFolder) {
    if (sideFileFlag != 0 && !HasUnicodeText() && !dataFolder.empty()) {
        std::u16string text;
        const auto result = CWideCharacterStorageFile::ReadText(
            GetMessagesFolder(dataFolder), MakeUnicodeTextFileName(SideFileBaseName()), text);
        // After a failed read nothing is held, so the next call tries the file again.
        if (result == CWideCharacterStorageFile::ReadResult::Ok) SetUnicodeText(text);
    }
    return HeldUnicodeText();
}

bool CMessageRowBase::IsExpired() const {
    // With a time stamp of 1000, the row is still current at 1060 and expired at 1061.
    return GetClock().Now() > timeStamp + 60;
}

bool CMessageRowBase::SetUnicodeText(const void* bytes, std::size_t length) {
    // Each UTF-16 unit takes two bytes, so an odd length would cut one in half.
    if (bytes == nullptr || length < 2 || length % 2 != 0) return false;
    unicodeText_ = Utf16FromLeBytes(bytes, length);
    return true;
}

bool CMessageRowBase::SetUnicodeText(std::u16string_view text) {
    if (text.empty()) return false;
    unicodeText_.assign(text);
    return true;
}

std::string CMessageRowBase::SideFileBaseName() const {
    return MakeMessageBaseName(static_cast<std::uint32_t>(messageId));
}

}  // namespace missivant
