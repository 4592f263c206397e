/*
 * Turns vCard text into address-book contacts that a caller walks one at a time. Open gathers the
 * files to read, hands each file's text to Parse and appends the resulting cards; GetFirst and
 * GetNext then step through them with a shared position, so Open has to come first. Within Parse
 * the text passes through UnfoldedLines, then ParseLine for each logical line, and finally
 * DecodeValue for the properties that are used. Values stay raw until that last step, because
 * their character set and encoding are known only from the line's parameters.
 */
#include "sources/VCardReader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// Only the ASCII letters change, so the bytes of UTF-8 characters pass through intact and the
// result does not depend on the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Works on bytes, not characters: "=C3" becomes 12 * 16 + 3 = 195, which may be just the first
// byte of a UTF-8 character. An '=' without two hexadecimal digits after it is kept as it stands.
std::string DecodeQuotedPrintable(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Text in the named character set, as UTF-8. Bytes that are not valid UTF-8 are read
// as Windows-1252 (a superset of ISO-8859-1 for printable text).
std::string ToUtf8(const std::string& bytes, const std::string& charset) {
    const std::string cs = Upper(charset);
    if ((cs.empty() || cs == "UTF-8" || cs == "US-ASCII") && IsValidUtf8(bytes)) return bytes;
    // The bytes C3 A9 are valid UTF-8 and stay as they are under an unknown name, but with
    // ISO-8859-1 named they are two characters and have to be converted.
    if (IsValidUtf8(bytes) && cs != "ISO-8859-1" && cs != "WINDOWS-1252" && cs != "CP1252") return bytes;
    return Utf8FromWindows1252(bytes);
}

// Splits a structured value at ';' (or ',') that is not escaped, and unescapes each part.
std::vector<std::string> SplitValue(const std::string& value, char separator) {
    // There is at least one part, even for an empty value, so callers may use parts[0] unchecked.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // An escaped separator joins the text: "Smith\, Jr;Ann" split at ';' gives "Smith, Jr" and
        // "Ann". A backslash at the very end has nothing to escape and is kept.
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            parts.back() += (n == 'n' || n == 'N') ? '\n' : n;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Follows the escape rules of SplitValue without the splitting, for values that are one text, such
// as FN and TEL.
std::string Unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            out += (n == 'n' || n == 'N') ? '\n' : n;
        } else {
            out += value[i];
        }
    }
    return out;
}

struct Property {
    std::string name;                 // upper case, group removed
    std::vector<std::string> params;  // upper case, as written ("TYPE=CELL", "CELL", ...)
    std::string charset;
    bool quotedPrintable = false;
    std::string value;  // raw (still escaped)
};

// Splits "group.NAME;P1;P2=x:value" (a ':' inside a quoted parameter does not end it).
bool ParseLine(const std::string& line, Property& p) {
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) return false;
    const std::string head = line.substr(0, colon);
    p.value = line.substr(colon + 1);
    std::vector<std::string> items;
    std::string cur;
    quoted = false;
    for (char c : head) {
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    items.push_back(cur);
    p.name = Upper(TrimBlanks(items[0]));
    // A group prefix is dropped here: "item1.TEL" becomes "TEL".
    const auto dot = p.name.rfind('.');
    if (dot != std::string::npos) p.name.erase(0, dot + 1);
    p.params.clear();
    p.charset.clear();
    p.quotedPrintable = false;
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::string param = TrimBlanks(items[i]);
        std::string up = Upper(param);
        if (up == "QUOTED-PRINTABLE" || up == "ENCODING=QUOTED-PRINTABLE") p.quotedPrintable = true;
        if (up.rfind("CHARSET=", 0) == 0) p.charset = param.substr(8);
        // Without the quotes, TYPE="cell,voice" reads TYPE=CELL,VOICE, which IsCell can split at
        // the comma.
        up.erase(std::remove(up.begin(), up.end(), '"'), up.end());
        p.params.push_back(up);
    }
    return true;
}

// Takes both spellings of a type: a bare CELL, and a TYPE= list such as TYPE=CELL,VOICE, in which
// one match is enough.
bool IsCell(const Property& p) {
    for (const std::string& param : p.params) {
        std::string types = param;
        if (types.rfind("TYPE=", 0) == 0) types.erase(0, 5);
        for (const std::string& t : SplitValue(types, ','))
            if (t == "CELL") return true;
    }
    return false;
}

// The physical lines of the text, with folded lines joined.
std::vector<std::string> UnfoldedLines(const std::string& text) {
    // Lines are cut first and joined afterwards, since both kinds of continuation are recognised
    // by looking at neighbouring lines.
    std::vector<std::string> raw;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        raw.push_back(std::move(line));
        at = end + 1;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& line = raw[i];
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // Just the one blank that marks the fold is dropped; further blanks belong to the
            // value.
            lines.back() += line.substr(1);
            continue;
        }
        lines.push_back(line);
        // A QUOTED-PRINTABLE value continues after a soft line break ("=" at the end).
        const std::string up = Upper(lines.back().substr(0, lines.back().find(':')));
        // Only the part before the first ':' is searched, so a value that merely mentions the
        // encoding does not swallow the next line.
        if (up.find("QUOTED-PRINTABLE") != std::string::npos) {
            // Taking raw[++i] here keeps the joined line from being read again as a property of
            // its own. The test repeats on the joined text, so a value may run over several lines;
            // an '=' on the last line of the text stays.
            while (!lines.back().empty() && lines.back().back() == '=' && i + 1 < raw.size()) {
                lines.back().pop_back();
                lines.back() += raw[++i];
            }
        }
    }
    return lines;
}

