// What the Sent Items list does to the Sent Items file, its status index and the
// folder model, without any window: re-reading a row by (position, id), the
// delivery-status update the status thread announces, moving the selected rows
// to Deleted Items and asking for a delivery report now. CViewSentbox wires
// these to its list; the tests drive them over fixture files. Every file scan or
// re-read runs under the manager's file lock; no lock is held while the list or
// the views are changed. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace missivant {

class CFolderListModel;
class CSentboxManager;
class CSentboxRow;
class IBoxViews;

// Forward of a message whose Lumi-card is no longer known.
inline constexpr char kForwardedLumicardGoneText[] =
    "The original Lumi-card was deleted or may have expired.\n\nIf the Lumi-card still exists under a "
    "different identity then please locate it in the Lumi-cards list on the left and then Attach and Send it "
    "from there.";

// "Checking status in %d seconds" for a report asked for again at `nextCheck`;
// never below 0 seconds.
std::string SentCountdownText(std::int64_t nextCheck, std::int64_t now);

// Reads the row at `position` back from Sent Items under the file lock; false when
// the file is closed or the record there no longer carries `id`. On failure `row`
// still carries the id and the position.
bool ReloadSentRow(CSentboxManager& sent, std::int32_t position, std::uint32_t id, CSentboxRow& row);

// The status thread stored a new summary code for message `id` in the index. When
// the index holds the row: with code 1 the status column shows the countdown and
// the row stays indexed; otherwise the row is saved, its status column shows the
// summary text and the id leaves the index (also when no list row shows it). The
// list row is found by its record position. When the id has left the index already
// (the check that told of it has saved the row and gone on), the list row shows the
// record as the file holds it. Returns the list index changed, or -1 (also when the
// row shows its record already).
int ApplySentStatus(CSentboxManager& sent, CFolderListModel& list, std::uint32_t id, std::int64_t now);

// Moves the selected rows to Deleted Items (deleted flag saved, list row removed,
// id out of the index, the row handed to `views`), walking a snapshot of the
// selection; a row that fails stays in the list, selected. The list rows go in one
// pass at the end, under one row batch of the views, with progress for many rows.
// The number moved.
int DeleteSelectedSentRows(CSentboxManager& sent, CFolderListModel& list, IBoxViews& views);

// Why Get Delivery Report did or did not ask for the report.
enum class DeliveryReportOutcome {
    kAsked,           // summary 0, next check now, put into the index
    kNotCurrentView,  // Sent Items is not the current view
    kNoSelection,
    kAlreadyIndexed,  // the report is awaited already
    kStale,           // the record no longer carries the row's id
    kOffline,         // the user did not go on line
};
// Get Delivery Report for the list row at `index` (-1: none selected).
DeliveryReportOutcome RequestDeliveryReport(CSentboxManager& sent, const CFolderListModel& list, int index,
                                            int currentViewId, const std::function<bool()>& online,
                                            std::int64_t now);

}  // namespace missivant
