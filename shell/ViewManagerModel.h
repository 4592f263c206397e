// CViewManagerModel: what the view manager decides, without windows. It holds
// which list view (row 0) and content view (row 1) the main window shows, the
// content row's hidden flag and the names last shown in the views that show
// one group, source or folder by name, and answers the questions of a switch:
// whether it happens at all, which kept view it takes, whether the content row
// is shown with it, and how the content row is shown again. The window half
// (shell/ui/ViewManager.h) carries the answers out. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace missivant {

// One list view id and what it is.
struct CListViewInfo {
    int id = 0;
    const char* className = "";
    const char* shows = "";
    bool contentRowShown = false;
};

// The list views in id order.
const std::vector<CListViewInfo>& ListViewTable();
// The entry of a list view id; nullptr for an id that is not used (12, 16, 18, 19, ...).
const CListViewInfo* FindListView(int id);
// The content view shown under list view `id`: the message pane (1) under the message
// folders, the Lumi-card preview (3) under the Lumi-cards list; 0 for the others.
int ContentViewOf(int listViewId);
// The class of a content view id (1 to 3); nullptr for another id.
const char* ContentViewClass(int contentId);
// Ids whose view shows one group, source or folder by name (7, 11, 17).
bool IsNamedListView(int id);
// Ids switched to again even while shown (7, 11, 14, 17).
bool IsReshownListView(int id);
// Command 32874 is enabled only in the contacts view and an external source's view.
bool IsContactActionEnabled(int currentListView);

// Heights of the rows when the content row comes back too small.
inline constexpr int kMinimumRowHeight = 50;
inline constexpr int kRestoredListRowHeight = 250;
inline constexpr int kRestoredContentRowHeight = 150;

// What ShowContentPane does to the content row.
struct CContentPaneChange {
    bool hideRow = false;
    bool showRow = false;
    bool operator==(const CContentPaneChange&) const = default;
};

// The "To:" text of a message just sent: the recipients, then "; " and the group
// text when both are present, either alone otherwise.
std::string SentMessageToText(const std::string& recipients, const std::string& groups);

class CViewManagerModel {
public:
    // A list view switch to carry out.
    struct CSwitch {
        int id = 0;
        std::string key;  // the kept view: "1" ... or "7:<group name>" for the named views
        bool contentRowShown = false;
    };

    // SwitchAppView: false when nothing is to be done (the id is not a list view, or
    // it is shown already and is not one of 7, 11, 14, 17). Otherwise records `id`
    // as current (and the name as the current group, or source or folder) and
    // fills `out`.
    bool BeginSwitchAppView(int id, const std::string& name, CSwitch& out);
    // SwitchContentView: false when the id is not a content view or is shown already;
    // otherwise records it as current.
    bool BeginSwitchContentView(int contentId);
    // ShowContentPane: what to do with the content row, given the hide flag; the
    // hidden flag follows.
    CContentPaneChange ShowContentPane(bool hide);
    // After the content row was shown again: whether it is too low, so that the rows
    // get 250 and 150 pixels (minimum 50 each).
    static bool IsContentRowTooLow(int contentRowHeight) { return contentRowHeight < kMinimumRowHeight; }

    // The key under which the view of `id` (and `name` for 7, 11, 17) is kept.
    static std::string ViewKey(int id, const std::string& name);

    int GetCurrentListView() const { return currentListView_; }
    int GetCurrentContentView() const { return currentContentView_; }
    bool IsContentRowHidden() const { return contentRowHidden_; }
    const std::string& GetCurrentGroupName() const { return currentGroupName_; }
    void SetCurrentGroupName(const std::string& name) { currentGroupName_ = name; }
    const std::string& GetCurrentSourceName() const { return currentSourceName_; }
    void SetCurrentSourceName(const std::string& name) { currentSourceName_ = name; }

private:
    int currentListView_ = 0;
    int currentContentView_ = 0;
    bool contentRowHidden_ = false;
    std::string currentGroupName_;
    std::string currentSourceName_;
};

}  // namespace missivant
