// The read report of a sent Lumi-card message as Sent Items opens it: the row's
// rich-message batch record (msg_<id>.rm5418 in the messages folder) must exist,
// load and be attached; the report then runs modally over the open profile's
// account, connection and contact stores. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "compose/RichPageSeam.h"

class wxWindow;

namespace missivant {

class CProfileSession;
class CSentboxRow;

// Whether the sent row carried a Lumi-card (its batch record loads and is attached).
bool SentRowHasLumicard(const std::string& dataFolder, const CSentboxRow& row);
// The sent row as the message pane shows it: the Lumi-card link placeholder of its
// text (each recipient's own link took its place when it was sent) becomes the
// card's sample link, which opens the page as recipients see it without counting
// as any recipient's read. A row without a card comes back unchanged.
CSentboxRow SentRowWithLumicardLink(const CSentboxRow& row, const std::string& dataFolder);
// The Lumi-card a sent row carried (its batch record) with its name in the page
// store, trimmed (empty when no longer known); not attached for none.
RichAttachment SentRowLumicard(const CSentboxRow& row, const std::string& dataFolder);
// The opener Sent Items calls for its report command.
std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardReportOpener(CProfileSession& session);
// The opener Sent Items calls for its sample command: the page as a recipient
// opens it (the click link with the preview's stand-in number), in the phone preview.
std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardSampleOpener();
// The opener Sent Items calls to re-submit a sent row's Internet-reply content:
// the reply-link properties dialog over the open profile's account and connection.
std::function<void(wxWindow*, const CSentboxRow&)> MakeReplyLinkResubmitter();

}  // namespace missivant
