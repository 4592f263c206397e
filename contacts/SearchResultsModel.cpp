/*
 * Keeps the rows of a search and gives the chosen ones back as contacts or messages. A search
 * writes through CSearchResultWriter into the ISearchResultSink that CSearchResultsModel
 * implements. Readers then walk the selected or checked rows with a First call followed by Next
 * calls; a contact is loaded again through the contact source, a message is rebuilt from the row's
 * cells. The contact and message walks share one position, so starting one restarts the other.
 */
#include "contacts/SearchResultsModel.h"

#include <algorithm>

#include "contacts/ContactsManager.h"
#include "contacts/LinkedSources.h"
#include "contacts/SearchFilter.h"
#include "contacts/SearchMatching.h"
#include "storage/TextUtils.h"

namespace missivant {

// Rows are deleted before the mode changes, so that rows of the old mode do not end up under the
// new columns. When the mode is unchanged the columns are left alone.
CSearchResultWriter::CSearchResultWriter(ISearchResultSink& sink, int mode, bool keepResults) : sink_(sink) {
    if (keepResults && sink.GetResultMode() == mode) return;
    sink.DeleteAllRows();
    if (sink.GetResultMode() != mode) sink.SetResultMode(mode);
}

void CSearchResultWriter::Add(CSearchResultRow row) {
    // Counting before inserting makes the first match go to index 1. In an empty list that is
    // clamped to 0 and the next match, at 2, to 1, so order holds. With kept rows A, B, C, matches
    // x and y give A, x, y, B, C.
    ++added_;
    sink_.InsertRow(added_, std::move(row));
}

bool CStoreSearchContactSource::LoadContact(const std::string& source, std::uint32_t contactId,
                                            CContactEntry& out) {
    if (source == "Internal") return contacts_.GetContacts().Lookup(contactId, out);
    if (source == resultcol::kFolderSourceKey) {
        // The key is the same for every linked folder and does not say which one, so the loaded
        // folders are tried in order and the first that has the id wins.
        for (int f = 0; f < sources_.GetFolderCount(); ++f)
            if (sources_.IsFolderLoaded(f) && sources_.FindInFolder(f, contactId, out)) return true;
        return false;
    }
    const int index = sources_.FindIndexByName(source);
    if (index < 0) return false;
    bool found = false;
    if (!sources_.IsSplit(index)) {
        found = sources_.FindInSource(index, contactId, out);
    } else {
        // A split source is searched by subgroup, skipping those not loaded; the loop condition
        // stops it at the first hit, so a later subgroup cannot overwrite the result.
        for (int g = 0; !found && g < sources_.GetSubGroupCount(index); ++g)
            found = sources_.IsSubGroupLoaded(index, g) && sources_.FindInSubGroup(index, g, contactId, out);
    }
    if (found) out.SetSourceIndex(index);
    return found;
}

int FolderKindOfName(const std::string& name) {
    // Counts through the kinds from kFolderDraft to kFolderSentbox, so a kind whose number falls
    // outside that range is not recognised.
    for (int kind = kFolderDraft; kind <= kFolderSentbox; ++kind)
        if (name == GetFolderKindName(kind)) return kind;
    return 0;
}

void CSearchResultsModel::DeleteAllRows() {
    rows_.clear();
    // 0 means that no selected row is pending, so a walk over the selection ends instead of
    // pointing into the emptied list.
    nextSelected_ = 0;
    messageOrdinal_ = -1;
    Changed();
}

// Touches the columns but not the rows, which the caller must clear first when the mode changes.
// The custom titles are read here, so SetCustomTitles takes effect on the headers only if called
// earlier.
void CSearchResultsModel::SetResultMode(int mode) {
    mode_ = mode;
    columns_.clear();
    if (mode == search::kModeContacts) {
        columns_ = {{" ", 45, false, false},
                    {"Source", 100, false, false},
                    {"Name", 100, false, false},
                    {"Surname", 100, false, false},
                    {"Display Name", 100, false, false},
                    {"Mobile Number", 80, true, false}};
        for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i)
            columns_.push_back({i < static_cast<int>(customTitles_.size()) ? customTitles_[i] : std::string(),
                                100, false, false});
    } else if (mode == search::kModeMessages) {
        // The order must agree with the resultcol constants, by which ReadMessageAt finds the
        // cells. The three fixed columns at the end hold its deleted flag, record position and
        // dirty flag.
        columns_ = {{" ", 45, false, false},
                    {"Type", 80, false, false},
                    {"To / From", 160, false, false},
                    {"Group", 160, false, false},
                    {"Sent/Received", 130, false, false},
                    {"Message", 250, false, false},
                    {"Status", 100, false, false},
                    {"Deleted", 0, false, true},
                    {"Filepos", 0, false, true},
                    {"Dirty", 0, false, true}};
    }
    Changed();
}

