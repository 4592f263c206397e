/*
 * Keeps the rows of a folder list as small fixed-size records in shown order and holds or makes
 * their texts apart from them. Rows carrying texts point to a slot of texts_; for lean rows the
 * text source makes the texts on demand and TextCache keeps the recent ones. Store and Release
 * bring a row in and let it go, keeping the text slots, the selected count and the cache in step,
 * while AppendLean writes lean rows directly. Changes of order mark the position index stale, and
 * the next FindByPosition rebuilds it. Sort picks its key through the table's sort map and then
 * rewrites the row order.
 */
#include "kit/FolderListModel.h"

#include <algorithm>
#include <charconv>

#include "storage/TextUtils.h"

namespace missivant {

namespace {

ListTable MakeTable(std::vector<ListColumn> columns, std::vector<ListSortMap> sorts, bool image = true) {
    ListTable t;
    t.columns = std::move(columns);
    t.sorts = std::move(sorts);
    t.imageInColumn0 = image;
    return t;
}

// The message tables open with the image column and the flag column.
ListTable MessageTable(const std::vector<ListColumn>& rest, ListSortMap sort) {
    // These two columns take numbers 0 and 1, which is why the column constants of the message
    // tables start at 2.
    std::vector<ListColumn> columns{{" ", 24}, {" ", 21}};
    columns.insert(columns.end(), rest.begin(), rest.end());
    return MakeTable(std::move(columns), {sort});
}

// Outbox and Drafts list the same records with the same columns; they differ only
// in whether the server's id is shown and in the caption of the hidden date key.
ListTable OutboxRecordsTable(int serverIdWidth, const char* dateSortCaption) {
    // A width of 0 makes a column hidden: Drafts passes 0 for the server id, so the column keeps
    // its number but VisibleColumns leaves it out.
    const std::vector<ListColumn> columns = {{"To", 100},         {"Message", 200},
                                             {"Created", 170},    {"Status", 120},
                                             {"Message ID", 120}, {"Server Message ID", serverIdWidth},
                                             {dateSortCaption, 0}};
    return MessageTable(columns, {outboxcol::kCreated, outboxcol::kDateSort, SortCompare::Numeric});
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only and compares the other bytes as unsigned values, so a byte above 127
// sorts after every ASCII one. When one text is the start of the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads the leading whole number of a text after skipping spaces: "  42 x" gives 42. Text without
// a number, or a number too big for 64 bits, gives 0, because from_chars then leaves the value
// untouched.
std::int64_t WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

// The text of `column` in `cells` (every column's text ended by '\0'); empty when
// the column is not there.
std::string_view CellIn(const std::string& cells, int column) {
    // Walks over one separator per column before the wanted one. With "a\0b\0" and column 1, start
    // moves to 2, the next separator is at 3, and the result is "b". The view points into `cells`
    // and lives no longer than that string.
    std::size_t start = 0;
    for (int i = 0; i < column; ++i) {
        const std::size_t end = cells.find('\0', start);
        if (end == std::string::npos) return {};
        start = end + 1;
    }
    if (start >= cells.size()) return {};
    const std::size_t end = cells.find('\0', start);
    return std::string_view(cells).substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// The first entry for the clicked column wins. A column without an entry sorts by its own text,
// which covers each column of the tables that have no sorts.
ListSortMap ListTable::SortFor(int clicked) const {
    for (const auto& s : sorts)
        if (s.clicked == clicked) return s;
    return {clicked, clicked, SortCompare::Text};
}

std::vector<int> ListTable::VisibleColumns() const {
    std::vector<int> v;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) v.push_back(static_cast<int>(i));
    return v;
}

// The table is built on the first call and lives until the program ends. CFolderListModel keeps
// only a pointer to its table, so a table handed to it must outlive the model.
const ListTable& InboxListTable() {
    static const std::vector<ListColumn> columns = {{"From", 100},     {"Display Name", 150},
                                                    {"Message", 400},  {"Received", 170},
                                                    {"Message ID", 0}, {"SortN", 0}};
    static const ListTable t =
        MessageTable(columns, {inboxcol::kReceived, inboxcol::kSortN, SortCompare::Text});
    return t;
}

const ListTable& OutboxListTable() {
    static const ListTable t = OutboxRecordsTable(120, "DateSortID");
    return t;
}

const ListTable& DraftsListTable() {
    static const ListTable t = OutboxRecordsTable(0, "DateSort");
    return t;
}

const ListTable& SentListTable() {
    static const std::vector<ListColumn> columns = {
        {"To", 100},
        {"Message", 200},
        {"Sent", 140},
        {"Server Msg ID", 0},
        {"Internal Msg ID", 0},
        {"Message Status (double click the message to see detail)", 400}};
    // The first sort also fixes KeyColumn, so here a row's integer key stands for the hidden
    // server id column, and a click on the sent time orders by that.
    static const ListTable t =
        MessageTable(columns, {sentcol::kSent, sentcol::kServerId, SortCompare::Numeric});
    return t;
}

const ListTable& DeletedListTable() {
    static const std::vector<ListColumn> columns = {
        {"From", 100},   {"To", 100},         {"Message", 280}, {"Date / Time", 170},
        {"Source", 120}, {"Message ID", 120}, {"SortBy", 0}};
    static const ListTable t =
        MessageTable(columns, {deletedcol::kDateTime, deletedcol::kSortBy, SortCompare::Numeric});
    return t;
}

const ListTable& TemplatesListTable() {
    // With no sorts KeyColumn is -1, so integer keys are not used and a click compares the clicked
    // column's own texts.
    static const ListTable t =
        MakeTable({{"Template Name", 180}, {"Description", 400}, {"TemplateID", 0}}, {}, false);
    return t;
}

const ListTable& RichMessagesListTable() {
    static const ListTable t = MakeTable({{"Lumi-card Name", 600}, {"ID", 0}}, {}, false);
    return t;
}

void FolderListRow::SetTexts(const std::vector<std::string>& texts, std::size_t columnCount) {
    cells.clear();
    // Counts one separator per column plus the lengths of the texts used, so the string is
    // allocated once. Texts beyond columnCount are ignored.
    std::size_t size = columnCount;
    for (std::size_t i = 0; i < columnCount && i < texts.size(); ++i) size += texts[i].size();
    cells.reserve(size);
    for (std::size_t i = 0; i < columnCount; ++i) {
        if (i < texts.size()) {
            const std::string& t = texts[i];
            // A text never carries the separator.
            for (char c : t) cells.push_back(c == '\0' ? ' ' : c);
        }
        // Written for a missing text too, so that there are always columnCount separators and the
        // later columns keep their numbers.
        cells.push_back('\0');
    }
}

void FolderListRow::AppendCell(std::string_view text) {
    // Only the part added here is searched for '\0'; the separators before it must stay.
    const std::size_t at = cells.size();
    cells.append(text);
    for (std::size_t i = at; i < cells.size(); ++i)
        if (cells[i] == '\0') cells[i] = ' ';
    cells.push_back('\0');
}

std::string_view FolderListRow::Cell(int column) const {
    return CellIn(cells, column);
}

void FolderListRow::SetCell(int column, std::string_view text, std::size_t columnCount) {
    // Copies all the columns before `cells` is rebuilt, so `text` may itself be a view into this
    // row. A column out of range changes no text.
    std::vector<std::string> texts(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i) texts[i] = std::string(Cell(static_cast<int>(i)));
    if (column >= 0 && static_cast<std::size_t>(column) < columnCount)
        texts[static_cast<std::size_t>(column)] = std::string(text);
    SetTexts(texts, columnCount);
}

std::string StatusBarCountText(int rowCount, int selectedCount) {
    // A single selected row still gives the total: 5 rows with 1 selected read "5 Items", with 2
    // selected "2 items selected".
    if (selectedCount >= 2)
        return FormatNumberGrouped(static_cast<std::uint32_t>(selectedCount)) + " items selected";
    return std::to_string(rowCount) + (rowCount == 1 ? " Item" : " Items");
}

// Position -> index of the first row carrying it: open addressing over a power of
// two slots, at most half full (8 bytes a slot).
struct CFolderListModel::PositionIndex {
    // Marks a free slot through its index, not its position, so that every position value, 0 and
    // negative ones included, can be stored.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        std::int32_t position;
        std::uint32_t index;
    };
    std::vector<Slot> slots;
    std::size_t used = 0;

    // The cast to 32 bits comes first so that a negative position is not sign-extended. The
    // multiplication spreads neighbouring positions, and the shift takes the upper half of the
    // product, whose low bits the callers mask.
    static std::size_t Hash(std::int32_t position) {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void Reset(std::size_t rows) {
        // Sizes stay powers of two because the probing uses size - 1 as a bit mask. For 100 rows
        // the size goes 16, 32, 64, 128, 256.
        std::size_t size = 16;
        while (size < rows * 2) size *= 2;
        slots.assign(size, Slot{0, kEmpty});
        used = 0;
    }
    // Adds (position, index) unless the position is there already.
    void AddFirst(std::int32_t position, std::uint32_t index) {
        // Grows before the table would become more than half full: with 16 slots the ninth
        // position leads to 32. Reset empties the table, so the old slots are put back one by one;
        // the new size leaves room for them, so this inner AddFirst does not grow again.
        if ((used + 1) * 2 > slots.size()) {
            std::vector<Slot> old;
            old.swap(slots);
            Reset(used + 1);
            for (const Slot& s : old)
                if (s.index != kEmpty) AddFirst(s.position, s.index);
        }
        const std::size_t mask = slots.size() - 1;
        // Linear probing that wraps at the end. It stops because at least half of the slots are
        // free.
        for (std::size_t i = Hash(position) & mask;; i = (i + 1) & mask) {
            if (slots[i].index == kEmpty) {
                slots[i] = {position, index};
                ++used;
                return;
            }
            // The first index given for a position stays, so callers must add rows from top to
            // bottom for the topmost one to be found.
            if (slots[i].position == position) return;
        }
    }
    std::uint32_t Find(std::int32_t position) const {
        if (slots.empty()) return kEmpty;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = Hash(position) & mask;; i = (i + 1) & mask) {
            if (slots[i].index == kEmpty) return kEmpty;
            if (slots[i].position == position) return slots[i].index;
        }
    }
};

// The texts of the lean rows asked for last, so that painting a screen of rows
// reads each record once. A text handed out stays valid until its entry is the
// least recently used one of all and another row is asked for.
struct CFolderListModel::TextCache {
    static constexpr std::size_t kEntries = 64;
    struct Entry {
        std::uint64_t id = 0;
        std::uint64_t stamp = 0;  // 0: free
        std::string cells;
    };
    std::vector<Entry> entries = std::vector<Entry>(kEntries);
    std::uint64_t clock = 0;
    std::size_t live = 0;  // entries in use: a model being filled has none, so Drop costs nothing

