/*
 * Turns stored templates into list rows and carries out delete and rename on the rows a user
 * picked. A row holds a record position and an id, not the template itself, so delete and rename
 * first go through ReloadListedTemplate, which reads the record again and checks the id. The store
 * is written before the list is changed, so a failed write leaves the row as it was.
 */
#include "kit/TemplateRows.h"

#include "platform/TextCodec.h"
#include "storage/TemplateManager.h"

namespace missivant {

FolderListRow MakeTemplateListRow(const CTemplateEntry& entry) {
    FolderListRow r;
    r.position = entry.GetFilePosition();
    r.messageId = static_cast<std::uint32_t>(entry.GetTemplateID());
    r.image = -1;
    const std::string description =
        entry.IsUnicode() ? Utf8FromUtf16(entry.GetUnicodeText()) : entry.GetText();
    r.SetTexts({entry.GetName(), description, std::to_string(r.messageId)},
               TemplatesListTable().columns.size());
    return r;
}

bool ReloadListedTemplate(CTemplateManager& templates, std::int32_t position, std::uint32_t id,
                          CTemplateEntry& entry) {
    // Reset first, so that a reused entry carries nothing over, even when the call returns false.
    entry = CTemplateEntry();
    entry.SetFilePosition(position);
    entry.SetTemplateID(static_cast<std::int32_t>(id));
    if (position < 0 || id == 0 || !templates.IsOpen()) return false;
    // The id is compared after the read, since the position may by now hold another template.
    return templates.ReloadTemplate(entry) && static_cast<std::uint32_t>(entry.GetTemplateID()) == id;
}

std::string TemplateDeleteQuestion(int count) {
    if (count == 1) return "The selected Template is about to be deleted. Continue?";
    return "You have selected " + std::to_string(count) + " Templates for deletion. Continue?";
}

int DeleteSelectedTemplates(CTemplateManager& templates, CFolderListModel& list) {
    std::vector<std::int32_t> deleted;
    // Works on a snapshot of position and id pairs; no row index is kept across the writes.
    for (const auto& [position, id] : list.SnapshotSelection()) {
        CTemplateEntry entry;
        if (!ReloadListedTemplate(templates, position, id, entry)) continue;
        entry.SetDeleted(true);
        if (!templates.UpdateTemplate(entry)) continue;
        if (list.FindByPosition(position) < 0) continue;
        deleted.push_back(position);  // removed together below, in one pass
        entry.DeleteUnicodeTextFile(templates.GetDataFolder());
    }
    return list.RemoveByPositions(deleted);
}

bool RenameListedTemplate(CTemplateManager& templates, CFolderListModel& list, int index,
                          const std::string& newName, bool cancelled) {
    if (cancelled || index < 0 || index >= list.GetCount()) return false;
    // A copy of the row, not a reference into the list.
    const FolderListRow row = list.GetRow(index);
    CTemplateEntry entry;
    if (!ReloadListedTemplate(templates, row.position, row.messageId, entry)) return false;
    entry.SetName(newName);
    if (!templates.UpdateTemplate(entry)) return false;
    // Shows the name as the entry holds it after SetName, not the raw input.
    list.SetCell(index, templatecol::kName, entry.GetName());
    return true;
}

}  // namespace missivant
