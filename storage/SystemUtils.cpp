/*
 * Answers questions about the running system and passes user-interface work on to the platform
 * services. File detection trusts the name first if asked to, then a locked read of the leading
 * bytes. The folder lookups try environment variables before their fallbacks and report failure as
 * an empty string. The connection, message and list box functions keep nothing themselves: they
 * fetch the platform object on each call and act through it.
 */
#include "storage/SystemUtils.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Dispatcher.h"
#include "platform/FileLock.h"
#include "platform/MessagePump.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "platform/WorkerThread.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

// Must stay at 84 or more for the OpenDocument test: 30 bytes of zip header, 8 of the entry name
// "mimetype" and 46 of the media type end at 30 + 8 + 46 = 84.
constexpr std::size_t kSniffBytes = 260;

// The length test makes a file shorter than the signature a plain mismatch. A literal passed here
// ends at its first zero byte, so a signature containing one would need an explicit length.
bool StartsWith(const std::string& data, std::string_view signature) {
    return data.size() >= signature.size() && data.compare(0, signature.size(), signature) == 0;
}

ImportFileType TypeOfExtension(const fs::path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // A dot at index 0 marks a hidden file, not an extension: ".csv" is Unknown, while "a.b.CSV"
    // splits at its last dot and gives "csv".
    if (dot == std::string::npos || dot == 0) return ImportFileType::Unknown;
    const std::string ext = LowerCaseUtf8(std::string_view(name).substr(dot + 1));
    if (ext == "mdb") return ImportFileType::AccessMdb;
    if (ext == "accdb") return ImportFileType::AccessAccdb;
    if (ext == "xls") return ImportFileType::CompoundDocument;
    if (ext == "xlsx") return ImportFileType::ExcelXlsx;
    if (ext == "ods") return ImportFileType::OpenDocumentSpreadsheet;
    if (ext == "txt") return ImportFileType::Text;
    if (ext == "csv") return ImportFileType::CommaSeparated;
    return ImportFileType::Unknown;
}

// Reads the first bytes of a file opened for exclusive reading; false when it
// cannot be opened, locked or read.
bool ReadFirstBytes(const fs::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // When the lock is refused, the loop below is skipped and the function still reaches the
    // close, so the descriptor does not leak.
    bool ok = LockDescriptor(fd, ShareMode::Exclusive);
    out.assign(kSniffBytes, '\0');
    std::size_t got = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the buffer is full
    // or the file ends. An interrupted call is retried; end of file (n == 0) leaves ok true, so a
    // short file counts as success.
    while (ok && got < kSniffBytes) {
        const ssize_t n = ::read(fd, out.data() + got, kSniffBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the zero filling behind the bytes really read; left in, those zeros would make
    // LooksLikeText reject every short text file.
    out.resize(got);
    return ok;
}

bool LooksLikeText(const std::string& data) {
    for (char c : data) {
        // Where char is signed, bytes from 0x80 up would be negative and fall below 32; the cast
        // lets accented and UTF-8 letters pass as text.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 && b != '\t' && b != '\n' && b != '\r') return false;
    }
    return true;
}

// An absolute folder from the environment variable `name`, or empty.
std::string AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // The slash is tested before trimming, so a value with a leading blank is refused just like a
    // relative one.
    if (!value || value[0] != '/') return {};
    return TrimBlanks(value);
}

// Falls back to the user database when HOME gives nothing. The strings in pw point into buf, so
// the folder is copied into the result before buf goes away. A zero return with a null found means
// the user has no entry.
std::string HomeFolder() {
    if (std::string home = AbsoluteFromEnv("HOME"); !home.empty()) return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

constexpr char kOfflineModeText[] =
    "You are working in Global Offline mode.\n\nTo return to Online mode, click the 'Connect' button "
    "following this message.";
constexpr char kNotConnectedText[] =
    "You are not connected to the Internet.\n\nPlease connect to the Internet, then Click OK. Click Cancel "
    "if you do not want to complete this task.\n\nIf you are connected to the Internet at this point, then "
    "you might need to configure your network settings.\n\nSee the [Network] tab on the [Settings\u2026] "
    "menu.";

}  // namespace

ImportFileType DetectFileType(const fs::path& path, bool byExtension) {
    if (byExtension) {
        // The file is not touched on this path, so even a missing "x.csv" is reported as
        // CommaSeparated.
        const ImportFileType byName = TypeOfExtension(path);
        if (byName != ImportFileType::Unknown) return byName;
    }
    std::string head;
    if (!ReadFirstBytes(path, head)) return ImportFileType::Unreadable;
    // Text is decided before any signature, so the signatures matter only once a control byte has
    // turned up in the head.
    if (LooksLikeText(head)) return ImportFileType::Text;
    if (StartsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ImportFileType::CompoundDocument;
    if (StartsWith(head, "%PDF-1.3\n%")) return ImportFileType::Pdf;
    if (StartsWith(head, "MZ\x90")) return ImportFileType::Executable;
    if (StartsWith(head, "\x9C\xCB\xCB\x8D")) return ImportFileType::AddressBook;
    // An OpenDocument file starts with its "mimetype" entry, stored uncompressed.
    if (StartsWith(head, "PK\x03\x04") && head.size() >= 84 && head.compare(30, 8, "mimetype") == 0 &&
        head.compare(38, 46, "application/vnd.oasis.opendocument.spreadsheet") == 0)
        return ImportFileType::OpenDocumentSpreadsheet;
    // Other zip files end here too: an .xlsx workbook is recognised by its extension only, and by
    // content is Binary.
    return ImportFileType::Binary;
}

std::string GetCurrentDir() {
    std::error_code ec;
    const fs::path dir = fs::current_path(ec);
    return ec ? std::string() : dir.string();
}

// Asks the dynamic linker which loaded file contains a C library function, then takes that file's
// folder: "/lib64/libc.so.6" gives "/lib64". A relative name would depend on the current
// directory, so it gives an empty result.
std::string GetSystemDir() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) || !info.dli_fname) return {};
    const fs::path library(info.dli_fname);
    return library.is_absolute() ? library.parent_path().string() : std::string();
}