    // The source goes above the 32 bits of the position, so that equal positions in different
    // sources have separate entries. Position 5 of source 1 becomes 0x100000005.
    static std::uint64_t IdOf(std::int32_t position, std::uint8_t source) {
        return (static_cast<std::uint64_t>(source) << 32) | static_cast<std::uint32_t>(position);
    }
    Entry* Find(std::uint64_t id) {
        for (Entry& e : entries)
            if (e.stamp != 0 && e.id == id) {
                // A hit renews the stamp, which makes this entry the most recently used one. The
                // clock is raised before use, so a live stamp is never 0.
                e.stamp = ++clock;
                return &e;
            }
        return nullptr;
    }
    // Gives out the entry with the lowest stamp: a free one (0) if there is one, else the least
    // recently used. It does not look for the id itself, so call it only after Find has missed, or
    // the id would be held twice.
    Entry& Take(std::uint64_t id) {
        Entry* oldest = &entries.front();
        for (Entry& e : entries)
            if (e.stamp < oldest->stamp) oldest = &e;
        if (oldest->stamp == 0) ++live;
        oldest->id = id;
        oldest->stamp = ++clock;
        oldest->cells.clear();
        return *oldest;
    }
    void Drop(std::uint64_t id) {
        if (live == 0) return;
        for (Entry& e : entries)
            if (e.stamp != 0 && e.id == id) {
                e.stamp = 0;
                --live;
            }
    }
    void Clear() {
        for (Entry& e : entries) e.stamp = 0;
        live = 0;
    }
};

CFolderListModel::CFolderListModel(const ListTable& table)
    : table_(&table), cache_(std::make_unique<TextCache>()), index_(std::make_unique<PositionIndex>()) {}

CFolderListModel::~CFolderListModel() = default;

void CFolderListModel::SetTextSource(std::unique_ptr<IListRowTexts> source) {
    source_ = std::move(source);
    // The cached texts came from the former source and must not be shown for the new one.
    cache_->Clear();
}

void CFolderListModel::Clear() {
    rows_.clear();
    // texts_ and freeTexts_ are emptied together, since a slot number left in freeTexts_ would
    // point past the end of texts_. The sort column, its direction and the text source stay.
    texts_.clear();
    freeTexts_.clear();
    cache_->Clear();
    selectedCount_ = 0;
    IndexDirty();
}

// Packs a row for rows_ and takes over its texts. The selected count goes up here already, so the
// result must be placed in the list exactly once. A row with empty `cells` becomes a lean one.
CFolderListModel::Row CFolderListModel::Store(FolderListRow&& row) {
    Row r{};
    r.key = row.key;
    r.position = row.position;
    r.messageId = row.messageId;
    r.image = row.image;
    r.source = row.source;
    // The packed field has four bits, so only variants 0 to 15 survive.
    r.variant = row.variant & 0x0F;
    r.flags = static_cast<std::uint8_t>((row.selected ? kSelected : 0) | (row.hasKey ? kHasKey : 0));
    r.texts = kNoTexts;
    if (!row.cells.empty()) {
        // Reuses a slot given back by Release before texts_ grows, so that removing and adding
        // rows does not lengthen it without end.
        if (!freeTexts_.empty()) {
            r.texts = freeTexts_.back();
            freeTexts_.pop_back();
            texts_[r.texts] = std::move(row.cells);
        } else {
            r.texts = static_cast<std::uint32_t>(texts_.size());
            texts_.push_back(std::move(row.cells));
        }
    }
    if (row.selected) ++selectedCount_;
    // A row with the same position and source may have left its texts in the cache; dropping them
    // makes the source read the record afresh.
    Forget(r);
    return r;
}

// Undoes Store and must run before the row is erased or overwritten, otherwise its text slot is
// lost and the selected count stays too high. The slot itself remains in texts_, because the other
// rows refer to theirs by number.
void CFolderListModel::Release(Row& row) {
    if (row.flags & kSelected) --selectedCount_;
    if (row.texts != kNoTexts) {
        texts_[row.texts] = std::string();
        freeTexts_.push_back(row.texts);
        row.texts = kNoTexts;
    }
    Forget(row);
}

void CFolderListModel::Forget(const Row& row) const {
    cache_->Drop(TextCache::IdOf(row.position, row.source));
}

FolderListRow CFolderListModel::Lean(const Row& row) const {
    FolderListRow r;
    r.position = row.position;
    r.messageId = row.messageId;
    r.image = row.image;
    r.selected = (row.flags & kSelected) != 0;
    r.hasKey = (row.flags & kHasKey) != 0;
    r.key = row.key;
    r.source = row.source;
    r.variant = row.variant;
    return r;
}

// Needs a valid index. A lean row comes back with empty `cells`; the source is not asked.
FolderListRow CFolderListModel::GetRow(int index) const {
    const Row& row = At(index);
    FolderListRow r = Lean(row);
    if (row.texts != kNoTexts) r.cells = texts_[row.texts];
    return r;
}

// Own texts come first, then the cache, then the source. The reference for a lean row points into
// the cache entry, which a later miss may reuse for another row.
const std::string& CFolderListModel::CellsOf(const Row& row) const {
    if (row.texts != kNoTexts) return texts_[row.texts];
    static const std::string kNone;
    if (!source_) return kNone;
    const std::uint64_t id = TextCache::IdOf(row.position, row.source);
    if (const TextCache::Entry* hit = cache_->Find(id)) return hit->cells;
    TextCache::Entry& entry = cache_->Take(id);
    // A failed read may have appended part of the texts, so they are cleared. The empty entry
    // stays cached, and the record is not read again until the entry is dropped or reused.
    if (!source_->MakeCells(Lean(row), entry.cells)) entry.cells.clear();
    return entry.cells;
}

std::string_view CFolderListModel::GetCell(int index, int column) const {
    return CellIn(CellsOf(At(index)), column);
}

// Turns a lean row into one with its own texts, if it is not one yet, and drops the cached copy
// that would no longer be used. The integer sort key is left as it is.
void CFolderListModel::SetCells(int index, std::string cells) {
    Row& row = Mutable(index);
    Forget(row);
    if (row.texts == kNoTexts) {
        if (!freeTexts_.empty()) {
            row.texts = freeTexts_.back();
            freeTexts_.pop_back();
        } else {
            row.texts = static_cast<std::uint32_t>(texts_.size());
            texts_.emplace_back();
        }
    }
    texts_[row.texts] = std::move(cells);
}

void CFolderListModel::SetCell(int index, int column, std::string_view text) {
    const Row& row = At(index);
    FolderListRow r;
    r.cells = CellsOf(row);
    // Reached when there is no source or the record cannot be read: the row then starts from empty
    // columns.
    if (r.cells.empty()) r.SetTexts({}, GetColumnCount());
    r.SetCell(column, text, GetColumnCount());
    // The integer key no longer matches the changed text, so Sort must read the text of this row
    // instead.
    if (column == table_->KeyColumn()) Mutable(index).flags &= static_cast<std::uint8_t>(~kHasKey);
    SetCells(index, std::move(r.cells));
}

void CFolderListModel::InsertTop(FolderListRow row) {
    rows_.push_front(Store(std::move(row)));
    IndexDirty();
}

void CFolderListModel::Append(FolderListRow row) {
    rows_.push_back(Store(std::move(row)));
    // A row at the bottom moves no other row, so a valid index can be extended instead of rebuilt.
    // InsertTop shifts every index and therefore marks it stale.
    if (indexValid_) index_->AddFirst(rows_.back().position, static_cast<std::uint32_t>(rows_.size() - 1));
}

void CFolderListModel::AppendLean(std::int32_t position, int image) {
    AppendLean(&position, 1, image);
}

void CFolderListModel::AppendLean(const std::int32_t* positions, std::size_t count, int image) {
    const std::size_t first = rows_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Built in place: a Row assembled on the stack and copied stalls on its own stores.
        Row& r = rows_.emplace_back();
        r.position = positions[i];
        r.texts = kNoTexts;
        r.image = static_cast<std::int16_t>(image);
    }
    // While a list is being filled the cache is usually empty, and this test saves a call per row.
    if (cache_->live != 0)
        for (std::size_t i = 0; i < count; ++i) Forget(rows_[first + i]);
    if (indexValid_)
        for (std::size_t i = 0; i < count; ++i)
            index_->AddFirst(positions[i], static_cast<std::uint32_t>(first + i));
}

void CFolderListModel::InsertAt(int index, FolderListRow row) {
    // Any index outside the list, negative or equal to the count, puts the row at the bottom.
    if (index < 0 || index >= GetCount()) {
        Append(std::move(row));
        return;
    }
    rows_.insert(rows_.begin() + index, Store(std::move(row)));
    IndexDirty();
}

void CFolderListModel::ReplaceRow(int index, FolderListRow row) {
    if (index < 0 || index >= GetCount()) return;
    Row& old = Mutable(index);
    const bool selected = (old.flags & kSelected) != 0;
    const std::int32_t oldPosition = old.position;
    // The old row is released before the new one is stored, so its text slot can be reused at
    // once. Its selection was read beforehand and replaces whatever `row` asks for, so the
    // selected count comes out unchanged.
    Release(old);
    row.selected = selected;
    old = Store(std::move(row));
    // With the same position at the same index the position index still holds.
    if (old.position != oldPosition) IndexDirty();
}

void CFolderListModel::BuildIndex() const {
    // Rows are added top to bottom, so of several rows with one position the topmost is found.
    index_->Reset(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        index_->AddFirst(rows_[i].position, static_cast<std::uint32_t>(i));
    indexValid_ = true;
}

int CFolderListModel::FindByPosition(std::int32_t position) const {
    if (!indexValid_) BuildIndex();
    const std::uint32_t found = index_->Find(position);
    return found == PositionIndex::kEmpty ? -1 : static_cast<int>(found);
}

void CFolderListModel::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    Release(Mutable(index));
    rows_.erase(rows_.begin() + index);
    IndexDirty();
}

void CFolderListModel::RemoveRows(std::vector<int> indexes) {
    // Sorted and without repeats, the indexes can be matched in a single walk beside the rows. Of
    // 5 rows with {3, 1, 3}, rows 1 and 3 go, row 2 moves to 1, row 4 to 2, and 3 rows remain.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    auto next = indexes.begin();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        while (next != indexes.end() && *next < static_cast<int>(i)) ++next;
        if (next != indexes.end() && *next == static_cast<int>(i)) {
            Release(rows_[i]);
            continue;
        }
        // Copying a row hands its text slot number on, so the leftovers that resize cuts off must
        // not be released again.
        if (kept != i) rows_[kept] = rows_[i];
        ++kept;
    }
    rows_.resize(kept);
    IndexDirty();
}

