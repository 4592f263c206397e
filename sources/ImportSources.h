// The sources an import reads besides delimited text, as interfaces of ours, so that
// the import engine runs headless with scripted fakes: a workbook (the cells of one
// worksheet as text) and an address book (a list of contacts with names and a mobile
// number). The real readers are CXlsxWorkbook / CXlsWorkbook (sources/Workbook.h)
// and CVCardReader (sources/VCardReader.h).
#pragma once

#include <memory>
#include <string>

#include "storage/ContactEntry.h"

namespace missivant {

class IWorkbook {
public:
    virtual ~IWorkbook() = default;
    // Opens a workbook file; false (with `error`) when it cannot be read.
    virtual bool Open(const std::string& path, std::string& error) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual int GetWorksheetCount() const = 0;
    // `index` from 1; false when there is no such sheet.
    virtual bool SelectWorksheet(int index) = 0;
    // The selected sheet's name; empty when none is selected.
    virtual std::string GetWorksheetName() const = 0;
    // Reads the selected sheet's used range; gives its row count minus 1 (0 when the
    // range is a single cell or none, and both counts are then 0).
    virtual int ReadUsedRange() = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    // The text of the cell, both from 0; empty outside the range. A whole number is
    // written as plain digits, never in exponent form; an error value gives "".
    virtual std::string GetCellText(int column, int row) const = 0;
    // Why the last ReadUsedRange gave no cells, for the user; empty when it read
    // the sheet (an empty sheet included).
    virtual std::string GetReadError() const { return {}; }
};

// One contact of an address book as read.
struct AddressBookContact {
    std::string firstName;
    std::string surname;
    std::string displayName;
    std::string mobileNumber;
    // The card's categories, separated by commas (a comma inside a name is lost).
    std::string categories;
};

class IAddressBookReader {
public:
    virtual ~IAddressBookReader() = default;
    // Opens a file or a folder of files; an empty path is the default address book.
    // False with `error` set (a text for the user) when it cannot be read.
    virtual bool Open(const std::string& path, std::string& error) = 0;
    virtual int GetCount() const = 0;
    virtual bool GetFirst(AddressBookContact& out) = 0;
    virtual bool GetNext(AddressBookContact& out) = 0;
    virtual void Close() = 0;
};

// A workbook reader for a file, chosen by its extension (".xlsx", ".xls", ".ods"), or for
// any other name by its contents (an older Excel workbook or an OpenDocument
// spreadsheet); null for any other file.
std::unique_ptr<IWorkbook> CreateWorkbookForFile(const std::string& path);

}  // namespace missivant
