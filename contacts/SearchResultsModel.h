// The result list of the Find and Manage window without its window: the rows the
// searches write (contact rows or message rows, with their cells, image and item
// data), their selection and check marks, the sort, and the two collections through
// which the window's tasks and other services take the chosen rows back: contacts
// loaded from the address book a row names, messages read from a row's cells.
// The searches write through ISearchResultSink; the window's virtual list shows the
// model. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/Collections.h"
#include "storage/ContactEntry.h"

namespace missivant {

class CContactsManager;
class ILinkedContactSources;

// Cell columns of a contact row and of a message row.
namespace resultcol {
inline constexpr int kSource = 1;  // contact rows
inline constexpr int kFirstName = 2;
inline constexpr int kSurname = 3;
inline constexpr int kDisplayName = 4;
inline constexpr int kMobile = 5;
inline constexpr int kCustom1 = 6;  // to 10
inline constexpr int kContactColumns = 11;
// The Source cell of a contact found in a linked contact folder (the key by which
// the row's contact is loaded again), and what the column shows for it.
inline constexpr char kFolderSourceKey[] = "Outlook";
inline constexpr char kFolderSourceText[] = "Contact Folders";

inline constexpr int kType = 1;  // message rows
inline constexpr int kToFrom = 2;
inline constexpr int kGroup = 3;
inline constexpr int kDate = 4;
inline constexpr int kMessage = 5;
inline constexpr int kStatus = 6;
inline constexpr int kDeleted = 7;
inline constexpr int kFilePos = 8;
inline constexpr int kDirty = 9;
inline constexpr int kMessageColumns = 10;
}  // namespace resultcol

// Images of the rows (indexes into the shared small-icon list); -1 none.
namespace resultimage {
inline constexpr int kNone = -1;
inline constexpr int kContact = 0;
inline constexpr int kDeleted = 3;
inline constexpr int kInbox = 5;
inline constexpr int kOutbox = 6;
inline constexpr int kSent = 7;
}  // namespace resultimage

struct CSearchResultRow {
    int image = resultimage::kNone;
    std::vector<std::string> cells;
    std::uint32_t itemData = 0;  // contact id or message id
    bool selected = false;
    bool checked = false;
};

struct CSearchResultColumn {
    std::string title;
    int width = 100;
    bool alignRight = false;
    bool fixed = false;  // carries data for the program: kept at zero width
};

// Where the searches write their rows.
class ISearchResultSink {
public:
    virtual ~ISearchResultSink() = default;
    // 0 before the first search, else the mode of the rows (1 contacts, 2 messages).
    virtual int GetResultMode() const = 0;
    virtual int GetRowCount() const = 0;
    virtual void DeleteAllRows() = 0;
    // Sets the mode and replaces the columns with that mode's.
    virtual void SetResultMode(int mode) = 0;
    // Inserts at `index`, clamped to the end.
    virtual void InsertRow(int index, CSearchResultRow row) = 0;
};

// A search's writer: prepares the sink for its mode (rows kept only when asked and
// the mode is the same) and inserts the n-th match at index n (from 1).
class CSearchResultWriter {
public:
    CSearchResultWriter(ISearchResultSink& sink, int mode, bool keepResults);
    void Add(CSearchResultRow row);
    int GetAdded() const { return added_; }

private:
    ISearchResultSink& sink_;
    int added_ = 0;
};

// Where a contact row's contact is loaded from, by the row's source text.
class ISearchContactSource {
public:
    virtual ~ISearchContactSource() = default;
    // "Internal", resultcol::kFolderSourceKey or an external source's name; false
    // when not found.
    virtual bool LoadContact(const std::string& source, std::uint32_t contactId, CContactEntry& out) = 0;
};

// Over the contact store's map and the linked sources.
class CStoreSearchContactSource final : public ISearchContactSource {
public:
    CStoreSearchContactSource(CContactsManager& contacts, ILinkedContactSources& sources)
        : contacts_(contacts), sources_(sources) {}
    bool LoadContact(const std::string& source, std::uint32_t contactId, CContactEntry& out) override;

private:
    CContactsManager& contacts_;
    ILinkedContactSources& sources_;
};

class CSearchResultsModel final : public ISearchResultSink,
                                  public IQVRXContactCollection,
                                  public IQVRXMessageCollection {
public:
    CSearchResultsModel() = default;

    void SetContactSource(ISearchContactSource* source) { source_ = source; }
    // Titles of the custom-field columns of the contact mode.
    void SetCustomTitles(std::vector<std::string> titles) { customTitles_ = std::move(titles); }
    // Called after every change of the rows or columns (the window refreshes).
    void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

    // ISearchResultSink
    int GetResultMode() const override { return mode_; }
    int GetRowCount() const override { return static_cast<int>(rows_.size()); }
    void DeleteAllRows() override;
    void SetResultMode(int mode) override;
    void InsertRow(int index, CSearchResultRow row) override;

    const std::vector<CSearchResultColumn>& GetColumns() const { return columns_; }
    const CSearchResultRow& GetRow(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    std::string GetCell(int index, int column) const;
    // The text the list shows for a cell: GetCell, with a folder contact's Source
    // key named for the user.
    std::string GetShownCell(int index, int column) const;
    void SetCell(int index, int column, std::string text);
    bool DeleteRow(int index);

    // Selection and check marks.
    void SetSelected(int index, bool selected);
    bool IsSelected(int index) const { return rows_[static_cast<std::size_t>(index)].selected; }
    void SelectAll();
    void DeselectAll();
    int GetSelectedCount() const;
    int GetFirstSelected() const { return NextSelectedAfter(-1); }
    void SetChecked(int index, bool checked);
    void CheckAll(bool checked);
    int GetCheckedCount() const;
    // Whether the list shows check boxes.
    void SetCheckBoxes(bool on) { checkBoxes_ = on; }
    bool HasCheckBoxes() const { return checkBoxes_; }
    // TRUE: the collections walk the selected rows; FALSE: the checked rows when the
    // list shows check boxes.
    void SetUseSelection(bool use) { useSelection_ = use; }
    bool GetUseSelection() const { return useSelection_; }
    bool IsCheckBoxMode() const { return !useSelection_ && checkBoxes_; }

    // Sorts the rows by the shown text of a column (without regard to case).
    void SortByColumn(int column, bool ascending);

    // The walk over the chosen rows; -1 at the end. One position for all walks.
    int GetFirstRowIndex();
    int GetNextRowIndex();
    // The chosen rows: checked rows in check-box mode, else the selected ones.
    int GetChosenCount() const { return IsCheckBoxMode() ? GetCheckedCount() : GetSelectedCount(); }
    int GetCurrentRow() const { return currentRow_; }

    bool LoadContactAt(int index, CContactEntry& out);
    bool ReadMessageAt(int index, CMessageSummary& out);

    // IQVRXContactCollection
    bool GetFirstContact(CContactEntry& out) override;
    bool GetNextContact(CContactEntry& out) override;
    int GetContactCount() override { return GetChosenCount(); }
    bool RemoveContact(const CContactEntry& contact) override;

    // IQVRXMessageCollection
    bool GetFirstMessage(CMessageSummary& out) override;
    bool GetNextMessage(CMessageSummary& out) override;
    int GetMessageCount() override { return GetChosenCount(); }
    bool GetMessageAt(int ordinal, CMessageSummary& out) override;

private:
    int NextSelectedAfter(int index) const;
    void Changed() {
        if (onChange_) onChange_();
    }

    std::vector<CSearchResultRow> rows_;
    std::vector<CSearchResultColumn> columns_;
    std::vector<std::string> customTitles_;
    int mode_ = 0;
    bool useSelection_ = true;
    bool checkBoxes_ = false;
    int nextSelected_ = 0;
    int currentChecked_ = 0;
    int messageOrdinal_ = -1;
    int currentRow_ = 0;
    ISearchContactSource* source_ = nullptr;
    std::function<void()> onChange_;
};

// The folder kind a message row's type text names (0 for none).
int FolderKindOfName(const std::string& name);

}  // namespace missivant
