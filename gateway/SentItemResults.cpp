/*
 * Shows how one sent message fared with each of its recipients. Load reads the message's recipient
 * file, sorts every status into a class, counts it in the totals and keeps a row if the filter
 * lets it through. Sorting, cell texts and printing then work on those rows, while the totals
 * still cover all recipients. Load and OnRowSelected also decide between them whether printing
 * covers all rows or just the selected one.
 */
#include "gateway/SentItemResults.h"

#include <algorithm>
#include <cstdio>

#include "gateway/ContactLookup.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/SentboxManager.h"
#include "gateway/ServiceReplies.h"
#include "gateway/StatusTexts.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

constexpr int kClassDelivered = 0;
constexpr int kClassFailed = 1;
constexpr int kClassDeliveredToNetwork = 5;

// Pending recipients and those without a report yet.
bool IsUnknownClass(int statusClass) {
    // Unknown is defined by exclusion, so any class value other than 0, 1 and 5 lands here.
    return statusClass != kClassFailed && statusClass != kClassDelivered &&
           statusClass != kClassDeliveredToNetwork;
}

// Orders texts without regard to the case of ASCII letters.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        // Compares as unsigned so that bytes above 127, as in UTF-8 text, sort after ASCII even
        // where char is signed.
        return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
    });
}

}  // namespace

int CSentItemResults::ImageForClass(int statusClass) {
    // Image numbers are not class numbers: failed (1) maps to image 0 and delivered (0) to image
    // 1. Delivered to network and unknown share image 2.
    if (statusClass == kClassFailed) return 0;
    if (statusClass == kClassDelivered) return 1;
    return 2;
}

bool CSentItemResults::FilterShows(int filter, int statusClass) {
    switch (filter) {
        case kFailed:
            return statusClass == kClassFailed;
        case kDelivered:
            return statusClass == kClassDelivered;
        case kDeliveredToNetwork:
            return statusClass == kClassDeliveredToNetwork;
        case kUnknown:
            return IsUnknownClass(statusClass);
        default:
            // A filter value outside the four named ones shows every recipient.
            return true;
    }
}

bool CSentItemResults::ReloadMessage(CSentboxManager& manager) {
    // The named lock lives until the return value has been computed, so the whole reload runs
    // under the file lock.
    auto lock = manager.LockFile();
    return manager.GetFile().ReloadRow(message_);
}

bool CSentItemResults::Load(const std::string& dataFolder, int filter, IContactLookup& contacts) {
    // Cleared before the file is opened, so a failed open leaves no rows or totals from an earlier
    // load.
    rows_.clear();
    totals_ = {};
    const bool showProgress = message_.recipientCount > kProgressThreshold;
    if (showProgress) Progress().Show(kLoadingText, message_.recipientCount);

    CRecipientFile file;
    // The name always comes from the message id, never from the base name stored in
    // the record, so a damaged record cannot lead the dialog out of the Messages folder.
    const bool opened =
        !dataFolder.empty() && file.OpenExisting(GetMessagesFolder(dataFolder),
                                                 MakeRecipientFileName(message_.SideFileBaseName()), true);
    if (opened) {
        CRecipientRecord record;
        int step = 0;
        for (bool more = file.ReadFirstRecipient(record); more; more = file.ReadNextRecipient(record)) {
            CContactEntry contact;
            const bool found = contacts.FindContact(static_cast<std::uint32_t>(record.key), contact);
            const int statusClass = ClassifyRecipientStatus(record.status);
            switch (statusClass) {
                case kClassDelivered:
                    ++totals_.delivered;
                    break;
                case kClassFailed:
                    ++totals_.failed;
                    break;
                case kClassDeliveredToNetwork:
                    ++totals_.deliveredToNetwork;
                    break;
                default:
                    ++totals_.unknown;
                    break;
            }
            // Counted before the filter: with 10 recipients of whom 3 failed, the failed filter
            // gives 3 rows but a total of 10.
            ++totals_.total;
            if (FilterShows(filter, statusClass)) {
                SentItemResultRow row;
                row.displayText = found ? ContactDisplayText(contact) : std::string();
                row.number = record.number;
                row.statusClass = statusClass;
                row.image = ImageForClass(statusClass);
                // Unknown recipients keep an empty status text, which is also what sorting and
                // printing then use.
                if (!IsUnknownClass(statusClass)) row.statusText = GetMessageStatusText(record.status);
                row.recipientKey = record.key;
                rows_.push_back(std::move(row));
            }
            // Advances for filtered-out recipients too, because the bar's range is the full
            // recipient count.
            if (showProgress) Progress().Update(++step);
        }
        file.Close();
    }
    if (showProgress) Progress().Close();

    // With a single row there is nothing to choose, so printing is fixed to all rows. In the other
    // case, an empty list included, printAll_ keeps its earlier value.
    if (rows_.size() == 1) {
        printAll_ = true;
        onlySelectedEnabled_ = false;
    } else {
        onlySelectedEnabled_ = true;
    }
    return opened;
}

