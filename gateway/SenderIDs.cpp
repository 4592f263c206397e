#include "gateway/SenderIDs.h"

#include "platform/TextCodec.h"
#include "storage/SettingsFile.h"

namespace missivant {

void CSenderIDs::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(ids.size());
        for (const auto& id : ids) ar.WriteString(id);
        return;
    }
    ids.clear();
    const std::uint64_t count = ar.ReadCount(1);
    ids.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        // The scrambled bytes are kept as they are: they need not be text of any kind.
        bool wide = false;
        const std::uint64_t length = ar.ReadStringLength(wide);
        const std::uint64_t size = wide ? length * 2 : length;
        if ((wide && length > ar.Remaining() / 2) || size > ar.Remaining())
            throw CArchiveException("sender id longer than the data left");
        std::string bytes(static_cast<std::size_t>(size), '\0');
        ar.ReadBytes(bytes.data(), bytes.size());
        // A wide string (never written by this program): its UTF-16 text as UTF-8.
        if (wide) bytes = Utf8FromUtf16(Utf16FromLeBytes(bytes.data(), bytes.size()));
        ids.push_back(std::move(bytes));
    }
}

void CSenderIDs::Scramble() {
    if (storedForm_ != 0) return;
    for (auto& id : ids) id = CSettingsFile::ScrambleString(id);
    storedForm_ = 1;
}

void CSenderIDs::Unscramble() {
    if (storedForm_ == 0) return;
    for (auto& id : ids) {
        id = CSettingsFile::UnscrambleString(id);
        if (!IsValidUtf8(id)) id = Utf8FromWindows1252(id);
    }
    storedForm_ = 0;
}

}  // namespace missivant
