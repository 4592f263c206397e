/*
 * Shows the compose code's warning, information and Yes/No boxes under the product title, and
 * builds on them the questions asked when a message resembles an earlier one. It keeps no state:
 * callers act on the answers returned.
 */
#include "compose/ComposeBoxes.h"

#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/UiServices.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

void ComposeWarn(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Warning, ProductTitle());
}

void ComposeInform(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Information, ProductTitle());
}

bool ComposeAskYes(const std::string& text) {
    return MessageBoxes().AskYesNo(text, true, ProductTitle()) == BoxAnswer::Yes;
}

// The Outbox is checked first, then the Sentbox, so a message that matches both brings two
// questions. A No returns at once, perhaps with answeredYes already true from the first question,
// so that flag has a meaning only after a true result.
bool ConfirmUnlikeEarlierMessages(COutboxManager& outbox, CSentboxManager* sentbox, const COutboxRow& row,
                                  bool& answeredYes) {
    answeredYes = false;
    if (outbox.HasPendingDuplicate(row)) {
        if (!ComposeAskYes(
                "This message is very similar to one already in the Outbox waiting to be sent. The message "
                "text and recipient list appear to be identical.\n\nAre you sure you want to send this "
                "message?"))
            return false;
        answeredYes = true;
    }
    if (sentbox != nullptr && sentbox->IsRecentDuplicate(row)) {
        if (!ComposeAskYes(
                "This message is very similar to a message that was recently sent. The message text and "
                "recipient list appear to be identical.\n\nAre you sure you want to send this message?"))
            return false;
        answeredYes = true;
    }
    return true;
}

}  // namespace missivant
