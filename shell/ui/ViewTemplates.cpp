/*
 * Lists the message templates and starts the compose windows that use, create or edit them. Rows
 * are built from the template store, and a command on the selected template reads it from the
 * store again before opening a window. Loading, clearing, inserting and deleting change the model
 * between BeginModelChange and EndModelChange, while updating or renaming one row only redraws
 * that row. A label edit is vetoed in the control and goes through the store instead.
 */
#include "shell/ui/ViewTemplates.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <vector>

#include "compose/ComposeOpeners.h"
#include "platform/UiServices.h"
#include "kit/ListIds.h"
#include "kit/TemplateRows.h"
#include "storage/TemplateManager.h"

namespace missivant {

using namespace listids;

CViewTemplates::CViewTemplates(wxWindow* parent, CTemplateManager& templates, wxWindowID id)
    : CXTListViewEx(parent, TemplatesListTable(), 0, id), templates_(templates) {
    // The control accepts in-place label edits only with this style, and Rename depends on it.
    SetWindowStyleFlag(GetWindowStyleFlag() | wxLC_EDIT_LABELS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelected(); }, kCmdDelete);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelectedLabel(); }, kCmdRenameTemplate);
    for (int cmd : {kCmdDelete, kCmdRenameTemplate})
        Bind(wxEVT_UPDATE_UI, &CViewTemplates::OnUpdateNeedsSelection, this, cmd);
    // Select All stays enabled whether or not a row is selected.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCmdSelectAll);
    // The compose windows: a message from the selected template, a new template, an edit.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { NewMessageFromSelected(); }, kCmdNewMessageFromTemplate);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditSelected(); }, kCmdEditTemplate);
    // New templates start from an empty entry and need no selection, so these handlers do not
    // capture the view. The two commands differ only in the window kind.
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) { OpenTemplate(kComposeNewTemplate, CTemplateEntry(), ComposeWindowKind::Extended); },
        kCmdNewStandardTemplate);
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            OpenTemplate(kComposeNewTemplate, CTemplateEntry(), ComposeWindowKind::Personalised);
        },
        kCmdNewPersonalizedTemplate);
    for (int cmd : {kCmdNewMessageFromTemplate, kCmdEditTemplate})
        Bind(wxEVT_UPDATE_UI, &CViewTemplates::OnUpdateNeedsSelection, this, cmd);
    for (int cmd : {kCmdNewStandardTemplate, kCmdNewPersonalizedTemplate})
        Bind(
            wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, cmd);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { NewMessageFromSelected(); });
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewTemplates::OnEndLabelEdit, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewTemplates::OnRightClick, this);
}

// Reads the whole store before touching the model. Deleted entries are skipped: A, B (deleted), C
// gives the rows A and C. A store that is not open gives an empty list that still counts as
// loaded.
void CViewTemplates::LoadTemplates() {
    std::vector<FolderListRow> rows;
    if (templates_.IsOpen()) {
        CTemplateEntry entry;
        for (bool ok = templates_.ReadFirstTemplate(entry); ok; ok = templates_.ReadNextTemplate(entry))
            if (!entry.IsDeleted()) rows.push_back(MakeTemplateListRow(entry));
    }
    BeginModelChange();
    Model().Clear();
    for (FolderListRow& row : rows) Model().Append(std::move(row));
    EndModelChange();
    loaded_ = true;
}

// Unlike loading from a closed store, this also marks the list as not loaded.
void CViewTemplates::ClearList() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
    loaded_ = false;
}

// An index outside the list is brought to the nearest end: 0 or less goes on top, the row count or
// more goes last. With rows A, B, C and index 1, the result is A, new, B, C. The answer is always
// true.
bool CViewTemplates::InsertTemplateRow(const CTemplateEntry& entry, int index) {
    BeginModelChange();
    if (index <= 0) {
        Model().InsertTop(MakeTemplateListRow(entry));
    } else if (index >= Model().GetCount()) {
        Model().Append(MakeTemplateListRow(entry));
    } else {
        // The model inserts only at either end: rebuild in order around the new row.
        std::vector<FolderListRow> rows;
        // The rows are copied out before Clear empties the model.
        for (int i = 0; i < Model().GetCount(); ++i) rows.push_back(Model().GetRow(i));
        rows.insert(rows.begin() + index, MakeTemplateListRow(entry));
        Model().Clear();
        for (FolderListRow& row : rows) Model().Append(std::move(row));
    }
    EndModelChange();
    return true;
}

