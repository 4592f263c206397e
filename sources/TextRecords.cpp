#include "sources/TextRecords.h"

#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kLongestValue = kLongestTextValue;

extern "C" void OnValue(void* data, std::size_t size, void* reader) {
    static_cast<CTextRecordReader*>(reader)->EndValue(static_cast<const char*>(data), size);
}

extern "C" void OnRecord(int terminator, void* reader) {
    static_cast<CTextRecordReader*>(reader)->EndRecord(terminator);
}

}  // namespace

std::string LongValueText(std::int64_t row) {
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(row));
    return std::string("Row ") + number +
           " of the file holds a value longer than 1 MB, the longest value an import reads, so the file "
           "cannot be imported. Shorten that value or remove the row, then import the file again.";
}

std::string CheckTextFile(const std::string& path, const std::string& cannotOpen) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return cannotOpen;
    std::string chunk;
    const auto readChunk = [&] {
        chunk.assign(kChunk, '\0');
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.resize(static_cast<std::size_t>(in.gcount()));
        return !chunk.empty();
    };
    readChunk();
    if (chunk.find('\0') != std::string::npos) return text_record_texts::kNotText;
    if (chunk.compare(0, 3, "\xEF\xBB\xBF") == 0) chunk.erase(0, 3);
    // A file of blanks longer than the first chunk is read on until its first other byte.
    do {
        if (!TrimBlanks(chunk).empty()) return {};
    } while (readChunk());
    return text_record_texts::kNoRows;
}

struct CTextRecordReader::Parser {
    csv_parser csv{};
    bool initialised = false;
    ~Parser() {
        if (initialised) csv_free(&csv);
    }
};

CTextRecordReader::CTextRecordReader(std::istream& in, std::uint8_t separator)
    : in_(in), parser_(std::make_unique<Parser>()), separator_(static_cast<char>(separator)) {
    // Empty unquoted values come as null data (an empty value all the same); every
    // line break is reported, so that an empty line still counts as a record (a stray quote inside an
    // unquoted value is kept as written).
    if (csv_init(&parser_->csv, CSV_REPALL_NL | CSV_EMPTY_IS_NULL) == 0) {
        parser_->initialised = true;
    } else {
        error_ = "Out of memory.";
        finished_ = true;
    }
}

CTextRecordReader::~CTextRecordReader() = default;

void CTextRecordReader::EndValue(const char* data, std::size_t size) {
    if (data == nullptr) {
        current_.emplace_back();
        return;
    }
    if (size > kLongestValue) {
        // Not kept: the reading stops at the end of this line with the row named.
        if (longRow_ == 0) longRow_ = records_ + 1;
        current_.emplace_back();
        return;
    }
    current_.push_back(TrimBlanks(std::string_view(data, size)));
}

void CTextRecordReader::EndRecord(int terminator) {
    const int previous = lastTerminator_;
    lastTerminator_ = terminator;
    // A separator ending a line is followed by an empty value (RFC 4180), as the
    // mapping preview and the import both read it.
    if (current_.empty()) {
        // A line break of its own: an empty line, except the LF of a CR LF pair and
        // the end of the file.
        if (terminator == -1 || (terminator == '\n' && previous == '\r')) return;
    }
    ++records_;
    ready_.push_back(std::move(current_));
    current_.clear();
}

bool CTextRecordReader::Fill() {
    // Line by line, so that a preview reads no further than the rows it shows.
    std::string line;
    if (!std::getline(in_, line)) {
        if (in_.bad()) {
            readFailed_ = true;
            error_ = "The file could not be read.";
            return false;
        }
        finished_ = true;
        // Every line fed ends in a line break, so a value still open is a quote never closed.
        if (parser_->csv.quoted != 0) {
            error_ = text_record_texts::kOpenQuote;
            return false;
        }
        csv_fini(&parser_->csv, OnValue, OnRecord, this);
        return !ready_.empty();
    }
    bytes_ += static_cast<std::int64_t>(line.size()) + 1;
    if (!started_) {
        started_ = true;
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        // The first record decides the separator: its text outside quotes, over as
        // many lines as a quoted value in it spans.
        // A quote opens a value only at its start, as the parser reads it.
        std::string outside;
        bool quoted = false, closed = false;
        char last = 0;  // the last non-blank character outside quotes; 0 at the start
        for (std::string more = line;;) {
            for (char c : more) {
                if (quoted) {
                    quoted = c != '"';
                    closed = !quoted;
                } else if (c == '"' && (closed || last == 0 || last == ',' || last == '\t' ||
                                        (separator_ != 0 && last == separator_))) {
                    quoted = true;  // a value's opening quote, or a doubled quote inside it
                } else {
                    closed = false;
                    outside += c;
                    if (c != ' ') last = c;
                }
            }
            if (!quoted || line.size() > kLongestValue || !std::getline(in_, more)) break;
            bytes_ += static_cast<std::int64_t>(more.size()) + 1;
            line.append("\n").append(more);
        }
        if (separator_ == 0) {
            if (outside.find('\t') != std::string::npos)
                separator_ = '\t';
            else if (outside.find(',') != std::string::npos)
                separator_ = ',';
        }
        // No separator: the whole line is one value (a NUL never occurs in a text file).
        csv_set_delim(&parser_->csv, static_cast<unsigned char>(separator_));
    }
    line += '\n';
    // In pieces, so that an unquoted value over the limit stops the reading at once;
    // the value buffer at least doubles each time it grows, so a long value costs
    // few copies.
    constexpr std::size_t kPiece = 1024 * 1024;
    for (std::size_t at = 0; at < line.size() && longRow_ == 0; at += kPiece) {
        csv_set_blk_size(&parser_->csv, std::max<std::size_t>(64 * 1024, parser_->csv.entry_size));
        csv_parse(&parser_->csv, line.data() + at, std::min(kPiece, line.size() - at), OnValue, OnRecord, this);
        if (parser_->csv.quoted == 0 && parser_->csv.entry_pos > kLongestValue) longRow_ = records_ + 1;
    }
    if (longRow_ != 0) {
        finished_ = true;
        error_ = LongValueText(longRow_);
        return false;
    }
    // A quoted value still open after this much can only be the rest of a file
    // behind a quote never closed.
    if (parser_->csv.quoted != 0 && parser_->csv.entry_pos > kLongestValue) {
        finished_ = true;
        error_ = text_record_texts::kOpenQuote;
        return false;
    }
    return true;
}

bool CTextRecordReader::Next(std::vector<std::string>& values) {
    while (readyAt_ == ready_.size()) {
        ready_.clear();
        readyAt_ = 0;
        if (finished_ || !error_.empty() || !Fill()) break;
    }
    if (!error_.empty() || readyAt_ == ready_.size()) return false;
    values = std::move(ready_[readyAt_++]);
    return true;
}

}  // namespace missivant
