// What the row road of a compose window needs of rich pages (Lumi-cards): the
// click-link code of each recipient, the page's send sequence number, and the
// message's rich-message batch record (<base>.rm5418). The rich-page library
// implements it and installs it at start-up; until then the null seam is used: no
// page can be attached and no batch record is written (the send thread then finds
// none, which it takes as "nothing to register"). UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace missivant {

// The Lumi-card a message carries.
struct RichAttachment {
    bool attached = false;
    std::int32_t richMessageId = 0;
    std::string name;  // the published page's name
};

// The message's batch record, as the row road fills it.
struct RichBatchRecord {
    RichAttachment attachment;
    std::int32_t messageId = 0;
    std::int32_t sequenceNo = 0;
    std::string batchText;  // the rows' numbers joined by ","
    std::int32_t rowCount = 0;
};

enum class SequenceAdvance {
    Advanced,
    NotLoaded,  // the page could not be read
    NotSaved,   // read and advanced, but not written back
};

class IRichPageSeam {
public:
    virtual ~IRichPageSeam() = default;
    // False for the null seam: no Lumi-card can be attached.
    virtual bool CanAttach() const = 0;
    // The short code after the link host for one recipient; empty when it cannot be
    // made (the inputs are out of range).
    virtual std::string EncodeLinkCode(std::int32_t richMessageId, const std::string& number,
                                       int sequenceNo) = 0;
    // The send sequence number of the published page `name`; false when the page
    // cannot be loaded.
    virtual bool LoadSequenceNo(const std::string& name, int& sequenceNo) = 0;
    // Advances the page's send sequence number (1..65, then 1 again) and saves it.
    virtual SequenceAdvance AdvanceSequenceNo(const std::string& name) = 0;
    // Whether a batch record is written at all (the null seam writes none).
    virtual bool WritesBatchRecord() const = 0;
    // Writes the record to `path`; false when it cannot be saved.
    virtual bool WriteBatchRecord(const std::string& path, const RichBatchRecord& record) = 0;
    // The address of the reply-link service's page (ending in "/") that replaces
    // "{Internet Reply Link}". By default the setting ReplyLinkBaseAddress (empty: no
    // reply link can be sent).
    virtual std::string ReplyLinkBaseAddress() const;
};

// Installs the seam (null: the null seam again).
void SetRichPageSeam(IRichPageSeam* seam);
IRichPageSeam& RichPageSeam();

}  // namespace missivant