// The record position identifies the row, so it is found even when the template's name has
// changed. Only the three listed cells are rewritten, and the row keeps its place.
bool CViewTemplates::UpdateTemplateRow(const CTemplateEntry& entry) {
    const int index = Model().FindByPosition(entry.GetFilePosition());
    if (index < 0) return false;
    const FolderListRow row = MakeTemplateListRow(entry);
    for (int column : {templatecol::kName, templatecol::kDescription, templatecol::kTemplateId})
        Model().SetCell(index, column, row.Cell(column));
    RefreshItem(index);
    return true;
}

// Only the first of several selected rows is used. The record is read by position and checked
// against the row's id, since the file may have changed after the list was filled.
bool CViewTemplates::GetSelectedTemplate(CTemplateEntry& entry) {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    if (selected.empty()) return false;
    const FolderListRow row = Model().GetRow(selected.front());
    return ReloadListedTemplate(templates_, row.position, row.messageId, entry);
}

bool CViewTemplates::NewMessageFromSelected() {
    CTemplateEntry entry;
    // The window opens only if the template could be read again; otherwise the answer is false
    // with nothing opened.
    return GetSelectedTemplate(entry) && OpenMessageFromTemplate(entry, WindowForTemplate(entry));
}

bool CViewTemplates::EditSelected() {
    CTemplateEntry entry;
    return GetSelectedTemplate(entry) && OpenTemplate(kComposeEditTemplate, entry, WindowForTemplate(entry));
}

void CViewTemplates::DeleteSelected() {
    PullSelection();
    const int count = Model().GetSelectedCount();
    if (count == 0) return;
    // One question covers the whole selection, and any answer but Yes leaves it untouched. The
    // busy cursor comes after it, so it does not show while the question is open.
    if (MessageBoxes().AskYesNo(TemplateDeleteQuestion(count)) != BoxAnswer::Yes) return;
    wxBusyCursor wait;
    BeginModelChange();
    DeleteSelectedTemplates(templates_, Model());
    EndModelChange();
    UpdateStatusBarCount();
}

// Returns whether the store took the new name. The row is redrawn only then; a cancelled edit is
// passed on with its flag.
bool CViewTemplates::EndRename(int index, const std::string& text, bool cancelled) {
    const bool renamed = RenameListedTemplate(templates_, Model(), index, text, cancelled);
    if (renamed) RefreshItem(index);
    return renamed;
}

void CViewTemplates::OnEndLabelEdit(wxListEvent& event) {
    // The list keeps the model's text: the row shows the new name only once written.
    event.Veto();
    EndRename(static_cast<int>(event.GetIndex()), event.GetLabel().utf8_string(), event.IsEditCancelled());
}

void CViewTemplates::OnRightClick(wxListEvent& event) {
    wxMenu menu;
    AppendCommand(menu, kCmdNewMessageFromTemplate, "New Message from Template...");
    menu.AppendSeparator();
    // The submenu is made with new because the parent menu takes ownership of it and deletes it.
    auto* sub = new wxMenu;
    AppendCommand(*sub, kCmdNewStandardTemplate, "Standard Message Template");
    AppendCommand(*sub, kCmdNewPersonalizedTemplate, "Personalized Message Template");
    menu.AppendSubMenu(sub, "New");
    AppendCommand(menu, kCmdEditTemplate, "Edit...");
    AppendCommand(menu, kCmdRenameTemplate, "Rename");
    AppendCommand(menu, kCmdDelete, "Delete");
    const wxPoint p = event.GetPoint();
    ShowContextMenu(p.x, p.y, menu);
}

}  // namespace missivant
