/*
 * Turns the compose windows' requests into operations on page files and a batch record. Sequence
 * numbers are read from and written back to the page file on each call, with no copy held between
 * calls, so the file is the single source of the count. Failures come back as return values: an
 * empty string, false or a SequenceAdvance value.
 */
#include "richpages/RichPageSeamImpl.h"

#include <stdexcept>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceForms.h"
#include "richpages/LinkCode.h"
#include "richpages/Lumicard.h"
#include "richpages/ReplyLink.h"

namespace missivant {

namespace {

// A page name taken from a message or template must not lead out of the folder.
bool IsSafePageName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

std::string CRichPageSeam::PagePath(const std::string& name) const {
    const std::string folder = folder_.empty() ? GetServiceContext().GetRichMessagesFolder() : folder_;
    return MakeLumicardPagePath(folder, name);
}

std::string CRichPageSeam::EncodeLinkCode(std::int32_t richMessageId, const std::string& number,
                                          int sequenceNo) {
    // Reduces the number to its digits before encoding, so "+44 (0)20" is encoded as "44020".
    std::string digits;
    for (const char c : number)
        if (c >= '0' && c <= '9') digits += c;
    // The encoder's standard exceptions end here; the caller sees an empty code instead.
    try {
        return missivant::EncodeLinkCode(richMessageId, digits, sequenceNo);
    } catch (const std::exception&) {
        return {};
    }
}

bool CRichPageSeam::LoadSequenceNo(const std::string& name, int& sequenceNo) {
    if (!IsSafePageName(name)) return false;
    CLumicard page;
    if (!page.LoadFromFile(PagePath(name))) return false;
    // Written only after a successful load, so on false the caller's value is unchanged.
    sequenceNo = page.sendSequenceNo;
    return true;
}

SequenceAdvance CRichPageSeam::AdvanceSequenceNo(const std::string& name) {
    if (!IsSafePageName(name)) return SequenceAdvance::NotLoaded;
    CLumicard page;
    const std::string path = PagePath(name);
    if (!page.LoadFromFile(path)) return SequenceAdvance::NotLoaded;
    page.NextSequenceNo();
    // NotSaved means the advance happened in memory only and the file was not confirmed as
    // written.
    return page.SaveToFile(path) ? SequenceAdvance::Advanced : SequenceAdvance::NotSaved;
}

bool CRichPageSeam::WriteBatchRecord(const std::string& path, const RichBatchRecord& record) {
    CRichMessageBatch batch;
    batch.attached = record.attachment.attached ? 1 : 0;
    batch.richMessageID = record.attachment.richMessageId;
    batch.lumicardName = record.attachment.name;
    batch.messageID = record.messageId;
    batch.sequenceNo = record.sequenceNo;
    batch.batchText = record.batchText;
    batch.rowCount = record.rowCount;
    return batch.SaveToFile(path);
}

std::string CRichPageSeam::ReplyLinkBaseAddress() const {
    const std::string host = GetReplyLinkHost();
    return host.empty() ? std::string() : ServiceLinkAddress(host, "/");
}

}  // namespace missivant
