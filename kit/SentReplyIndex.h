// CSentReplyIndex: batch id -> record position of every Sent Items row,
// built once by one scan of the Sent Items file and kept current as rows are
// added, so that finding the sent message a received reply answers is one map
// look-up and one record read, not a scan per click. A batch id of 0 never
// matches. Positions change when Sent Items is compacted: Invalidate() then, and
// the next look-up scans again. UI thread only.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace missivant {

class CSentboxManager;
class CSentboxRow;

class CSentReplyIndex {
public:
    // Fills `row` with the sent message of batch id `batchId`; false when there is
    // none (or the batch id is 0, or Sent Items is not open).
    bool Find(CSentboxManager& sent, std::uint32_t batchId, CSentboxRow& row);
    // A row just added to Sent Items.
    void Add(const CSentboxRow& row);
    void Invalidate() {
        built_ = false;
        entries_.clear();
    }
    bool IsBuilt() const { return built_; }
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::int32_t position;
        std::int32_t messageId;
    };
    bool Build(CSentboxManager& sent);

    bool built_ = false;
    std::unordered_map<std::uint32_t, Entry> entries_;
};

}  // namespace missivant
