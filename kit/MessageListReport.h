// The report of a list of messages (the search dialog's Print): for each message
// of a collection, in order, "To: " with its recipients, its text word-wrapped and
// a separator; messages that do not fit begin the next page, and a text taller
// than a page continues on the next pages. Every page ends with the footer rule
// and text. Laid out headless as positioned items (MessageReport.h); a
// collection with no message makes no page.
#pragma once

#include <vector>

#include "kit/MessageReport.h"

namespace missivant {

class CMessageSummary;

// The messages a report prints (the search results implement it).
class IQVRXMessageCollection {
public:
    virtual ~IQVRXMessageCollection() = default;
    virtual bool GetFirstMessage(CMessageSummary& summary) = 0;
    virtual bool GetNextMessage(CMessageSummary& summary) = 0;
};

std::vector<ReportPage> LayoutMessageListReport(IQVRXMessageCollection& messages, int right, int bottom,
                                                ITextMeasure& measure);

}  // namespace missivant
