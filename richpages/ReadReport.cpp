/*
 * Turns the recipients of a sent message's batch file into report rows and marks them with the
 * service's read events. The numbers go first to BuildReadReportRows, then with those rows to
 * ApplyReadEvents, whose counts feed the chart. Contact IDs computed from the numbers tie numbers,
 * rows and events together, and an empty read time is what later makes a row count as unread.
 * CReadReportContacts then walks the selected rows and hands them out as contacts.
 */
#include "richpages/ReadReport.h"

#include <unordered_map>

#include "platform/TextCodec.h"
#include "storage/BatchFile.h"
#include "storage/TextUtils.h"

namespace missivant {

std::vector<std::string> ReadBatchRecipients(const std::string& folder, const std::string& name) {
    std::vector<std::string> numbers;
    CBatchFile file;
    if (!file.OpenExisting(folder, name, true)) return numbers;
    CBatchEntryW entry;
    for (bool ok = file.ReadFirstEntryW(entry); ok; ok = file.ReadNextEntryW(entry))
        numbers.push_back(Utf8FromUtf16(entry.number));
    return numbers;
}

std::vector<ReadReportRow> BuildReadReportRows(const std::vector<std::string>& numbers,
                                               const ReportNameLookup& findName) {
    std::vector<ReadReportRow> rows;
    rows.reserve(numbers.size());
    // One row per number in the same order, duplicates included; ApplyReadEvents looks at the row
    // of the same index first.
    for (const std::string& number : numbers) {
        ReadReportRow row;
        row.contactId = CContactEntry::CalcContactID(number);
        row.mobileNumber = number;
        // A failed lookup could leave text in the name, so it is cleared; without a lookup it
        // stays empty.
        if (findName && !findName(row.contactId, row.displayName)) row.displayName.clear();
        rows.push_back(std::move(row));
    }
    return rows;
}

ReadReportCounts ApplyReadEvents(std::vector<ReadReportRow>& rows, const std::vector<std::string>& numbers,
                                 const std::map<std::uint32_t, CRMEventItem>& events) {
    // The first row of each ID, for entries whose own row is not at their index.
    std::unordered_map<std::uint32_t, std::size_t> firstRow;
    firstRow.reserve(rows.size());
    // emplace keeps an entry that is already there, so an ID at rows 0 and 3 maps to 0.
    for (std::size_t i = 0; i < rows.size(); ++i) firstRow.emplace(rows[i].contactId, i);
    ReadReportCounts counts;
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const std::uint32_t id = CContactEntry::CalcContactID(numbers[n]);
        const auto event = events.find(id);
        std::string timeText;
        if (event != events.end()) {
            ++counts.read;
            timeText = FormatDateTime(event->second.eventTime);
        } else {
            ++counts.unread;
        }
        ReadReportRow* row = nullptr;
        // Trying the index first lets a number listed twice mark both of its rows. The ID check
        // notices rows that are no longer in file order.
        if (n < rows.size() && rows[n].contactId == id) {
            row = &rows[n];
        } else if (const auto it = firstRow.find(id); it != firstRow.end()) {
            row = &rows[it->second];
        }
        // The counts were taken above, so an entry without a row is still counted.
        if (row == nullptr) continue;
        row->image = event != events.end() ? kReadImage : kUnreadImage;
        row->mobileNumber = numbers[n];
        row->timeText = std::move(timeText);
    }
    return counts;
}

ReadReportChart MakeReadReportChart(const ReadReportCounts& counts) {
    ReadReportChart chart;
    chart.readValue = counts.read;
    chart.unreadValue = counts.unread;
    // Converting before adding avoids int overflow. With 3 read and 1 unread the total is 4.0 and
    // the shares are 75 and 25.
    const double total = static_cast<double>(counts.read) + static_cast<double>(counts.unread);
    // No recipient: both shares are 0 rather than a division by zero.
    const float readShare = total > 0 ? static_cast<float>(counts.read / total * 100.0) : 0.0f;
    const float unreadShare = total > 0 ? static_cast<float>(counts.unread / total * 100.0) : 0.0f;
    chart.readText = FormatAmount(readShare).append("% Read");
    chart.unreadText = FormatAmount(unreadShare).append("% Unread");
    return chart;
}

std::vector<bool> SelectReportRows(const std::vector<ReadReportRow>& rows, ReportSelection which) {
    std::vector<bool> selected(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        switch (which) {
            case ReportSelection::Read:
                selected[i] = !rows[i].timeText.empty();
                break;
            case ReportSelection::Unread:
                selected[i] = rows[i].timeText.empty();
                break;
            case ReportSelection::All:
                selected[i] = true;
                break;
            case ReportSelection::None:
                break;
        }
    }
    return selected;
}

bool CReadReportContacts::GetFirstContact(CContactEntry& out) {
    // The selection is copied once per walk, so changing it between GetNextContact calls does not
    // disturb the walk.
    walk_ = selected_ ? selected_() : std::vector<int>();
    next_ = 0;
    return Fill(out);
}

bool CReadReportContacts::GetNextContact(CContactEntry& out) {
    return Fill(out);
}

int CReadReportContacts::GetContactCount() {
    return selected_ ? static_cast<int>(selected_().size()) : 0;
}

bool CReadReportContacts::Fill(CContactEntry& out) {
    while (next_ < walk_.size()) {
        const int index = walk_[next_++];
        if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) continue;
        const ReadReportRow& row = rows_[static_cast<std::size_t>(index)];
        CContactEntry entry;
        if (!find_ || !find_(row.contactId, entry)) {
            // Without an ask_ callback the answer counts as no. A refusal ends the walk, and
            // missingAsked_ stays false, so a new walk asks again.
            if (!missingAsked_ && !(ask_ && ask_())) {
                next_ = walk_.size();
                return false;
            }
            missingAsked_ = true;
            entry = CContactEntry();
            entry.SetMobileNumber(row.mobileNumber);
            entry.SetFormattedNumber(row.mobileNumber);
            entry.SetInternational(true);
            // The number must lead back to the row's own ID; otherwise the row is skipped and the
            // loop goes on.
            if (entry.UpdateContactID() != row.contactId) continue;
        }
        lastRow_ = index;
        out = entry;
        return true;
    }
    return false;
}

}  // namespace missivant
