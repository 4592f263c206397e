// CSendReceiveStatus: what the send/receive status window ("Missivant
// Information") shows and does, without the window: one row per item of the event
// list with its icon, code, type and description (a number at the end of a code-24
// description is shown with its contact's name), the advice of a chosen row, the
// width of the "Description" column as the window grows, and what OK does to the
// event list. CDlgSendReceiveStatus owns one for the time it is shown. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace missivant {

class CEventManager;
class IContactLookup;

// One event as listed.
struct SendReceiveStatusRow {
    int icon = 0;             // CSendReceiveStatus::kInformationIcon ...
    std::string number;       // column "No": " %d" of a code above 0, else empty
    std::string type;         // column "Type"
    std::string description;  // column "Description"
    int position = 0;         // the item's position in the event list (the row's item data)
    bool operator==(const SendReceiveStatusRow&) const = default;
};

class CSendReceiveStatus {
public:
    // Icons of the list, in the order of its image list.
    enum Icon { kInformationIcon = 0, kWarningIcon = 1, kErrorIcon = 2 };
    // The "Description" column's width when the window has its first size.
    static constexpr int kDescriptionWidth = 325;
    // The longest text after ": " that is taken for a mobile number.
    static constexpr std::size_t kMaxNumberLength = 19;

    CSendReceiveStatus(CEventManager& events, IContactLookup& contacts)
        : events_(events), contacts_(contacts) {}

    // Icon of an event kind: network errors the warning, service and internal errors
    // the error icon, any other kind the information icon.
    static int IconForKind(int kind);
    // Column "No" of a code.
    static std::string NumberText(int code);
    // The description as listed: for code 24, the text after the first ": ",
    // trimmed, is a mobile number; when it has 1 to 19 characters and a contact
    // carries the contact id of that number, the number there becomes "%s (%s)" of
    // the number and the contact's name. Any other description stays as it is.
    std::string DescriptionText(int code, const std::string& description) const;

    // Reads the rows from the event list, in list order.
    const std::vector<SendReceiveStatusRow>& LoadRows();
    const std::vector<SendReceiveStatusRow>& GetRows() const { return rows_; }
    // The advice of the event at `position` in the event list; empty when there is none.
    std::string AdviceAt(int position) const;
    // The advice shown when the window opens: the first row's, empty without rows.
    std::string FirstAdvice() const;
    // The description shown on a double click of row `row`; empty when it is not a row.
    std::string DescriptionOfRow(int row) const;

    // The "Description" column's width for a window `windowWidth` wide, when the
    // window was `keptWidth` wide as the column had its first width.
    static int DescriptionWidth(int windowWidth, int keptWidth) {
        return windowWidth - keptWidth + kDescriptionWidth;
    }

    // OK: empties the event list. (Any other way of closing leaves it as it is.)
    void OnOk();

private:
    CEventManager& events_;
    IContactLookup& contacts_;
    std::vector<SendReceiveStatusRow> rows_;
};

// Sets the event list's status-dialog-open flag for its lifetime: the frame holds
// one while the status window is shown.
class CStatusDialogOpenScope {
public:
    explicit CStatusDialogOpenScope(CEventManager& events);
    ~CStatusDialogOpenScope();
    CStatusDialogOpenScope(const CStatusDialogOpenScope&) = delete;
    CStatusDialogOpenScope& operator=(const CStatusDialogOpenScope&) = delete;

private:
    CEventManager& events_;
};

}  // namespace missivant