std::string CSentItemResults::GetTotalsText() const {
    return FormatText("Total: %d  ( Del to Network: %d, Unknown: %d, Failed: %d, Successful: %d )",
                      totals_.total, totals_.deliveredToNetwork, totals_.unknown, totals_.failed,
                      totals_.delivered);
}

std::string CSentItemResults::GetEnvelopeStatusText() const {
    return GetSentStatusSummaryText(message_);
}

std::string CSentItemResults::GetEnvelopeCaption() const {
    return FormatText("Overall Envelope Status for Message ID:%d",
                      static_cast<int>(message_.serverMessageId));
}

const std::string& CSentItemResults::CellText(const SentItemResultRow& row, int column) {
    // The function returns a reference, so an unknown column needs a string that outlives the
    // call.
    static const std::string empty;
    switch (column) {
        case kNameColumn:
            return row.displayText;
        case kNumberColumn:
            return row.number;
        case kStatusColumn:
            return row.statusText;
        default:
            return empty;
    }
}

bool CSentItemResults::SortByHeaderClick(int column) {
    // The direction flips on each click, even on a different column: after an ascending sort by
    // name, a click on the number column sorts descending.
    const bool ascending = !lastSortAscending_;
    sortColumn_ = column;
    lastSortAscending_ = ascending;
    // The stable sort keeps the previous order among equal cells, so sorting by name and then by
    // status leaves names ordered within each status. Descending swaps the arguments instead of
    // negating the result, which would break the strict ordering the sort requires.
    std::stable_sort(rows_.begin(), rows_.end(), [column, ascending](const auto& a, const auto& b) {
        return ascending ? LessNoCase(CellText(a, column), CellText(b, column))
                         : LessNoCase(CellText(b, column), CellText(a, column));
    });
    return ascending;
}

void CSentItemResults::OnRowSelected() {
    // With one row or none, a selection must not undo the print-all choice made by Load.
    if (rows_.size() <= 1) return;
    onlySelectedEnabled_ = true;
    printAll_ = false;
}

std::vector<std::string> CSentItemResults::BuildPrintLines(int selectedRow) const {
    std::vector<std::string> lines;
    if (!printAll_) {
        // A selection outside the rows, such as -1, yields no lines. The single line also carries
        // the number, as in "Ann (123) : Failed", where the print-all form gives "Ann : Failed".
        if (selectedRow >= 0 && selectedRow < static_cast<int>(rows_.size())) {
            const auto& row = rows_[static_cast<std::size_t>(selectedRow)];
            lines.push_back(row.displayText + " (" + row.number + ") : " + row.statusText);
        }
        return lines;
    }
    for (const auto& row : rows_) lines.push_back(row.displayText + " : " + row.statusText);
    return lines;
}

void CSentItemResults::Print(IMessagePanePrinter& pane, int selectedRow, bool preview) const {
    if (!pane.IsAvailable()) return;
    // Stays set across all the pane calls below, ShowSentRow included, and is switched off again
    // after printing. A new early return in between would leave it on.
    pane.SetSkipRecipientResults(true);
    pane.ClearRecipientLines();
    for (const auto& line : BuildPrintLines(selectedRow)) pane.AddRecipientLine(line);
    if (preview) pane.SetShownMessageKind(IMessagePanePrinter::kSentMessageKind);
    // The pane is loaded with this message only when the text it shows differs.
    if (pane.GetShownMessageText() != message_.messageText) pane.ShowSentRow(message_);
    if (preview)
        pane.PrintPreview();
    else
        pane.Print();
    pane.SetSkipRecipientResults(false);
}

}  // namespace missivant
