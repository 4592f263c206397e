// The few facts about the system that the program needs, and the system
// services the engine calls between its steps: a file's kind for the import
// wizard, the user's and the shared data folders (XDG base directories), the
// ODBC driver manager, the Internet connection check, the message pump, a
// thread-alive test and adding a line to a list box from any thread.
// Free functions without state of their own; see each for its thread.
#pragma once

#include <filesystem>
#include <string>

namespace missivant {

namespace fs = std::filesystem;

class WorkerThread;

// The kind of a file, as the import wizard tells them apart.
enum class ImportFileType : int {
    Unreadable = 0,
    Unknown = 1,  // (the import wizard's own)
    CommaSeparated = 2,
    TabDelimited = 3,  // (the import wizard's own)
    Text = 4,
    CompoundDocument = 5,  // Office compound document: an older Excel workbook
    Pdf = 6,
    Executable = 7,
    AddressBook = 8,  // Windows Address Book file
    Binary = 9,
    AccessMdb = 10,
    ExcelXlsx = 11,
    AccessAccdb = 12,
    OpenDocumentSpreadsheet = 13,  // .ods, as LibreOffice saves workbooks
};

// The kind of the file at `path`. With `byExtension`, the extensions "mdb",
// "accdb", "xls", "xlsx", "ods", "txt" and "csv" (any case) decide without opening
// the file. Otherwise (or for any other extension) the first 260 bytes decide:
// only bytes of 32 or more, tabs, LFs and CRs (an empty file too) make Text;
// else a signature at the start: D0 CF 11 E0 A1 B1 1A E1 CompoundDocument,
// "%PDF-1.3\n%" Pdf, "MZ" 0x90 Executable, 9C CB CB 8D AddressBook, a zip file
// whose first entry is the OpenDocument "mimetype" of a spreadsheet
// OpenDocumentSpreadsheet, else Binary. Unreadable when the file cannot be opened for exclusive reading or read.
ImportFileType DetectFileType(const fs::path& path, bool byExtension);

// The current directory; empty on failure.
std::string GetCurrentDir();

// The folder of the system's shared libraries (the folder of the C library);
// empty when it cannot be found.
std::string GetSystemDir();

// The user's application-data folder: $XDG_DATA_HOME, or ~/.local/share when
// that is unset or not absolute; created (mode 0700) when missing. Empty when
// it cannot be determined or created.
std::string GetAppDataFolder();

// The all-users application-data folder, which holds data installed with the
// program: the first folder of $XDG_DATA_DIRS (by default /usr/local/share,
// then /usr/share) that exists. Never created; empty when none exists.
std::string GetCommonAppDataFolder();

// The system gives application-data folders (always true here).
bool IsWindowsNT4OrLater();

// The ODBC driver manager (unixODBC's libodbc.so.2) can be loaded; it is
// unloaded again at once.
bool IsOdbcInstalled();
// The shared library `name` (a bare name or a path) can be loaded; it is unloaded again at once.
bool IsLibraryLoadable(const std::string& name);

// Whether the machine is on line (the installed IOnlineCheck). Without
// `prompt`, nothing is shown. With it, when off line: in the system's
// work-off-line mode an information box, then an attempt to go on line; else
// an OK/Cancel question asking the user to connect, where OK gives true.
// With `prompt`, the boxes go through the installed message boxes.
bool CheckOnline(bool prompt);
// The user has switched the system to work off line.
bool IsGlobalOfflineMode();

// Runs the events pending for the user-interface thread, except user input,
// through the installed message pump; a request to quit is never lost.
// Call on the user-interface thread only. Always 0.
int PumpMessages();

// False for no thread; true from the start of its work until the work has returned.
bool IsThreadRunning(const WorkerThread* thread);

// A list box that lines of progress are added to (the wx layer wraps a
// wxListBox). AddLine is only ever called on the user-interface thread.
class IListBoxLines {
public:
    virtual ~IListBoxLines() = default;
    virtual void AddLine(const std::string& text) = 0;
};

// Adds `text` as a new line of `listBox` when both are given (a non-empty text).
// From a worker thread the line is handed to the user-interface thread, which
// adds it while the worker waits (nothing is added once the dispatcher is
// closing). Without an installed dispatcher the line is added at once.
void ListBoxAddLine(IListBoxLines* listBox, const std::string& text);

}  // namespace missivant
