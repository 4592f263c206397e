/*
 * Holds the installed rich-page seam in a pointer that starts at, and falls back to, a null
 * object, so RichPageSeam can return a reference without a check.
 */
#include "compose/RichPageSeam.h"

#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// No rich pages: nothing can be attached and no batch record is written.
class CNullRichPageSeam final : public IRichPageSeam {
public:
    bool CanAttach() const override { return false; }
    std::string EncodeLinkCode(std::int32_t, const std::string&, int) override { return {}; }
    bool LoadSequenceNo(const std::string&, int&) override { return false; }
    SequenceAdvance AdvanceSequenceNo(const std::string&) override { return SequenceAdvance::NotLoaded; }
    bool WritesBatchRecord() const override { return false; }
    // Reports success because there is nothing to save; a caller would take false for a failed
    // write.
    bool WriteBatchRecord(const std::string&, const RichBatchRecord&) override { return true; }
};

CNullRichPageSeam gNullSeam;
IRichPageSeam* gSeam = &gNullSeam;

}  // namespace

std::string IRichPageSeam::ReplyLinkBaseAddress() const {
    return GetSettingsFile().GetValue("ReplyLinkBaseAddress");
}

void SetRichPageSeam(IRichPageSeam* seam) {
    gSeam = seam != nullptr ? seam : &gNullSeam;
}

IRichPageSeam& RichPageSeam() {
    return *gSeam;
}

}  // namespace missivant