void CSearchResultsModel::InsertRow(int index, CSearchResultRow row) {
    // The negative case is removed before the cast, which would otherwise turn it into a huge
    // index. In a list of four rows, -3 becomes 0 and 7 becomes 4.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    Changed();
}

std::string CSearchResultsModel::GetCell(int index, int column) const {
    if (index < 0 || index >= GetRowCount() || column < 0) return {};
    const auto& cells = rows_[static_cast<std::size_t>(index)].cells;
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

namespace {

// A row's cell as the list shows it in `mode`.
std::string ShownCell(const CSearchResultRow& row, int column, int mode) {
    if (column < 0 || column >= static_cast<int>(row.cells.size())) return {};
    const std::string& text = row.cells[static_cast<std::size_t>(column)];
    // The mode test is needed because column 1 is the source in contact rows but the type in
    // message rows. The stored key stays unchanged, as LoadContact depends on it.
    if (mode == search::kModeContacts && column == resultcol::kSource && text == resultcol::kFolderSourceKey)
        return resultcol::kFolderSourceText;
    return text;
}

}  // namespace

std::string CSearchResultsModel::GetShownCell(int index, int column) const {
    if (index < 0 || index >= GetRowCount()) return {};
    return ShownCell(rows_[static_cast<std::size_t>(index)], column, mode_);
}

void CSearchResultsModel::SetCell(int index, int column, std::string text) {
    if (index < 0 || index >= GetRowCount() || column < 0) return;
    auto& cells = rows_[static_cast<std::size_t>(index)].cells;
    // A row may hold fewer cells than there are columns; writing past its end fills the gap with
    // empty cells.
    if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = std::move(text);
    Changed();
}

bool CSearchResultsModel::DeleteRow(int index) {
    if (index < 0 || index >= GetRowCount()) return false;
    rows_.erase(rows_.begin() + index);
    Changed();
    return true;
}

// Ignores an index out of range and does not call the change handler, unlike SelectAll and
// DeselectAll.
void CSearchResultsModel::SetSelected(int index, bool selected) {
    if (index >= 0 && index < GetRowCount()) rows_[static_cast<std::size_t>(index)].selected = selected;
}

void CSearchResultsModel::SelectAll() {
    for (auto& row : rows_) row.selected = true;
    Changed();
}

void CSearchResultsModel::DeselectAll() {
    for (auto& row : rows_) row.selected = false;
    Changed();
}

int CSearchResultsModel::GetSelectedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.selected; }));
}

void CSearchResultsModel::SetChecked(int index, bool checked) {
    if (index >= 0 && index < GetRowCount()) rows_[static_cast<std::size_t>(index)].checked = checked;
}

void CSearchResultsModel::CheckAll(bool checked) {
    for (auto& row : rows_) row.checked = checked;
    Changed();
}

int CSearchResultsModel::GetCheckedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.checked; }));
}

void CSearchResultsModel::SortByColumn(int column, bool ascending) {
    std::stable_sort(rows_.begin(), rows_.end(), [this, column, ascending](const auto& a, const auto& b) {
        const auto cell = [this, column](const CSearchResultRow& r) {
            return LowerCaseUtf8(ShownCell(r, column, mode_));
        };
        // Descending order swaps the operands rather than negating the result, which keeps a
        // strict ordering and leaves equal rows in their former order both ways. Cells compare as
        // text, so "10" sorts before "9".
        return ascending ? cell(a) < cell(b) : cell(b) < cell(a);
    });
    Changed();
}

