/*
 * Tries one delete per distinct id at positions looked up beforehand, collecting the ids that were
 * not deleted so that a caller can retry them.
 */
#include "gateway/QVRXBoxManager.h"

#include <unordered_set>

namespace missivant {

bool DeleteMessagesAt(IQVRXBoxManager& manager, const std::vector<std::uint32_t>& ids,
                      const std::unordered_map<std::uint32_t, std::int32_t>& positions,
                      std::vector<std::uint32_t>* failed) {
    std::unordered_set<std::uint32_t> seen;
    std::size_t distinct = 0;
    std::size_t deleted = 0;
    for (std::uint32_t id : ids) {
        if (!seen.insert(id).second) continue;
        ++distinct;
        const auto it = positions.find(id);
        if (it != positions.end() && manager.DeleteMessage(id, it->second))
            ++deleted;
        else if (failed)
            failed->push_back(id);
    }
    // Ids {5, 5, 9} with only 5 deleted give 1 against 2, so false.
    return deleted == distinct;
}

}  // namespace missivant
