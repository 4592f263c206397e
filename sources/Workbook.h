// The workbook readers of imports: .xlsx (Office Open XML, read with libzip and
// expat), .ods (OpenDocument, the same way) and .xls (the binary format, read with
// FreeXL). Each gives the cells of one
// worksheet as text: shared and inline strings as they stand, numbers in their
// shortest form (a whole number as plain digits, never in exponent form), booleans
// as "TRUE"/"FALSE", errors as "". The used range starts at the first row and
// column that hold a value.
//
// The parts of a zipped workbook are unpacked and parsed in pieces, never held
// whole. What one import may unpack (the workbook's own parts and one sheet) and
// hold (cells and their texts) is capped: past a cap the sheet gives no cells and
// GetReadError says why. A sheet part of some size shows its unpacking on the
// progress display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sources/ImportSources.h"

namespace missivant {

namespace workbook_texts {
inline constexpr char kTooLarge[] =
    "The workbook unpacks to more than 256 MB, more than one import reads. Save the worksheet as a CSV file "
    "and import that file instead.";
inline constexpr char kTooManyCells[] =
    "The worksheet holds more than 5,000,000 cells, more than one import reads. Save the worksheet as a CSV "
    "file and import that file instead.";
inline constexpr char kUnreadableSheet[] = "The worksheet could not be read.";
inline constexpr char kReadingSheet[] = "Reading the Worksheet...";
}  // namespace workbook_texts

// What one import may unpack from a workbook, and the cells a sheet may hold.
inline constexpr std::uint64_t kMaxWorkbookUnpackedBytes = 256ull * 1024 * 1024;
inline constexpr std::size_t kMaxWorksheetCells = 5'000'000;
// A sheet part at least this large shows its unpacking on the progress display.
inline constexpr std::uint64_t kSheetProgressBytes = 4ull * 1024 * 1024;

// The cells of a worksheet after ReadUsedRange, shared by the readers.
class CWorkbookBase : public IWorkbook {
public:
    bool IsOpen() const override { return open_; }
    int GetWorksheetCount() const override { return static_cast<int>(sheetNames_.size()); }
    std::string GetWorksheetName() const override {
        return selected_ > 0 ? sheetNames_[static_cast<std::size_t>(selected_ - 1)] : std::string();
    }
    // Selects an open workbook's sheet (from 1).
    bool SelectWorksheet(int index) override;
    int ReadUsedRange() override;
    int GetRowCount() const override { return rows_; }
    int GetColumnCount() const override { return columns_; }
    std::string GetCellText(int column, int row) const override;
    std::string GetReadError() const override { return readError_; }

    // A number as cell text: whole numbers as plain digits, others with up to 15
    // significant digits and no exponent.
    static std::string NumberText(double value);

protected:
    // Adds the cells of the selected sheet (row, column from 0) through AddCell,
    // RepeatLastCell and AddSharedCell; false when the sheet cannot be read
    // (`readError_` may say why).
    virtual bool LoadCells() = 0;

    // A cell's text (a later cell at the same place replaces it); false, with
    // `readError_` set, once the cells or their texts pass their caps.
    bool AddCell(int row, int column, std::string_view text);
    // A cell with the text of the cell added last (a repeated cell).
    bool RepeatLastCell(int row, int column);
    // A cell whose text is the `length` bytes at `offset` of SharedTexts().
    bool AddSharedCell(int row, int column, std::uint32_t offset, std::uint32_t length);
    // Texts kept from one sheet to the next (a workbook's shared strings).
    std::string& SharedTexts() { return sharedTexts_; }
    void ClearCells();

    bool open_ = false;
    std::vector<std::string> sheetNames_;
    int selected_ = 0;
    std::string readError_;
    int firstRow_ = 0, firstColumn_ = 0, rows_ = 0, columns_ = 0;

private:
    struct Cell {
        std::int32_t row = 0, column = 0;
        std::uint32_t offset = 0, length = 0;
        bool shared = false;  // the text is in sharedTexts_, else in texts_
    };
    bool Add(const Cell& cell);

    std::vector<Cell> cells_;  // sorted by row and column after ReadUsedRange
    std::string texts_;
    std::string sharedTexts_;
};

class CXlsxWorkbook final : public CWorkbookBase {
public:
    ~CXlsxWorkbook() override { Close(); }
    bool Open(const std::string& path, std::string& error) override;
    void Close() override;
    bool SelectWorksheet(int index) override;

private:
    bool LoadCells() override;

    std::string path_;
    std::vector<std::string> sheetParts_;  // zip entry of each sheet, in workbook order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shared_;  // offset, length in SharedTexts()
    std::uint64_t openUnpacked_ = 0;       // bytes Open unpacked
};

class CXlsWorkbook final : public CWorkbookBase {
public:
    ~CXlsWorkbook() override { Close(); }
    bool Open(const std::string& path, std::string& error) override;
    void Close() override;
    bool SelectWorksheet(int index) override;

private:
    bool LoadCells() override;

    const void* handle_ = nullptr;
};

// OpenDocument spreadsheets (.ods): content.xml through libzip and expat. Number
// cells give their value, booleans "TRUE"/"FALSE", every other cell the text it
// shows (paragraphs joined by line breaks, comments left out).
class COdsWorkbook final : public CWorkbookBase {
public:
    ~COdsWorkbook() override { Close(); }
    bool Open(const std::string& path, std::string& error) override;
    void Close() override;

private:
    bool LoadCells() override;

    std::string path_;
    std::uint64_t openUnpacked_ = 0;  // bytes Open unpacked
};

}  // namespace missivant