int CSearchResultsModel::NextSelectedAfter(int index) const {
    for (int i = std::max(index + 1, 0); i < GetRowCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

// Sets the position just before the first chosen row and lets GetNextRowIndex deliver it, so both
// calls share the same stepping code.
int CSearchResultsModel::GetFirstRowIndex() {
    if (IsCheckBoxMode()) {
        currentChecked_ = -1;
    } else {
        const int first = NextSelectedAfter(-1);
        if (first < 0) {
            nextSelected_ = 0;
            return -1;
        }
        // Stored as index plus one, leaving 0 for none. With rows 2 and 5 selected it becomes 3;
        // the following calls return 2 (storing 6), 5 (storing 0) and then -1.
        nextSelected_ = first + 1;
    }
    return GetNextRowIndex();
}

int CSearchResultsModel::GetNextRowIndex() {
    if (IsCheckBoxMode()) {
        while (++currentChecked_ < GetRowCount())
            if (rows_[static_cast<std::size_t>(currentChecked_)].checked) return currentChecked_;
        // Parks the position at the end, so repeated calls keep returning -1 without the counter
        // growing.
        currentChecked_ = GetRowCount();
        return -1;
    }
    const int answer = nextSelected_ - 1;
    if (answer < 0) return -1;
    // The next row is looked up before this one is handed out, so the caller may deselect the
    // returned row without losing the walk.
    nextSelected_ = NextSelectedAfter(answer) + 1;
    return answer;
}

bool CSearchResultsModel::LoadContactAt(int index, CContactEntry& out) {
    if (index < 0 || index >= GetRowCount()) return false;
    // Recorded before loading, so the current row moves even when the load fails. The -1 at the
    // end of a walk is turned away above and leaves it as it was.
    currentRow_ = index;
    if (!source_) return false;
    return source_->LoadContact(GetCell(index, resultcol::kSource),
                                rows_[static_cast<std::size_t>(index)].itemData, out);
}

bool CSearchResultsModel::ReadMessageAt(int index, CMessageSummary& out) {
    out.Reset();
    if (index < 0 || index >= GetRowCount()) return false;
    currentRow_ = index;
    out.folderKind = FolderKindOfName(GetCell(index, resultcol::kType));
    // Just the inbox puts the address in the sender; any other type, including an unknown name
    // with kind 0, puts it in the recipient.
    if (out.folderKind == kFolderInbox)
        out.from = GetCell(index, resultcol::kToFrom);
    else
        out.to = GetCell(index, resultcol::kToFrom);
    out.group = GetCell(index, resultcol::kGroup);
    out.dateTime = GetCell(index, resultcol::kDate);
    out.message = GetCell(index, resultcol::kMessage);
    out.status = GetCell(index, resultcol::kStatus);
    out.messageId = rows_[static_cast<std::size_t>(index)].itemData;
    // The summary's search flag carries the deleted flag, its open flag the dirty flag.
    out.searchFlag = static_cast<std::int32_t>(ParseLeadingNumber(GetCell(index, resultcol::kDeleted)));
    out.recordPosition = static_cast<std::int32_t>(ParseLeadingNumber(GetCell(index, resultcol::kFilePos)));
    out.openFlag = static_cast<std::int32_t>(ParseLeadingNumber(GetCell(index, resultcol::kDirty)));
    return true;
}

// False means either that no chosen row is left or that the row's contact could not be loaded.
bool CSearchResultsModel::GetFirstContact(CContactEntry& out) {
    return LoadContactAt(GetFirstRowIndex(), out);
}

bool CSearchResultsModel::GetNextContact(CContactEntry& out) {
    return LoadContactAt(GetNextRowIndex(), out);
}

// Loads the current row's contact again and compares ids, so a row goes only if it still stands
// for the given contact. It leaves the list; the contact store is not changed.
bool CSearchResultsModel::RemoveContact(const CContactEntry& contact) {
    CContactEntry loaded;
    if (!LoadContactAt(currentRow_, loaded) || loaded.GetContactID() != contact.GetContactID()) return false;
    return DeleteRow(currentRow_);
}

bool CSearchResultsModel::GetFirstMessage(CMessageSummary& out) {
    const bool ok = ReadMessageAt(GetFirstRowIndex(), out);
    messageOrdinal_ = ok ? 0 : -1;
    return ok;
}

bool CSearchResultsModel::GetNextMessage(CMessageSummary& out) {
    const bool ok = ReadMessageAt(GetNextRowIndex(), out);
    messageOrdinal_ = ok ? messageOrdinal_ + 1 : -1;
    return ok;
}

// Counts chosen rows, not list rows: with rows 2 and 5 selected, ordinal 1 is row 5. It restarts
// the shared walk, so a walk in progress loses its place; after a hit, GetNextMessage goes on from
// there. On failure out is left untouched.
bool CSearchResultsModel::GetMessageAt(int ordinal, CMessageSummary& out) {
    if (ordinal < 0) return false;
    CMessageSummary summary;
    for (bool ok = GetFirstMessage(summary); ok; ok = GetNextMessage(summary)) {
        if (messageOrdinal_ == ordinal) {
            out = summary;
            return true;
        }
    }
    return false;
}

}  // namespace missivant
