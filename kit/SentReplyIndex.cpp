/*
 * Finds the sent message for a server id through a map that is filled by one file scan on first
 * use and extended by Add. The map holds only positions and ids, so each hit is confirmed against
 * the file before it is returned.
 */
#include "kit/SentReplyIndex.h"

#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"

namespace missivant {

bool CSentReplyIndex::Build(CSentboxManager& sent) {
    entries_.clear();
    auto lock = sent.LockFile();
    if (!sent.GetFile().IsOpen()) return false;
    CSentboxRow row;
    for (bool ok = sent.GetFile().ReadFirstRow(row); ok; ok = sent.GetFile().ReadNextRow(row)) {
        if (row.serverMessageId == 0) continue;
        entries_.emplace(row.serverMessageId, Entry{row.recordPosition, row.messageId});  // first one wins
    }
    built_ = true;
    return true;
}

// Before the first scan there is nothing to extend, since Build reads the file itself.
void CSentReplyIndex::Add(const CSentboxRow& row) {
    if (!built_ || row.serverMessageId == 0) return;
    entries_.emplace(row.serverMessageId, Entry{row.recordPosition, row.messageId});
}

bool CSentReplyIndex::Find(CSentboxManager& sent, std::uint32_t batchId, CSentboxRow& row) {
    if (batchId == 0) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!built_ && !Build(sent)) return false;
        const auto it = entries_.find(batchId);
        if (it == entries_.end()) return false;
        CSentboxRow found;
        found.messageId = it->second.messageId;
        found.recordPosition = it->second.position;
        // This lock ends with each pass, before a second Build takes its own. `row` is written
        // only on a confirmed match.
        auto lock = sent.LockFile();
        if (sent.GetFile().ReloadRow(found) && found.serverMessageId == batchId) {
            row = found;
            return true;
        }
        Invalidate();  // the file changed under the index: scan once more
    }
    return false;
}

}  // namespace missivant
