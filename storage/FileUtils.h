// File tests, path helpers and the names of a message's side files. Free
// functions without state; any thread may call them. Failures are results
// (false, an empty text), never messages.
//
// Paths use '/'. The name helpers look for an extension in the last path
// component only, so a dot in a folder name (~/.local, a user "anna.smith")
// is never taken for one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

// --- file tests ---------------------------------------------------------------------

// True when an entry of any kind (file, folder, link) exists at the path.
bool FileExists(const std::string& path);
// FileExists, also giving the low 32 bits of the entry's size (0 for a folder).
bool FileExistsGetSize(const std::string& path, std::uint32_t& size);
// The size of a file that can be opened for reading while others may read it too;
// false (size 0) when it is missing, a folder, held exclusively elsewhere or unreadable.
bool GetFileSizeBytes(const std::string& path, std::int64_t& size);
// True when the file opens for reading with no one else reading or writing it.
bool CanReadFile(const std::string& path);
// True when opening the path for reading fails because access is denied.
bool IsAccessDenied(const std::string& path);
// The last-write time of the entry, in seconds since 1970-01-01 00:00 UTC.
bool GetFileModifiedTime(const std::string& path, std::int64_t& time);
// Whether a file about to be written (an export target) may be used: true for a
// missing or empty file; otherwise false with the reason to show.
bool CheckTargetEmpty(const std::string& path, std::string& reason);

// --- path helpers ---------------------------------------------------------------------
// Paths have one separator, '/'; `useSlash` is kept for the callers that pass it
// and changes nothing.

// The part after the last '/'; the whole text when there is none or it stands first.
std::string GetFileNameFromPath(const std::string& path, bool useSlash = false);
// The part up to and including the last '/'; the whole text when there is none or
// it stands first.
std::string GetFolderFromPath(const std::string& path, bool useSlash = false);
// The text after the last '.' of the file name; the whole text when the name has
// none or it stands first.
std::string GetFileExtension(const std::string& name);
std::string GetFileExtensionLower(const std::string& name);
// The text before the last '.' of the file name; the whole text when the name has
// none or it stands first.
std::string RemoveExtension(const std::string& name);
// RemoveExtension less the one character just before the '.' (a whole UTF-8
// character); the whole text when there is no '.' or it stands first.
std::string RemoveExtensionAndLastChar(const std::string& name);
// The name alone when the folder is empty; joined with one '/' otherwise.
std::string CombinePath(const std::string& folder, const std::string& name);
// Trimmed and lower-cased; ASCII letters, digits and blanks stay, every other byte
// becomes "0x%02x" (file names of grouped exports).
void SanitizeName(std::string& text);

// --- a message's side files -------------------------------------------------------------
// Every message keeps its side files in the Messages folder of the profile's data
// folder, under the base name "msg_<id>". The builders add the ending to a base
// path (folder, '/', base name).

// "<data folder>/Messages".
std::string GetMessagesFolder(const std::string& dataFolder);
// "msg_<id>".
std::string MakeMessageBaseName(std::uint32_t messageId);
std::string MakeTlstFileName(const std::string& base);              // <base>.tlst (older list, only deleted)
std::string MakeGlstFileName(const std::string& base);              // <base>.glst (older list, only deleted)
std::string MakeMessageRecipientFileName(const std::string& base);  // <base>_fs2.mlst
std::string MakeRecipientFileName(const std::string& base);         // <base>.rlst
std::string MakeBatchFileName(const std::string& base);             // <base>.btwc
std::string MakeVantiroOptionsFileName(const std::string& base);    // <base>.vto5149
std::string MakeUnicodeTextFileName(const std::string& base);       // <base>.wc

// Deletes every side file of the message that exists in the Messages folder of
// `dataFolder`: the seven kinds above and the rich-message batch record
// (<base>.rm5418). Failures to delete are ignored; always true. Does nothing when
// the data folder is empty (no profile open).
bool DeleteMessageFiles(const std::string& dataFolder, std::uint32_t messageId);
// The same for several messages, with one open of the Messages folder.
bool DeleteMessageFiles(const std::string& dataFolder, const std::vector<std::uint32_t>& messageIds);

}  // namespace missivant
