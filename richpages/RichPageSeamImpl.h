// CRichPageSeam: the rich pages as the compose windows' row road needs them: the
// click-link code of each recipient (EncodeLinkCode), the published page's send
// sequence number, and the message's rich-message batch record (CRichMessageBatch).
// Pages are read from the rich-messages folder of the service context. The
// application installs one instance for the whole run (SetRichPageSeam). UI thread.
#pragma once

#include <string>

#include "compose/RichPageSeam.h"

namespace missivant {

class CRichPageSeam final : public IRichPageSeam {
public:
    CRichPageSeam() = default;
    // The folder pages are read from; empty: the service context's.
    explicit CRichPageSeam(std::string richMessagesFolder) : folder_(std::move(richMessagesFolder)) {}

    bool CanAttach() const override { return true; }
    std::string EncodeLinkCode(std::int32_t richMessageId, const std::string& number,
                               int sequenceNo) override;
    bool LoadSequenceNo(const std::string& name, int& sequenceNo) override;
    SequenceAdvance AdvanceSequenceNo(const std::string& name) override;
    bool WritesBatchRecord() const override { return true; }
    bool WriteBatchRecord(const std::string& path, const RichBatchRecord& record) override;
    // The reply-link service's page: ServiceLinkAddress(its host, "/").
    std::string ReplyLinkBaseAddress() const override;

private:
    std::string PagePath(const std::string& name) const;
    std::string folder_;
};

}  // namespace missivant
