// CWideCharacterStorageFile: the UTF-16 text of a Unicode message, msg_<id>.wc in
// the Messages folder: the text's UTF-16LE units, no byte-order mark, no
// terminator (the file size is twice the number of units). The compose windows
// write it once per save of a message; the rows read it on demand.
//
// The text is always written as a whole new file (never appended to an existing
// one), through a temporary file and a rename, so a reader sees the old or the new
// text, never a mixture. Reading takes no lock and never creates the file.
#pragma once

#include <string>
#include <string_view>

#include "storage/ISAMFile.h"

namespace missivant {

class CWideCharacterStorageFile : public CISAMFile {
public:
    enum class ReadResult {
        Ok,          // `text` holds the file's text (empty for an empty file)
        NoFile,      // there is no such file; nothing was created
        Unreadable,  // the file could not be read, or holds an odd number of bytes
    };

    // Replaces `<folder>/<name>` with `text`; false when it cannot be written (the old
    // file, if any, is then unchanged).
    static bool WriteText(const std::string& folder, const std::string& name, std::u16string_view text);
    static ReadResult ReadText(const std::string& folder, const std::string& name, std::u16string& text);
};

}  // namespace missivant
