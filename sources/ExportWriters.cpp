/*
 * Exports contacts, messages and group members by walking a collection and handing each entry,
 * field by field, to one of two writers, delimited or XML. The local Writers struct picks the
 * writer once per file, so the three export routines share one sequence: Open, Header, then
 * BeginItem, Value and EndItem per entry, and last Close. Both writers only append to a string in
 * memory, and the disk is written in Close. An export that stops early therefore drops the text of
 * the current file along with its local writer.
 */
#include "sources/ExportWriters.h"

#include <set>
#include <string_view>

#include "contacts/Collections.h"
#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "platform/AtomicFile.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

constexpr const char* kEol = "\r\n";

bool PutInPlace(const std::string& path, const std::string& content) {
    return WriteFileAtomic(path, content);
}

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through and the result
// does not depend on the locale. ExportGroups uses it to compare file names without regard to
// case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// --- delimited ------------------------------------------------------------------------

bool CDelimitedTextWriter::Open(const std::string& path, int separator) {
    // The separator is cut to its low byte before the test, so 256 is refused just like 0. A zero
    // byte would also end the C string that AddField searches with, and quotes and line breaks in
    // a value would then go unnoticed.
    if ((separator & 0xFF) == 0) return false;
    separator_ = static_cast<char>(separator & 0xFF);
    if (open_ || path.empty()) return false;
    path_ = path;
    content_.clear();
    open_ = true;
    return true;
}

// Does not look at open_; with no file open it is EndLine that reports the failure. Calling it
// twice discards the first line.
bool CDelimitedTextWriter::BeginLine() {
    line_.clear();
    inLine_ = true;
    firstField_ = true;
    return true;
}

bool CDelimitedTextWriter::AddField(const std::string& value) {
    if (!inLine_) return false;
    // The separator goes before each field but the first, so n fields give n - 1 separators. The
    // flag decides this, not an empty line_: the values "" and "b" with a comma give ",b", which
    // keeps the empty first column.
    if (!firstField_) line_ += separator_;
    firstField_ = false;
    // A value holding the separator, a quote or a line break is quoted, its quotes
    // doubled (RFC 4180, with a tab in place of the comma in text files), so that it
    // reads back whole, line breaks included.
    // The usual value holds none of them: it goes in whole.
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    if (value.find_first_of(special) == std::string::npos) {
        line_ += value;
        return true;
    }
    // With a comma as separator, the value say "hi", now is stored as "say ""hi"", now".
    line_ += '"';
    for (char c : value) {
        if (c == '"') line_ += '"';
        line_ += c;
    }
    line_ += '"';
    return true;
}

// The line joins content_ only here, so a line begun but not ended leaves no trace in the file.
// Clearing inLine_ makes AddField fail until the next BeginLine.
bool CDelimitedTextWriter::EndLine() {
    inLine_ = false;
    if (!open_) return false;
    content_ += line_;
    content_ += kEol;
    return true;
}

bool CDelimitedTextWriter::Write(const std::string& text) {
    if (!open_ || text.empty()) return false;
    content_ += text;
    return true;
}

// On failure the path and the whole text are kept, so a second Close tries the same file again.
// After success the object can be opened for another file.
bool CDelimitedTextWriter::Close() {
    if (!open_) return true;
    if (!PutInPlace(path_, content_)) return false;
    open_ = false;
    content_.clear();
    return true;
}

// --- XML --------------------------------------------------------------------------------

namespace {

// Appends `text` with "&" "<" ">" as their entities.
void AppendEscapedXml(std::string& out, std::string_view text) {
    // Copies the runs between special characters whole. For "a<b&c" it appends "a" and "&lt;",
    // then "b" and "&amp;", and the append after the loop adds the rest, "c". A text without
    // special characters is copied by that last append alone.
    std::size_t from = 0;
    for (std::size_t at = text.find_first_of("&<>"); at != std::string_view::npos;
         at = text.find_first_of("&<>", from)) {
        out.append(text, from, at - from);
        out += text[at] == '&' ? "&amp;" : text[at] == '<' ? "&lt;" : "&gt;";
        from = at + 1;
    }
    out.append(text, from);
}

}  // namespace

std::string CXmlFileWriter::EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedXml(out, text);
    return out;
}