int CFolderListModel::RemoveByPositions(const std::vector<std::int32_t>& positions) {
    // All indexes are looked up before any row goes, since a removal would shift them and make the
    // index stale for each lookup. A position given twice yields the same index, which RemoveRows
    // handles once.
    std::vector<int> indexes;
    indexes.reserve(positions.size());
    for (const std::int32_t position : positions) {
        const int index = FindByPosition(position);
        if (index >= 0) indexes.push_back(index);
    }
    const int before = GetCount();
    RemoveRows(std::move(indexes));
    return before - GetCount();
}

bool CFolderListModel::RemoveByPosition(std::int32_t position) {
    const int index = FindByPosition(position);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
}

void CFolderListModel::Sort(int clickedColumn, bool ascending) {
    sortColumn_ = clickedColumn;
    ascending_ = ascending;
    const ListSortMap map = table_->SortFor(clickedColumn);
    // Keys beside their row numbers, sorted in one pass; the row number breaks ties,
    // so equal keys keep their order.
    std::vector<std::uint32_t> order(rows_.size());
    // Integer keys can replace a text comparison only if every row has one; a single row without a
    // key sends a Text sort to the texts. A Numeric sort can mix them, reading the number from the
    // text where the key is missing.
    const bool byKey =
        map.key == table_->KeyColumn() &&
        std::all_of(rows_.begin(), rows_.end(), [](const Row& r) { return (r.flags & kHasKey) != 0; });
    if (byKey || map.compare == SortCompare::Numeric) {
        std::vector<std::pair<std::int64_t, std::uint32_t>> keys(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            const std::int64_t k = (map.key == table_->KeyColumn() && (r.flags & kHasKey))
                                       ? r.key
                                       : WholeNumber(GetCell(static_cast<int>(i), map.key));
            keys[i] = {k, static_cast<std::uint32_t>(i)};
        }
        std::sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
            if (a.first != b.first) return ascending ? a.first < b.first : b.first < a.first;
            // Ties go by the old row number in both directions, because std::sort alone does not
            // keep equal keys in order.
            return a.second < b.second;
        });
        for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
    } else {
        // Each key's first 16 bytes, folded, as two big-endian words: most
        // comparisons are two integer compares (the date keys fit whole).
        struct TextKey {
            std::uint64_t hi, lo;
            std::string full;
            std::uint32_t second;
        };
        std::vector<TextKey> keys(rows_.size());
        // The lean rows' texts in one pass over their file, when the source can.
        std::vector<std::pair<std::int32_t, std::uint32_t>> lean;
        std::vector<std::uint32_t> leanAt;
        if (source_) {
            for (std::size_t i = 0; i < rows_.size(); ++i)
                if (rows_[i].texts == kNoTexts) {
                    lean.emplace_back(rows_[i].position, rows_[i].messageId);
                    leanAt.push_back(static_cast<std::uint32_t>(i));
                }
        }
        std::vector<std::string> leanTexts;
        // Maps each row to its text from MakeColumn. If the source declines, or returns a
        // different number of texts than asked for, all entries stay kNoTexts and each text comes
        // from GetCell.
        std::vector<std::uint32_t> leanTextOf(rows_.size(), kNoTexts);
        if (!lean.empty() && source_->MakeColumn(lean, map.key, leanTexts) && leanTexts.size() == lean.size())
            for (std::size_t j = 0; j < leanAt.size(); ++j) leanTextOf[leanAt[j]] = static_cast<std::uint32_t>(j);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const std::string_view k = leanTextOf[i] != kNoTexts ? std::string_view(leanTexts[leanTextOf[i]])
                                                                 : GetCell(static_cast<int>(i), map.key);
            // The first byte goes to the top of the word, so integer order equals byte order: "Ab"
            // gives 0x6162000000000000. Shorter texts are filled up with zeros.
            std::uint64_t words[2] = {0, 0};
            for (std::size_t b = 0; b < 16 && b < k.size(); ++b)
                words[b / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(FoldAscii(k[b])))
                                << (8 * (7 - b % 8));
            // The words are computed before this point because `k` may view the text that is moved
            // away here. A text from GetCell is copied, since the cache may reuse its entry for a
            // later row.
            keys[i] = {words[0], words[1],
                       leanTextOf[i] != kNoTexts ? std::move(leanTexts[leanTextOf[i]]) : std::string(k),
                       static_cast<std::uint32_t>(i)};
        }
        std::sort(keys.begin(), keys.end(), [ascending](const TextKey& a, const TextKey& b) {
            int c = 0;
            if (a.hi != b.hi)
                c = a.hi < b.hi ? -1 : 1;
            else if (a.lo != b.lo)
                c = a.lo < b.lo ? -1 : 1;
            else if (a.full.size() > 16 || b.full.size() > 16)
                c = CompareNoCase(a.full, b.full);
            else if (a.full.size() != b.full.size())
                c = a.full.size() < b.full.size() ? -1 : 1;
            if (c != 0) return ascending ? c < 0 : c > 0;
            return a.second < b.second;
        });
        for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
    }
    // Whole rows are copied, so flags and text slots travel with them. The cache can stay, as it
    // is keyed by position and source, not by index.
    std::deque<Row> sorted;
    for (std::uint32_t i : order) sorted.push_back(rows_[i]);
    rows_.swap(sorted);
    IndexDirty();
}

