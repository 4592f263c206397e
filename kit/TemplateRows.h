// The Templates list without any window: a template's row, re-reading the template
// of a row (position and id must still match), the delete question, deleting the
// selected templates (deleted flag written, UTF-16 side file removed) and renaming
// in place. The template store is used by the UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "kit/FolderListModel.h"

namespace missivant {

class CTemplateEntry;
class CTemplateManager;

namespace templatecol {
inline constexpr int kName = 0, kDescription = 1, kTemplateId = 2;
}

// Name, description (the UTF-16 text of a Unicode template, else the text) and the
// id; the item data is the record position; no image.
FolderListRow MakeTemplateListRow(const CTemplateEntry& entry);

// Re-reads the template at `position`; false unless it still carries `id`.
bool ReloadListedTemplate(CTemplateManager& templates, std::int32_t position, std::uint32_t id,
                          CTemplateEntry& entry);

// "The selected Template is about to be deleted. Continue?" for one, else
// "You have selected %d Templates for deletion. Continue?".
std::string TemplateDeleteQuestion(int count);

// Deletes the selected templates (snapshot of the selection): deleted flag written,
// list row removed, the UTF-16 side file of the template removed. A template that
// fails stays selected. The number deleted.
int DeleteSelectedTemplates(CTemplateManager& templates, CFolderListModel& list);

// The in-place edit of the row at `index` ended. Unless cancelled, the template is
// re-read (id check), renamed (the text as typed, empty too) and rewritten; only
// then the row shows the new name. True when renamed.
bool RenameListedTemplate(CTemplateManager& templates, CFolderListModel& list, int index,
                          const std::string& newName, bool cancelled);

}  // namespace missivant