bool CXmlFileWriter::Open(const std::string& path, const std::string& comment, const std::string& rootName,
                          const std::string& itemName) {
    if (open_ || path.empty() || rootName.empty() || itemName.empty()) return false;
    path_ = path;
    rootName_ = rootName;
    itemName_ = itemName;
    content_.clear();
    depth_ = 0;
    open_ = true;
    // The declaration must be the very first text of an XML document, so it comes before the
    // comment. OpenElement then leaves depth_ at 1, the level of the items, and the matching root
    // tag is written by Close.
    content_ += "<?xml version='1.0' encoding='UTF-8'?>";
    content_ += kEol;
    if (!comment.empty()) WriteComment(comment);
    return OpenElement(rootName_);
}

bool CXmlFileWriter::WriteElement(const std::string& name, const std::string& escapedValue) {
    if (!open_) return false;
    AppendElement(name, escapedValue, false);
    return true;
}

// Takes raw text. Text that is escaped already belongs in WriteElement, as this method would turn
// "&amp;" into "&amp;amp;".
bool CXmlFileWriter::WriteTextElement(const std::string& name, const std::string& text) {
    if (!open_) return false;
    AppendElement(name, text, true);
    return true;
}

void CXmlFileWriter::AppendElement(const std::string& name, const std::string& value, bool escape) {
    // More closes than opens make depth_ negative, and the cast would turn that into a huge tab
    // count, hence the floor at 0. The value stays on one line with its tags, so no white space is
    // added to it.
    content_.append(static_cast<std::size_t>(depth_ > 0 ? depth_ : 0), '\t');
    content_ += '<';
    content_ += name;
    content_ += '>';
    if (escape)
        AppendEscapedXml(content_, value);
    else
        content_ += value;
    content_ += "</";
    content_ += name;
    content_ += '>';
    content_ += kEol;
}

bool CXmlFileWriter::OpenElement(const std::string& name) {
    // The indent is taken before depth_ rises, while CloseElement lowers depth_ first, so both
    // tags of an element line up: the root has no tab, an item one, and the fields in it two.
    const auto indent = static_cast<std::size_t>(depth_ > 0 ? depth_ : 0);
    ++depth_;
    if (!open_) return false;
    content_.append(indent, '\t');
    content_ += '<';
    content_ += name;
    content_ += '>';
    content_ += kEol;
    return true;
}

bool CXmlFileWriter::CloseElement(const std::string& name) {
    --depth_;
    if (!open_) return false;
    content_.append(static_cast<std::size_t>(depth_ > 0 ? depth_ : 0), '\t');
    content_ += "</";
    content_ += name;
    content_ += '>';
    content_ += kEol;
    return true;
}

// The text goes in unescaped. XML does not allow "--" inside a comment, so callers must pass text
// without it.
bool CXmlFileWriter::WriteComment(const std::string& text) {
    if (!open_) return false;
    content_ += "<!-- " + text + " -->" + kEol;
    return true;
}

bool CXmlFileWriter::Write(const std::string& text) {
    if (!open_ || text.empty()) return false;
    content_ += text;
    return true;
}

bool CXmlFileWriter::Close() {
    if (!open_) return true;
    // Closing the root changes content_ and depth_ before the write can fail. Both are put back on
    // failure, or a second Close would add the root's end tag twice.
    const std::string before = content_;
    const int depth = depth_;
    CloseElement(rootName_);
    if (!PutInPlace(path_, content_)) {
        content_ = before;
        depth_ = depth;
        return false;
    }
    open_ = false;
    content_.clear();
    return true;
}

// --- routines -----------------------------------------------------------------------------

std::map<int, std::string> CExportOutput::DefaultColumnNames() {
    std::map<int, std::string> names = {{1, "formatted_no"}, {2, "mobile_no"},  {3, "country_code"},
                                        {4, "title"},        {5, "first_name"}, {6, "surname"},
                                        {7, "display_name"}};
    const std::vector<std::string> titles = CContactsManager::GetCustomFieldTitles();
    // Properties 8 to 12 are the custom fields. With only two titles set, i = 2 finds none, so
    // property 10 gets its name from "Custom 3".
    for (int i = 0; i < 5; ++i)
        names[8 + i] =
            MakeIdentifier(i < static_cast<int>(titles.size()) ? titles[static_cast<std::size_t>(i)]
                                                               : "Custom " + std::to_string(i + 1));
    return names;
}

namespace {

struct Writers {
    CDelimitedTextWriter text;
    CXmlFileWriter xml;
    bool isXml = false;