void CFolderListModel::SetSelected(int index, bool selected) {
    if (index < 0 || index >= GetCount()) return;
    Row& row = Mutable(index);
    // Setting the state a row already has must not count it a second time.
    if (((row.flags & kSelected) != 0) == selected) return;
    row.flags = static_cast<std::uint8_t>(selected ? (row.flags | kSelected) : (row.flags & ~kSelected));
    selectedCount_ += selected ? 1 : -1;
}

void CFolderListModel::SelectAll() {
    for (auto& row : rows_) row.flags |= kSelected;
    selectedCount_ = GetCount();
}

void CFolderListModel::DeselectAll() {
    for (auto& row : rows_) row.flags &= static_cast<std::uint8_t>(~kSelected);
    selectedCount_ = 0;
}

std::vector<int> CFolderListModel::GetSelectedIndexes() const {
    std::vector<int> v;
    // Relies on selectedCount_ matching the flags, which Store, Release and the selection methods
    // maintain.
    v.reserve(static_cast<std::size_t>(selectedCount_));
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].flags & kSelected) v.push_back(static_cast<int>(i));
    return v;
}

std::vector<std::pair<std::int32_t, std::uint32_t>> CFolderListModel::SnapshotSelection() const {
    std::vector<std::pair<std::int32_t, std::uint32_t>> v;
    for (const auto& row : rows_)
        if (row.flags & kSelected) v.emplace_back(row.position, row.messageId);
    return v;
}

// Counts allocated capacity for the texts and the index, not just what is in use. A text adds its
// buffer and terminator only above a capacity of 15; smaller ones count as part of the string
// object. The text cache is not included.
std::size_t CFolderListModel::GetMemoryBytes() const {
    std::size_t bytes = rows_.size() * sizeof(Row) + texts_.capacity() * sizeof(std::string) +
                        freeTexts_.capacity() * sizeof(std::uint32_t) +
                        index_->slots.capacity() * sizeof(PositionIndex::Slot);
    for (const std::string& t : texts_) bytes += t.capacity() > 15 ? t.capacity() + 1 : 0;
    return bytes;
}

}  // namespace missivant
