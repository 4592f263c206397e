// The records of a delimited text file (CSV or tab separated), read as RFC 4180
// reads them through libcsv: a quoted value may hold the separator, doubled quotes
// and line breaks. A file without quotes reads line by line as always: every line is
// a record (an empty line an empty one) and values are trimmed of blanks. A
// separator at the end of a line is followed by an empty value, as RFC 4180 reads it
// ("a,b," holds three values), in the mapping preview and the import alike.
// The separator 0 is found on the first record, outside quotes (a tab, else a comma,
// else none). A byte order mark at the start is skipped. A quote never closed (a
// quoted value still open after 1 MB) stops the reading with kOpenQuote; a value of
// more than 1 MB that did end stops it with LongValueText, which names its row.
// No wx header; any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace missivant {

namespace text_record_texts {
inline constexpr char kNoRows[] = "The file holds no rows.";
inline constexpr char kNotText[] = "The file is not a text file.";
inline constexpr char kOpenQuote[] =
    "The file has a quoted value that is never closed (a '\"' without its partner), so its rows cannot be "
    "told apart. Correct the file and import it again.";
}  // namespace text_record_texts

// The longest value a record may hold, in bytes.
inline constexpr std::size_t kLongestTextValue = 1024 * 1024;
// Why reading stopped at a value longer than kLongestTextValue in row `row` (from 1,
// every record of the file counted, the column names' row included).
std::string LongValueText(std::int64_t row);

// What is wrong with a file to be imported as text: kNotText when its start holds a
// NUL byte, kNoRows when it holds nothing but blanks; empty when it can be read.
// `cannotOpen` is returned for a file that cannot be opened.
std::string CheckTextFile(const std::string& path, const std::string& cannotOpen);

class CTextRecordReader {
public:
    CTextRecordReader(std::istream& in, std::uint8_t separator);
    ~CTextRecordReader();
    CTextRecordReader(const CTextRecordReader&) = delete;
    CTextRecordReader& operator=(const CTextRecordReader&) = delete;

    // The next record's values; false at the end or on an error (see Error()).
    bool Next(std::vector<std::string>& values);
    // The separator in use (after the first line when it was 0).
    char Separator() const { return separator_; }
    // The bytes of the file consumed so far (for a progress bar).
    std::int64_t BytesRead() const { return bytes_; }
    // Empty, or why reading stopped: a quoted value never closed, a value longer than
    // kLongestTextValue, or a read error.
    const std::string& Error() const { return error_; }
    bool ReadFailed() const { return readFailed_; }

    // libcsv's callbacks.
    void EndValue(const char* data, std::size_t size);
    void EndRecord(int terminator);

private:
    bool Fill();

    struct Parser;
    std::istream& in_;
    std::unique_ptr<Parser> parser_;
    char separator_;
    bool started_ = false, finished_ = false, readFailed_ = false;
    int lastTerminator_ = 0;
    std::int64_t bytes_ = 0;
    std::int64_t records_ = 0;  // records ended so far
    std::int64_t longRow_ = 0;  // the row of a value over the limit; 0: none
    std::string error_;
    std::vector<std::string> current_;
    std::vector<std::vector<std::string>> ready_;
    std::size_t readyAt_ = 0;
};

}  // namespace missivant
