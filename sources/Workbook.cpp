#include "sources/ImportSources.h"
#include "storage/FileUtils.h"

namespace missivant {

std::unique_ptr<IWorkbook> CreateWorkbookForFile(const std::string& /*path*/) {
    return nullptr;
}

}  // namespace missivant
