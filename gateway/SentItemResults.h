// CSentItemResults: what the "Sent Message Recipient Report" window shows for one
// sent message, without the window: the recipient rows read from the message's
// recipient file (msg_<id>.rlst) with each recipient's contact and delivery
// status, the outcome filter, the totals, the status of the whole message, the
// sort order of the rows, the print-scope choice and the lines handed to the
// message pane for printing. CSentItemResultsDlg owns one and shows its rows in
// list order. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway/SentboxRow.h"

namespace missivant {

class CSentboxManager;
class IContactLookup;
class IMessagePanePrinter;

// One recipient as listed.
struct SentItemResultRow {
    std::string displayText;  // the contact's display text; empty when no contact has the key
    std::string number;       // the recipient's mobile number
    std::string statusText;   // empty for pending recipients and those without a report yet
    int statusClass = 4;      // ClassifyRecipientStatus of the stored status
    int image = 2;            // index in the status images
    std::int32_t recipientKey = 0;
    bool operator==(const SentItemResultRow&) const = default;
};

// Counts over every recipient record, whatever the filter shows.
struct SentItemTotals {
    int total = 0;
    int deliveredToNetwork = 0;
    int unknown = 0;
    int failed = 0;
    int delivered = 0;
    bool operator==(const SentItemTotals&) const = default;
};

class CSentItemResults {
public:
    // Filter entries, in the order of the drop-down list.
    enum Filter { kAllRecipients = 0, kFailed = 1, kDelivered = 2, kDeliveredToNetwork = 3, kUnknown = 4 };
    static constexpr std::array<const char*, 5> kFilterTexts = {
        "All recipients",
        "Recipients who did NOT receive this message (failed)",
        "Recipients who received this message (success)",
        "Recipients where the message was delivered to network",
        "Recipients where the status of the message is unknown",
    };
    // Columns of the list.
    enum Column { kNameColumn = 0, kNumberColumn = 1, kStatusColumn = 2 };
    // Above this many recipients, loading shows the progress display.
    static constexpr int kProgressThreshold = 100;
    static constexpr const char* kLoadingText = "Loading results...";

    // Status image of a status class: failed 0, delivered 1, any other 2.
    static int ImageForClass(int statusClass);
    // Whether the filter lists a recipient of the class; a filter outside 1..4 lists all.
    static bool FilterShows(int filter, int statusClass);

    CSentboxRow& Message() { return message_; }
    const CSentboxRow& Message() const { return message_; }
    // Re-reads the message from Sent Items at its record position, under the
    // manager's file lock; false when the record there no longer carries its id.
    bool ReloadMessage(CSentboxManager& manager);

    // Fills the rows for `filter` from the recipient file in the Messages folder of
    // `dataFolder` (always named from the message id), looking each recipient's
    // contact up in `contacts`; recounts the totals over every record and sets the
    // print scope for the new rows. With more than kProgressThreshold recipients,
    // the progress display shows one step per record. False when the recipient file
    // cannot be opened (no rows, totals 0).
    bool Load(const std::string& dataFolder, int filter, IContactLookup& contacts);

    const std::vector<SentItemResultRow>& GetRows() const { return rows_; }
    const SentItemTotals& GetTotals() const { return totals_; }
    // "Total: %d  ( Del to Network: %d, Unknown: %d, Failed: %d, Successful: %d )".
    std::string GetTotalsText() const;
    // The status summary text of the whole message.
    std::string GetEnvelopeStatusText() const;
    // "Overall Envelope Status for Message ID:%d" with the service's batch id.
    std::string GetEnvelopeCaption() const;

    // The text of a row's cell in list column `column` (empty for another column).
    static const std::string& CellText(const SentItemResultRow& row, int column);

    // A header click: sorts the rows by the column's text, ascending when the last
    // click did not sort ascending (whatever column it was on). Returns the direction.
    bool SortByHeaderClick(int column);
    int GetSortColumn() const { return sortColumn_; }
    bool GetLastSortAscending() const { return lastSortAscending_; }

    // Print scope: "Print for all Contacts in the list above" or "Only print for the
    // selected Contact ". Checked "all" and enabled "only selected" at the start;
    // with exactly one row after a load, "all" and "only selected" disabled.
    bool IsPrintAll() const { return printAll_; }
    bool IsOnlySelectedEnabled() const { return onlySelectedEnabled_; }
    void SetPrintAll(bool all) { printAll_ = all; }
    // A row became selected and focused: with more than one row, "only selected"
    // is enabled and chosen.
    void OnRowSelected();

    // The lines printed for the recipients: "%s : %s" (name, status) for every row
    // in list order when printing all; otherwise "%s (%s) : %s" (name, number,
    // status) for the row at `selectedRow` alone, none when that is not a row.
    std::vector<std::string> BuildPrintLines(int selectedRow) const;
    // Print (or preview) through the message pane, only when it exists: the pane
    // prints the lines built here instead of its own recipient results, showing
    // this message first when it shows another text.
    void Print(IMessagePanePrinter& pane, int selectedRow, bool preview) const;

private:
    CSentboxRow message_;
    std::vector<SentItemResultRow> rows_;
    SentItemTotals totals_;
    int sortColumn_ = -1;
    bool lastSortAscending_ = false;
    bool printAll_ = true;
    bool onlySelectedEnabled_ = true;
};

}  // namespace missivant
