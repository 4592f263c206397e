#include "storage/TemplateManager.h"

#include <limits>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"

namespace missivant {

bool CTemplateManager::Open(const std::string& fileName) {
    if (file_.IsOpen()) file_.Close();
    liveCount_ = 0;
    if (!file_.Open(dataFolder_, fileName)) return false;
    // Texts whose save a kill interrupted left their temporaries behind; no text is
    // being saved while the store opens.
    RemoveStaleTemporaries(dataFolder_, [](std::string_view target) {
        return target.rfind("template_", 0) == 0 && target.size() > 3 &&
               target.substr(target.size() - 3) == ".wc";
    });
    // Every whole record is looked at, also those after a damaged one, so that the
    // highest id in use is never missed (a repeated id would share a side file).
    CTemplateEntry::Record record{};
    bool ok = file_.ReadFirst(record.data(), record.size());
    while (ok) {
        if (HasRecordMarker(record.data(), CTemplateEntry::kMarkerOffset)) {
            const std::int32_t id = GetI32(record.data() + CTemplateEntry::kIdOffset);
            if (GetI32(record.data() + CTemplateEntry::kDeletedOffset) == 0) ++liveCount_;
            if (id > maxTemplateId_) maxTemplateId_ = id;
        }
        ok = file_.ReadNext(record.data(), record.size());
    }
    return true;
}

bool CTemplateManager::Close() {
    return file_.IsOpen() ? file_.Close() : true;
}

bool CTemplateManager::AddTemplate(CTemplateEntry& entry) {
    if (entry.GetTemplateID() != 0) return false;
    // A damaged file may hold the largest id there is; no id follows it.
    if (maxTemplateId_ == std::numeric_limits<std::int32_t>::max()) return false;
    entry.SetTemplateID(++maxTemplateId_);
    if (file_.AddTemplate(entry)) return true;
    entry.SetTemplateID(0);
    return false;
}

bool CTemplateManager::UpdateTemplate(CTemplateEntry& entry) {
    if (entry.GetTemplateID() == 0) return false;
    return file_.UpdateTemplate(entry);
}

}  // namespace missivant
