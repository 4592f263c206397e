// The read report of a sent Lumi-card message, without windows: the recipients of
// the message's batch file, which of them read the page (the service's batch
// summary holds an event for their contact ID), the chart's values and texts, the
// selection buttons, and the selected rows handed out as contacts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "richpages/PlovendaApi.h"
#include "storage/ContactCollection.h"
#include "storage/ContactEntry.h"

namespace missivant {

inline constexpr char kReadReportCaption[] = "Lumi-card Status Summary";
inline constexpr char kReadReportChartTitle[] = "Read/Unread Status";
inline constexpr char kReadReportFailedText[] =
    "Unable to retrieve online report information. Contact support if errors persist.";
inline constexpr char kReadReportWaitText[] = "Please wait, loading image...";
inline constexpr char kReadReportNothingSelected[] =
    "Nothing selected.\n\nFirst select the Contacts you wish to manage, then try again.";
inline constexpr char kMissingContactsTitle[] = "Contacts not found.";
inline constexpr char kMissingContactsMain[] =
    "One or more contacts linked to this message are no longer available.";
inline constexpr char kMissingContactsContent[] =
    "This might be because the contacts have been deleted, or it could be that the contacts are contained in "
    "external address books which haven\xE2\x80\x99t been loaded yet. Would you like to continue anyway";
inline constexpr char kMissingContactsDetails[] =
    "If you continue, then any missing contacts that are exported or added to groups will only contain a "
    "mobile/cell number. All other information, such as Names and Custom fields will be left blank.\n\nIf "
    "these contacts are contained in external address books, then you should cancel this operation, load the "
    "address books, then try again.";

inline constexpr int kReadImage = 0;
inline constexpr int kUnreadImage = 1;

// One list row.
struct ReadReportRow {
    std::string displayName;
    std::string mobileNumber;
    std::string timeText;  // "Date/Time Read"; empty while unread
    std::uint32_t contactId = 0;
    int image = -1;  // -1 none, kReadImage, kUnreadImage
};

// The recipients' mobile numbers of the batch file `name` in `folder` (wide entries,
// in order); empty when the file is missing or unreadable.
std::vector<std::string> ReadBatchRecipients(const std::string& folder, const std::string& name);

// The rows before any report: name (empty when `findName` finds no contact), number, ID.
using ReportNameLookup = std::function<bool(std::uint32_t contactId, std::string& displayName)>;
std::vector<ReadReportRow> BuildReadReportRows(const std::vector<std::string>& numbers,
                                               const ReportNameLookup& findName);

struct ReadReportCounts {
    int read = 0;
    int unread = 0;
};

// Marks the rows from the service's events, entry by entry of the batch file (a
// recipient listed twice counts twice); each entry's own row is updated.
ReadReportCounts ApplyReadEvents(std::vector<ReadReportRow>& rows, const std::vector<std::string>& numbers,
                                 const std::map<std::uint32_t, CRMEventItem>& events);

// The pie chart's two points.
struct ReadReportChart {
    double readValue = 0;
    double unreadValue = 0;
    std::string readText;    // "75.00% Read"
    std::string unreadText;  // "25.00% Unread"
};
// With no recipient both points are 0 and both texts "0.00%".
ReadReportChart MakeReadReportChart(const ReadReportCounts& counts);

enum class ReportSelection { Read, Unread, All, None };
// The rows each selection button selects (all others are deselected).
std::vector<bool> SelectReportRows(const std::vector<ReadReportRow>& rows, ReportSelection which);

// The selected rows handed out as contacts. A row whose contact is no longer stored
// is handed out as a number-only contact once the user agreed (asked once per
// action; ResetMissingQuestion starts a new action).
class CReadReportContacts final : public IQVRXContactCollection {
public:
    using FindContact = std::function<bool(std::uint32_t contactId, CContactEntry& out)>;
    using AskMissing = std::function<bool()>;  // true: go on with number-only contacts
    using SelectedRows = std::function<std::vector<int>()>;

    CReadReportContacts(const std::vector<ReadReportRow>& rows, SelectedRows selected, FindContact find,
                        AskMissing ask)
        : rows_(rows), selected_(std::move(selected)), find_(std::move(find)), ask_(std::move(ask)) {}

    bool GetFirstContact(CContactEntry& out) override;
    bool GetNextContact(CContactEntry& out) override;
    int GetContactCount() override;
    bool RemoveContact(const CContactEntry&) override { return false; }

    void ResetMissingQuestion() { missingAsked_ = false; }
    bool MissingAsked() const { return missingAsked_; }
    int LastRow() const { return lastRow_; }

private:
    bool Fill(CContactEntry& out);

    const std::vector<ReadReportRow>& rows_;
    SelectedRows selected_;
    FindContact find_;
    AskMissing ask_;
    std::vector<int> walk_;
    std::size_t next_ = 0;
    int lastRow_ = 0;
    bool missingAsked_ = false;
};

}  // namespace missivant
