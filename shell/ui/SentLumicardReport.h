// The read report of a sent Lumi-card message as Sent Items opens it: the row's
// rich-message batch record (msg_<id>.rm5418 in the messages folder) must exist,
// load and be attached; the report then runs modally over the open profile's
// account, connection and contact stores. UI thread only.
#pragma once

#include <functional>
#include <string>

class wxWindow;

namespace missivant {

class CProfileSession;
class CSentboxRow;

// Whether the sent row carried a Lumi-card (its batch record loads and is attached).
bool SentRowHasLumicard(const std::string& dataFolder, const CSentboxRow& row);
// The opener Sent Items calls for its report command.
std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardReportOpener(CProfileSession& session);
// The opener Sent Items calls for its sample command: the page as a recipient
// opens it (the click link with the preview's stand-in number), in the phone preview.
std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardSampleOpener();
// The opener Sent Items calls to re-submit a sent row's Internet-reply content:
// the reply-link properties dialog over the open profile's account and connection.
std::function<void(wxWindow*, const CSentboxRow&)> MakeReplyLinkResubmitter();

}  // namespace missivant