    bool Open(const std::string& path, int fileType, const std::string& comment, const std::string& item) {
        // A type that is neither XML nor text falls through to the comma, and ExportGroups chooses
        // the "csv" extension by the same rule.
        isXml = fileType == EXPORT_FILE_XML;
        if (isXml) return xml.Open(path, comment, "export", item);
        return text.Open(path, fileType == EXPORT_FILE_TEXT ? '\t' : ',');
    }
    bool Header(const std::vector<std::string>& names) {
        // In XML the names travel with each value as element tags, so there is no header to write.
        if (isXml) return true;
        text.BeginLine();
        for (const auto& n : names) text.AddField(n);
        return text.EndLine();
    }
    bool BeginItem() { return isXml ? xml.OpenItem() : text.BeginLine(); }
    // `value` as it stands (delimited) or escaped unless `escaped` (XML).
    void Value(const std::string& name, const std::string& value, bool escaped) {
        if (isXml && escaped)
            xml.WriteElement(name, value);
        else if (isXml)
            xml.WriteTextElement(name, value);
        else
            text.AddField(value);
    }
    bool EndItem() { return isXml ? xml.CloseItem() : text.EndLine(); }
    bool Close() { return isXml ? xml.Close() : text.Close(); }
};

const char* kOpenItemFailed = "Unable to open item element. Export aborted.";
const char* kCloseItemFailed = "Unable to close item element. Export aborted.";

// One contact as one item (an element or a line); false, with `error` set, when the
// item could not be opened or closed.
bool WriteContactItem(Writers& w, const std::map<int, std::string>& fieldMap, const CContactEntry& c,
                      std::string& error) {
    if (!w.BeginItem()) {
        error = kOpenItemFailed;
        return false;
    }
    // The map is ordered by property number, and Names walks the same map for the header, so each
    // value lands under its own column name.
    for (const auto& [property, name] : fieldMap)
        w.Value(name, c.GetProperty(static_cast<tagQVRX_CONTACT_PROPERTY>(property)), false);
    if (!w.EndItem()) {
        error = kCloseItemFailed;
        return false;
    }
    return true;
}

std::vector<std::string> Names(const std::map<int, std::string>& fieldMap) {
    std::vector<std::string> names;
    for (const auto& [property, name] : fieldMap) {
        (void)property;
        names.push_back(name);
    }
    return names;
}

const char* kCloseFailed =
    "Error closing the XML file. The file may have been created, but the exported information may not be "
    "valid.";

}  // namespace

bool CExportOutput::ExportContacts(IQVRXContactCollection& contacts, int fileType, std::string& error) {
    ProgressGuard progress("Exporting contacts...", contacts.GetContactCount());
    Writers w;
    // Opening only checks the arguments and sets up memory. A path that cannot be written is
    // noticed at w.Close(), after all contacts have been read.
    if (!w.Open(filePath, fileType, "Quorvex Contact Export", "contact")) {
        error = "Unable to create the export file.";
        return false;
    }
    if (!w.Header(Names(fieldMap))) {
        error = "Unable to write to the export file.";
        return false;
    }
    std::uint32_t count = 0;
    CContactEntry c;
    int n = 0;
    for (bool ok = contacts.GetFirstContact(c); ok; ok = contacts.GetNextContact(c), ++n) {
        Progress().Update(n);
        if (!WriteContactItem(w, fieldMap, c, error)) return false;
        ++count;
    }
    if (!w.Close()) {
        error = kCloseFailed;
        return false;
    }
    // Set only after the file is in place, so a failed run leaves the result text of an earlier
    // one unchanged.
    result_ = FormatNumberGrouped(count) + " Contacts were successfully exported to the file\n\n" + filePath;
    return true;
}

