// CXTListViewEx: the base of every folder list view: a virtual report list
// (wxLC_REPORT | wxLC_VIRTUAL) over a CFolderListModel, which holds the rows, their
// texts and keys; the window shows the table's columns that have a width and asks
// the model for every text it paints. It adds the status-bar item count (through
// a sink the main frame installs), select / deselect all with the bulk flag,
// header-click sorting through the table's sort map (the arrow stays on the
// clicked column), the context menu, finding rows by record position, and the
// Delete key, which it hands to the derived view.
//
// The model's selection flags follow the window: every operation that changes
// the rows reads the window's selection into the model first and puts it back
// afterwards, so a selection stays with its rows across sorts and inserts.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/FolderListModel.h"
#include "kit/ListIds.h"

namespace missivant {

class CXTListViewEx : public wxListCtrl {
public:
    // `bitmapId`: the image strip (12001, 12002) or 0 for none.
    CXTListViewEx(wxWindow* parent, const ListTable& table, int bitmapId, wxWindowID id = wxID_ANY);
    ~CXTListViewEx() override;

    CFolderListModel& Model() { return model_; }
    const CFolderListModel& Model() const { return model_; }

    // Where the status-bar text goes (the main frame's message pane).
    void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }
    // With a text, that text; without, the row / selection count.
    void UpdateStatusBarCount(const std::string& text = {});

    bool IsBulkSelecting() const { return bulk_; }
    void SelectAll();
    void DeselectAll();
    // Nothing selected afterwards (the view manager calls it when it shows the view).
    void ClearSelection();
    // Pops `menu` up at the client point.
    void ShowContextMenu(int x, int y, wxMenu& menu);
    // A command at or above kMenuIdLimit is carried in a menu by its stand-in id.
    static constexpr int kMenuIdLimit = listids::kMenuIdLimit;
    static constexpr int kMenuIdOffset = listids::kMenuIdOffset;
    static constexpr int MenuIdOf(int command) { return listids::MenuIdOf(command); }
    // Appends the item of `command` to a context menu of this view, under its menu
    // id; the view turns the item's menu and update events into the command's, so the
    // command's handlers (the view's own, or the frame's) run and give its state.
    wxMenuItem* AppendCommand(wxMenu& menu, int command, const wxString& text);
    // Where every list's context menu goes instead of the pop-up (the window tests
    // look at the menu and run its commands there); null: the pop-up.
    using ContextMenuPresenter = std::function<void(CXTListViewEx& view, wxMenu& menu)>;
    static void SetContextMenuPresenter(ContextMenuPresenter presenter);
    void EditSelectedLabel();
    // Enables the command only while a row is selected.
    void OnUpdateNeedsSelection(wxUpdateUIEvent& event);
    // Removes the row whose record position is `position`; false when none carries it.
    bool DeleteItemByData(std::int32_t position);
    // At most 128 characters are used.
    void SetColumnTitle(int column, const std::string& text);
    // Sorts as a click on the model column `column` does.
    void SortByColumn(int column, bool ascending);

    // Model changes: call Begin before and End after changing rows, so that the
    // selection follows the rows and the window shows the new count.
    void BeginModelChange();
    void EndModelChange();
    // Reads the window's selection into the model (before reading the model's).
    void PullSelection();
    // Selects exactly the row at `index` with the focus, as a click does.
    void SelectOnly(int index);

    // Shows the model columns `columns`, in that order, with their captions and
    // widths, in place of the table's (a view whose columns follow its data).
    struct ShownColumn {
        int modelColumn;
        std::string caption;
        int width;
    };
    void ShowColumns(const std::vector<ShownColumn>& columns);

    // The model column of a window column, and back (-1 when not shown).
    int ModelColumn(long windowColumn) const;
    int WindowColumn(int modelColumn) const;

protected:
    // A row became selected and focused (not called during SelectAll / DeselectAll).
    virtual void OnRowSelected(int /*index*/) {}
    // The selection changed in any way.
    virtual void OnSelectionChanged() {}
    virtual void OnDeleteKey() {}

    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    void PushSelection();
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnKeyDown(wxListEvent& event);
    // The events of a stand-in menu id, passed on as its command's.
    void OnStandInMenu(wxCommandEvent& event);
    void OnStandInUpdate(wxUpdateUIEvent& event);

    CFolderListModel model_;
    std::vector<int> visible_;
    std::unique_ptr<wxImageList> images_;
    std::function<void(const std::string&)> statusSink_;
    bool bulk_ = false;
    int syncing_ = 0;
    int changing_ = 0;
    std::map<int, int> standIns_;  // menu id -> command, of the items AppendCommand made
};

}  // namespace missivant
