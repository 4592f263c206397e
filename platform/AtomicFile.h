// Crash-safe file replacement. A file is never rewritten in place: the new
// content goes to a temporary file in the same folder, is flushed and fsynced,
// and is renamed over the old one, so at every moment the file holds either
// the old or the new content.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace missivant {

namespace fs = std::filesystem;

// Writes `data` to `path` through a temporary file and rename. When `backup` is
// given and `path` exists, the old file is first copied (crash-safely) to `backup`.
bool WriteFileAtomic(const fs::path& path, std::string_view data, const fs::path* backup = nullptr,
                     std::error_code* error = nullptr);

// Copies `from` to `to` through a temporary file and rename, replacing `to`.
bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::error_code* error = nullptr);

// Puts `replacement` (a finished file in the same folder) in the place of `target`:
// when `backup` is given and `target` exists, `target` is first copied to `backup`;
// then `replacement` is renamed over `target` in one step. No moment exists when
// `target` is missing.
bool ReplaceFileAtomic(const fs::path& target, const fs::path& replacement, const fs::path* backup,
                       std::error_code* error = nullptr);

// Moves a file without ever replacing an existing one (renameat2 RENAME_NOREPLACE,
// or link + unlink where the file system lacks it). False when `to` exists.
bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code* error = nullptr);

// Reads a whole file; false when it cannot be opened or read. Never creates it.
bool ReadWholeFile(const fs::path& path, std::string& out);

// The temporaries of the functions above are named "<target>.tmpXXXXXX" (six
// lower-case hex digits) beside their target. True when `name` is one; `target`
// receives the target's name.
bool IsTemporaryName(std::string_view name, std::string_view* target = nullptr);
// Removes from `folder` every regular file named as a temporary whose target name
// `isOurs` accepts: what a kill in the middle of a replacement left behind. Only for
// callers that know no replacement of those targets is under way. Gives the number
// removed.
int RemoveStaleTemporaries(const fs::path& folder,
                           const std::function<bool(std::string_view target)>& isOurs);

// fsync of a folder, so that a rename in it is durable.
void SyncFolder(const fs::path& folder);

// fsync of a finished file, before it is renamed into place. False when it cannot be
// opened or its data cannot be written out.
bool SyncFile(const fs::path& path);

// Writes `data` to `path` in place (created or emptied; removed again when the write
// fails), synced when `sync`. Not a replacement: for a file of one's own, such as one
// that stays under a temporary name until a later step syncs and renames it.
bool WriteWholeFile(const fs::path& path, std::string_view data, bool sync, std::error_code* error = nullptr);

// Creates a folder (and its parents) with mode 0700.
bool CreatePrivateFolder(const fs::path& folder, std::error_code* error = nullptr);

}  // namespace missivant
