// CViewTemplates: the list of message templates of the open profile (file order),
// with delete (after the question; the template's UTF-16 side file removed) and
// rename in place. New Message from Template (also a double click), the two New
// Template commands and Edit open the compose windows.
//
// Made by the view manager with the application's template store; the status sink
// is set afterwards. UI thread only.
#pragma once

#include <cstdint>

#include "kit/ui/XTListViewEx.h"

namespace missivant {

class CTemplateEntry;
class CTemplateManager;

class CViewTemplates : public CXTListViewEx {
public:
    CViewTemplates(wxWindow* parent, CTemplateManager& templates, wxWindowID id = wxID_ANY);

    // Every live template in file order.
    void LoadTemplates();
    bool IsLoaded() const { return loaded_; }
    void ClearList();

    // A row for `entry` at `index` (compose windows' Save Template).
    bool InsertTemplateRow(const CTemplateEntry& entry, int index);
    // Rewrites the row at the template's record position; false when none shows it.
    bool UpdateTemplateRow(const CTemplateEntry& entry);
    // The first selected template, re-read; false unless it still carries the row's id.
    bool GetSelectedTemplate(CTemplateEntry& entry);

    // A new message filled from the selected template, and the selected template
    // opened for editing, each in the window the template asks for; false when no
    // template is selected or it can no longer be read.
    bool NewMessageFromSelected();
    bool EditSelected();

    // Asks, then deletes the selected templates.
    void DeleteSelected();
    // Ends an in-place edit of the row at `index` (the label-edit handler's work).
    bool EndRename(int index, const std::string& text, bool cancelled);

protected:
    void OnSelectionChanged() override { UpdateStatusBarCount(); }
    void OnDeleteKey() override { DeleteSelected(); }

private:
    void OnEndLabelEdit(wxListEvent& event);
    void OnRightClick(wxListEvent& event);

    CTemplateManager& templates_;
    bool loaded_ = false;
};

}  // namespace missivant
