// CViewRichMessages (view 20): the user's published Lumi-cards, one row each
// (the name; item data the rich-message id), over the Lumi-card store seam. It
// mirrors the store (ILumicardListRows), previews the selected row in the preview
// pane, and offers New, Edit, Rename, Attach and Send (a new message with the card
// attached), Delete (also the Delete key) and Select All (menu 28003 on a right
// click), enabled by the selection. A right click selects the row under it and shows
// that menu; it never leaves a row renaming in place (a rename a click on a selected
// row started is dropped, and refused once the right button went down). Changes go
// through the seam; New and Edit need the installed editor, Rename and Delete a seam
// that offers changes. UI thread only.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <functional>
#include <string>

#include "richpages/LumicardStore.h"
#include "shell/RichMessagesModel.h"
#include "shell/ui/ManagedView.h"

class wxMenu;

namespace missivant {

class CViewRichMessages final : public wxListView, public IManagedView, public ILumicardListRows {
public:
    static constexpr int kEditCommand = 34004;
    static constexpr int kNewCommand = 34005;
    static constexpr int kAttachAndSendCommand = 34006;
    static constexpr int kRenameCommand = 36023;
    static constexpr int kDeleteCommand = 32773;
    static constexpr int kSelectAllCommand = 57642;

    // `preview` shows a Lumi-card by name in the preview pane (empty name: the blank page).
    CViewRichMessages(wxWindow* parent, ILumicardStoreSeam& store,
                      std::function<void(const std::string&)> preview);
    ~CViewRichMessages() override;

    // Fills the list from the store once (loading the store when needed).
    void LoadRichMessages();
    void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }

    // ILumicardListRows.
    void AddRow(std::uint32_t richMessageID, const std::string& name, std::uint32_t replacedID) override;
    void RenameRow(std::uint32_t richMessageID, const std::string& newName) override;
    void DeleteRow(std::uint32_t richMessageID) override;

    // The trimmed name of the first selected row, or empty.
    std::string GetSelectedName() const;
    // The rich-message id of the selected name; 0 without a selection.
    std::uint32_t GetSelectedId();
    // The row whose item data is `id`, -1 when none.
    long FindRow(std::uint32_t id) const;

    // Runs one of the list's commands (as the menu and the frame's route do).
    void RunCommand(int command);
    // Whether a command (or its menu item id) of the list applies now: Edit, Rename
    // and Attach and Send to one selected card, Delete to at least one; New and Edit
    // with an editor, Rename and Delete with a store that takes changes; Select All always.
    bool IsCommandEnabled(int command) const;

    // Shows the list's menu at `at` (the list's client coordinates); PopupMenu unless a test replaces it.
    std::function<void(wxMenu& menu, const wxPoint& at)> presentMenu;

    // IManagedView.
    bool IsLoaded() override { return loaded_; }
    void Load() override { LoadRichMessages(); }
    void MarkNotLoaded() override;
    int GetItemCount() override { return wxListCtrl::GetItemCount(); }
    void ClearSelection() override;

private:
    void OnMenu(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnListKeyDown(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnBeginLabelEdit(wxListEvent& event);
    // Selects the row under `rowsAt` (the rows' window's coordinates) unless it is
    // selected already, and shows the list's menu there.
    void ShowListMenu(const wxPoint& rowsAt);
    // The window of the rows (below the column headings).
    wxWindow* RowsWindow() const;
    void Delete();
    // The number of selected rows, counted row by row.
    int SelectedCount() const;
    // Deletes a row, unselecting it first.
    void RemoveRow(long row);
    void PreviewRow(long row);
    // The status bar's count: "1 Item" or "%d Items".
    void ShowCount();
    // Runs the rich-page editor (1 new page, 2 the selected page) and shows the published page's row.
    void OpenEditor(int mode);

    ILumicardStoreSeam& store_;
    std::function<void(const std::string&)> preview_;
    std::function<void(const std::string&)> statusSink_;
    bool loaded_ = false;
    std::uint32_t selectedId_ = 0;
    // The Rename command is starting the in-place edit.
    bool renaming_ = false;
    // The right button went down since the left one last did: a rename a click
    // started meanwhile (the list's own, after a click on a selected row) is refused.
    bool rightSinceLeft_ = false;
};

}  // namespace missivant