// The order matters: one character may be spread over several encoded bytes, so the bytes are
// restored before the character set is applied. Escapes are left for the callers.
std::string DecodeValue(const Property& p) {
    std::string v = p.quotedPrintable ? DecodeQuotedPrintable(p.value) : p.value;
    return ToUtf8(v, p.charset);
}

}  // namespace

// Runs through the lines with a small state: BEGIN resets the card, properties fill it, END stores
// it. Lines outside a card are ignored, and a card without its END is not returned.
std::vector<AddressBookContact> CVCardReader::Parse(const std::string& text) {
    std::vector<AddressBookContact> cards;
    std::string body = text;
    // Left in place, the mark would become part of the first property's name and the first BEGIN
    // would not be recognised.
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    bool inCard = false, haveN = false, haveCell = false;
    std::string fullName;
    AddressBookContact card;
    for (const std::string& line : UnfoldedLines(body)) {
        Property p;
        if (!ParseLine(line, p)) continue;
        if (p.name == "BEGIN" && Upper(TrimBlanks(p.value)) == "VCARD") {
            inCard = true;
            haveN = haveCell = false;
            fullName.clear();
            card = {};
            continue;
        }
        if (!inCard) continue;
        if (p.name == "END" && Upper(TrimBlanks(p.value)) == "VCARD") {
            // FN may come before or after N, so the choice waits for the end of the card.
            if (!haveN) card.firstName = fullName;
            card.displayName = card.firstName + " " + card.surname;
            cards.push_back(card);
            inCard = false;
            continue;
        }
        if (p.name == "N") {
            const std::vector<std::string> parts = SplitValue(DecodeValue(p), ';');
            // The surname comes first in N: "Lee;Ann" gives the surname "Lee" and the first name
            // "Ann".
            card.surname = TrimBlanks(parts[0]);
            card.firstName = parts.size() > 1 ? TrimBlanks(parts[1]) : std::string();
            haveN = true;
        } else if (p.name == "FN") {
            fullName = TrimBlanks(Unescape(DecodeValue(p)));
        } else if (p.name == "CATEGORIES") {
            // Names separated by unescaped commas; kept as one comma-separated text.
            for (const std::string& part : SplitValue(DecodeValue(p), ',')) {
                const std::string name = TrimBlanks(part);
                if (name.empty()) continue;
                if (!card.categories.empty()) card.categories += ",";
                card.categories += name;
            }
        } else if (p.name == "TEL" && !haveCell && IsCell(p)) {
            std::string number = TrimBlanks(Unescape(DecodeValue(p)));
            if (Upper(number.substr(0, 4)) == "TEL:") number.erase(0, 4);
            card.mobileNumber = number;
            // An empty number does not count, so a later CELL entry can still supply one.
            haveCell = !number.empty();
        }
    }
    return cards;
}

bool CVCardReader::Open(const std::string& path, std::string& error) {
    Close();
    if (path.empty()) {
        error =
            "No default address book has been chosen. Name a vCard file or folder as the default address "
            "book in the settings, or choose a file to import.";
        return false;
    }
    std::error_code ec;
    std::vector<fs::path> files;
    if (fs::is_directory(path, ec)) {
        for (const auto& item : fs::directory_iterator(path, ec)) {
            std::string ext = Upper(item.path().extension().string());
            if (item.is_regular_file(ec) && (ext == ".VCF" || ext == ".VCARD")) files.push_back(item.path());
        }
        // The order in which a directory is listed is unspecified; sorting makes the order of the
        // cards repeatable.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    for (const fs::path& file : files) {
        // Checked before the file is read as text, so the binary format gets its own message and
        // not an empty list of cards.
        if (DetectFileType(file, false) == ImportFileType::AddressBook) {
            error =
                "The file " + file.string() +
                " is a Windows Address Book file, which Missivant cannot read.\n\nExport the address book "
                "as vCard (.vcf) files and import those instead.";
            return false;
        }
        std::string text;
        if (!ReadWholeFile(file, text)) {
            error = "Missivant was unable to open the address book (" + file.string() + ").";
            return false;
        }
        std::vector<AddressBookContact> cards = Parse(text);
        cards_.insert(cards_.end(), cards.begin(), cards.end());
    }
    return true;
}

bool CVCardReader::GetFirst(AddressBookContact& out) {
    at_ = 0;
    return GetNext(out);
}

// At the end, out is left untouched and the position stays where it is, so further calls keep
// returning false until GetFirst rewinds.
bool CVCardReader::GetNext(AddressBookContact& out) {
    if (at_ >= cards_.size()) return false;
    out = cards_[at_++];
    return true;
}

void CVCardReader::Close() {
    cards_.clear();
    at_ = 0;
}

}  // namespace missivant