std::string GetAppDataFolder() {
    std::string folder = AbsoluteFromEnv("XDG_DATA_HOME");
    if (folder.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        folder = (fs::path(home) / ".local" / "share").string();
    }
    std::error_code ec;
    // An existing folder is used with the permissions it has; creation is tried only when no
    // directory is there.
    if (!fs::is_directory(folder, ec) && !CreatePrivateFolder(folder, &ec)) return {};
    return folder;
}

std::string GetCommonAppDataFolder() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = value && *value ? value : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The bound is inclusive so that an empty last part is handled like any other. "/a::/b" (size
    // 6) yields "/a", an empty part that is skipped, and "/b"; start then becomes 7 and ends the
    // loop.
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = TrimBlanks(std::string_view(dirs).substr(start, end - start));
        std::error_code ec;
        if (!dir.empty() && dir[0] == '/' && fs::is_directory(dir, ec)) return dir;
        start = end + 1;
    }
    return {};
}

bool IsWindowsNT4OrLater() {
    return true;
}

bool IsLibraryLoadable(const std::string& name) {
    if (name.empty()) return false;
    // Loading runs the library's own initialisers, so this is more than a file test: its
    // dependencies must load as well. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // later.
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

// Tries the copy beside the C library first, by full path, and then leaves the search to the
// loader.
bool IsOdbcInstalled() {
    constexpr char kLibrary[] = "libodbc.so.2";
    const std::string systemDir = GetSystemDir();
    if (!systemDir.empty() && IsLibraryLoadable((fs::path(systemDir) / kLibrary).string())) return true;
    return IsLibraryLoadable(kLibrary);  // wherever the loader finds it
}

bool CheckOnline(bool prompt) {
    IOnlineCheck& check = OnlineCheck();
    if (check.IsOnline()) return true;
    if (!prompt) return false;
    if (check.IsGlobalOfflineMode()) {
        MessageBoxes().Show(kOfflineModeText, BoxIcon::Information);
        return check.GoOnline();
    }
    // OK is taken as the answer without asking IsOnline again, so a caller given true may still
    // meet a failing connection.
    return MessageBoxes().AskOkCancel(kNotConnectedText, BoxIcon::Question) == BoxAnswer::Ok;
}

bool IsGlobalOfflineMode() {
    return OnlineCheck().IsGlobalOfflineMode();
}

int PumpMessages() {
    MessagePump().PumpPending();
    return 0;
}

bool IsThreadRunning(const WorkerThread* thread) {
    return thread && thread->IsRunning();
}

void ListBoxAddLine(IListBoxLines* listBox, const std::string& text) {
    if (!listBox || text.empty()) return;
    IUiDispatcher* dispatcher = GetUiDispatcher();
    if (!dispatcher || dispatcher->IsUiThread()) {
        listBox->AddLine(text);
        return;
    }
    // The lambda copies the text but holds only a pointer to the list box, which must outlive the
    // call. As the worker waits here, it must not hold a lock that the user-interface thread
    // needs.
    dispatcher->Send([listBox, text] { listBox->AddLine(text); });
}

}  // namespace missivant
