// The compose engine's message boxes: each carries the product's name as its title.
#pragma once

#include <string>

namespace missivant {

class COutboxManager;
class COutboxRow;
class CSentboxManager;

void ComposeWarn(const std::string& text);
void ComposeInform(const std::string& text);
// Yes or No, Yes the default; true for Yes.
bool ComposeAskYes(const std::string& text);

// The questions before a message that looks like one waiting in the Outbox or one
// sent recently (`sentbox` may be null) goes out: false when one was answered No.
// `answeredYes` tells whether a question was asked (and answered Yes).
bool ConfirmUnlikeEarlierMessages(COutboxManager& outbox, CSentboxManager* sentbox, const COutboxRow& row,
                                  bool& answeredYes);

}  // namespace missivant
