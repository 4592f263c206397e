// The workbook readers of imports: .xlsx (Office Open XML, read with libzip and
// expat), .ods (OpenDocument, the same way) and .xls (the binary format, read with
// FreeXL). Each gives the cells of one
// worksheet as text: shared and inline strings as they stand, numbers in their
// shortest form (a whole number as plain digits, never in exponent form), booleans
// as "TRUE"/"FALSE", errors as "". The used range starts at the first row and
// column that hold a value.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sources/ImportSources.h"

namespace missivant {

// The cells of a worksheet after ReadUsedRange, shared by both readers.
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

    // A number as cell text: whole numbers as plain digits, others with up to 15
    // significant digits and no exponent.
    static std::string NumberText(double value);

protected:
    // Fills `cells_` ((row, column) from 0 -> text) for the selected sheet.
    virtual bool LoadCells() = 0;

    bool open_ = false;
    std::vector<std::string> sheetNames_;
    int selected_ = 0;
    std::map<std::pair<int, int>, std::string> cells_;
    int firstRow_ = 0, firstColumn_ = 0, rows_ = 0, columns_ = 0;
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
    std::vector<std::string> shared_;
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
};

}  // namespace missivant
