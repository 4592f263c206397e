/*
 * Stores a text as little-endian UTF-16 bytes in a named file of a folder and reads it back,
 * telling an absent file from one that cannot be used.
 */
#include "storage/WideCharacterStorageFile.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

namespace missivant {

bool CWideCharacterStorageFile::WriteText(const std::string& folder, const std::string& name,
                                          std::u16string_view text) {
    if (folder.empty() || name.empty()) return false;
    return WriteFileAtomic(std::filesystem::path(folder) / name, Utf16LeBytes(text));
}

CWideCharacterStorageFile::ReadResult CWideCharacterStorageFile::ReadText(const std::string& folder,
                                                                          const std::string& name,
                                                                          std::u16string& text) {
    // Cleared first, so a failed read never leaves the caller's earlier text behind.
    text.clear();
    if (folder.empty() || name.empty()) return ReadResult::NoFile;
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // A missing file counts as NoFile whether or not the error is set, and so does a
        // directory; other errors, such as denied access, give Unreadable.
        return error && error != std::errc::no_such_file_or_directory ? ReadResult::Unreadable
                                                                      : ReadResult::NoFile;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return ReadResult::Unreadable;
    // Each code unit takes two bytes, so 5 bytes mean a cut text; 0 bytes pass as an empty one.
    if (bytes.size() % 2 != 0) return ReadResult::Unreadable;
    text = Utf16FromLeBytes(bytes.data(), bytes.size());
    return ReadResult::Ok;
}

}  // namespace missivant