bool CExportOutput::ExportMessages(IQVRXMessageCollection& messages, int fileType, std::string& error) {
    if (filePath.empty()) {
        error = "No filename has been specified.";
        return false;
    }
    ProgressGuard progress("Exporting Messages...", messages.GetMessageCount());
    Writers w;
    if (!w.Open(filePath, fileType, "Quorvex Message Export", "message")) {
        error = "Unable to create the export file.";
        return false;
    }
    // The order must match the Value calls below, as a delimited line places its values by order
    // alone. The two spellings of the date column differ because a slash cannot stand in an XML
    // element name.
    if (!w.Header({"Type", "From", "To", "Group", "Date/Time", "Message", "Status"})) {
        error = "Unable to write to the export file.";
        return false;
    }
    std::uint32_t count = 0;
    CMessageSummary m;
    int n = 0;
    for (bool ok = messages.GetFirstMessage(m); ok; ok = messages.GetNextMessage(m), ++n) {
        Progress().Update(n);
        if (!w.BeginItem()) {
            error = kOpenItemFailed;
            return false;
        }
        // A copy of the message is escaped here for either file type. Passing true for it below
        // makes the XML writer take it as it stands, or each "&" of an entity would be escaped
        // again.
        std::string text = m.message;
        EscapeForExport(text);
        w.Value("Type", m.GetKindName(), false);
        w.Value("From", m.from, false);
        w.Value("To", m.to, false);
        w.Value("Group", m.group, false);
        w.Value("DateTime", m.dateTime, false);
        w.Value("Message", text, true);
        w.Value("Status", m.status, false);
        if (!w.EndItem()) {
            error = kCloseItemFailed;
            return false;
        }
        ++count;
    }
    if (!w.Close()) {
        error = kCloseFailed;
        return false;
    }
    result_ = FormatNumberGrouped(count) + " Messages were successfully exported to the file\n\n" + filePath;
    return true;
}

bool CExportOutput::ExportGroups(const std::vector<std::uint32_t>& groupIds, CContactsManager& contacts,
                                 CGroupsManager& groups, int fileType, std::string& error) {
    ProgressGuard progress("Exporting Groups...", static_cast<int>(groupIds.size()));
    std::uint32_t total = 0;
    int begun = 0;
    std::set<std::string> usedNames;
    for (std::uint32_t groupId : groupIds) {
        CGroupEntry group;
        if (!groups.GetGroups().Lookup(groupId, group)) continue;
        ++begun;
        Progress().Update(begun, "Exporting Group " + group.GetName());
        const std::string memberFile = CombinePath(groups.GetDataFolder(), GetGroupFileName(groupId));
        std::string members;
        if (!ReadWholeFile(memberFile, members)) {
            error = "An error occurred trying to access the following Group Entry file [" +
                    GetGroupFileName(groupId) + "].";
            return false;
        }
        std::string base = group.GetName();
        SanitizeName(base);
        // Two groups whose names clean to the same text get distinct files.
        if (!usedNames.insert(Lower(base)).second) {
            // The set holds lower-case names, as "Team" and "TEAM" are one file where the file
            // system ignores case. If cleaning leaves both as they are, a second group "TEAM" with
            // ID 7 is written to "TEAM_7_export.csv".
            base += "_" + std::to_string(groupId);
            usedNames.insert(Lower(base));
        }
        const char* ext = fileType == EXPORT_FILE_TEXT ? "txt" : fileType == EXPORT_FILE_XML ? "xml" : "csv";
        const std::string path = CombinePath(folder, base + "_export." + ext);
        Writers w;
        if (!w.Open(path, fileType, "Quorvex Group Contact Export", "contact")) {
            error = "Unable to create the export file.";
            return false;
        }
        if (!w.Header(Names(fieldMap))) {
            error = "Unable to write to the export file.";
            return false;
        }
        // The member file is a row of 8-byte records, of which only the first four bytes, the
        // contact ID, are used here. A shorter remainder at the end is ignored, and an empty file
        // gives an export without contacts.
        for (std::size_t at = 0; at + 8 <= members.size(); at += 8) {
            std::uint32_t id = 0;
            // The ID is stored lowest byte first, so the loop starts at the highest: the bytes 39
            // 30 00 00 (hex) give 0x3039, or 12345. The cast to an unsigned byte stops a value
            // above 0x7F from being sign-extended over the other bytes.
            for (int i = 3; i >= 0; --i) id = (id << 8) | static_cast<std::uint8_t>(members[at + i]);
            std::int32_t position = -1;
            // An ID missing from the contact index is passed over without an error and is not
            // counted in the total.
            if (!contacts.GetIndex().Lookup(id, position)) continue;
            CContactEntry c;
            c.SetFilePosition(position);
            if (!contacts.GetFile().ReloadContact(c)) {
                error = "An error occurred trying to read the Contact with ID " + std::to_string(id) + ".";
                return false;
            }
            if (!WriteContactItem(w, fieldMap, c, error)) return false;
            ++total;
        }
        // Each group's file is put in place before the next group starts, so an error in the third
        // group leaves the files of the first two on disk.
        if (!w.Close()) {
            error = kCloseFailed;
            return false;
        }
    }
    result_ = FormatNumberGrouped(total) + " Contacts in " + std::to_string(groupIds.size()) +
              " Groups were successfully exported to the folder\n\n" + folder;
    return true;
}

}  // namespace missivant
