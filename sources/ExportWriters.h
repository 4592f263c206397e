// The export writers and routines: contacts, messages and whole groups into CSV,
// tab-separated text or XML files that other programs read.
//
// Files are UTF-8 without a byte-order mark, every line ends with CR LF. A writer
// collects its file in memory and puts it in place in one crash-safe step at Close
// (temporary file, rename), so a failed export never leaves a half-written file.
//
// Delimited files: a header line, then one line per item. A value holding the
// separator (',' in CSV, TAB in text files), a '"', a CR or a LF is written in quotes
// with its quotes doubled (RFC 4180), so that the import reads it back byte for
// byte, line breaks included. An empty value gives an empty field, so every line has
// the same number of separators.
//
// XML files: "<?xml version='1.0' encoding='UTF-8'?>", a comment, the root element
// "export" and one item element per contact or message, each value escaped once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace missivant {

class CContactsManager;
class CGroupsManager;
class IQVRXContactCollection;
class IQVRXMessageCollection;

enum ExportFileType : int { EXPORT_FILE_CSV = 1, EXPORT_FILE_TEXT = 2, EXPORT_FILE_XML = 3 };

class CDelimitedTextWriter {
public:
    ~CDelimitedTextWriter() = default;
    // False for a separator 0, a writer already open or an empty path.
    bool Open(const std::string& path, int separator);
    bool IsOpen() const { return open_; }
    bool BeginLine();
    bool AddField(const std::string& value);
    bool EndLine();
    // Writes text as it is; false when no file is open or the text is empty.
    bool Write(const std::string& text);
    // Puts the file in place; true when none is open; false when that fails (the
    // writer then stays open).
    bool Close();

private:
    std::string path_;
    std::string content_;
    std::string line_;
    bool open_ = false;
    bool inLine_ = false;
    bool firstField_ = true;
    char separator_ = 0;
};

class CXmlFileWriter {
public:
    // Opens and writes the declaration, the comment (when not empty) and the root's
    // opening tag.
    bool Open(const std::string& path, const std::string& comment, const std::string& rootName,
              const std::string& itemName);
    bool IsOpen() const { return open_; }
    bool OpenItem() { return OpenElement(itemName_); }
    bool CloseItem() { return CloseElement(itemName_); }
    // Writes <name>value</name> on one line one level deeper; `escapedValue` must be
    // escaped already (EscapeXml).
    bool WriteElement(const std::string& name, const std::string& escapedValue);
    // The same with `text` escaped (EscapeXml) on the way.
    bool WriteTextElement(const std::string& name, const std::string& text);
    bool OpenElement(const std::string& name);
    bool CloseElement(const std::string& name);
    bool WriteComment(const std::string& text);
    bool Write(const std::string& text);
    // Closes the root element and puts the file in place; true when none is open.
    bool Close();

    // "&" "<" ">" as their entities.
    static std::string EscapeXml(const std::string& text);

private:
    void AppendElement(const std::string& name, const std::string& value, bool escape);

    std::string path_;
    std::string content_;
    std::string rootName_;
    std::string itemName_;
    int depth_ = 0;
    bool open_ = false;
};

// The routines of the export wizard's output page. Each returns true and sets the
// result text on success; on failure false with `error` set (the page shows it).
class CExportOutput {
public:
    // Property number (1 to 12) -> column name, written in ascending property order.
    std::map<int, std::string> fieldMap;
    // The output file (contacts, messages) or folder (groups).
    std::string filePath;
    std::string folder;

    // The column names of the properties as the fields page offers them (custom
    // fields named by the settings' custom-field names through MakeIdentifier).
    static std::map<int, std::string> DefaultColumnNames();

    bool ExportContacts(IQVRXContactCollection& contacts, int fileType, std::string& error);
    bool ExportMessages(IQVRXMessageCollection& messages, int fileType, std::string& error);
    // One file per group id, in the order given; ids that are not in the group store
    // are skipped.
    bool ExportGroups(const std::vector<std::uint32_t>& groupIds, CContactsManager& contacts,
                      CGroupsManager& groups, int fileType, std::string& error);

    const std::string& GetResultText() const { return result_; }

private:
    std::string result_;
};

}  // namespace missivant
