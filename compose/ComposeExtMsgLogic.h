// What the extended compose window decides, without the window: its counter
// texts and button captions, the personalisation tokens it offers and their
// insertion at the caret, and its commands on the stores: Send on the direct road
// (resolve, refusals, the extended-character warning, build, duplicate and group
// questions, sender, draft conversion, queueing by mode), Save Draft, Save as
// Template, Open from Template, Clear and what closing with unsaved changes does.
// The window (compose/ui/ComposeExtMsgDlg) mirrors its controls into a
// ComposeExtForm and calls these. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/ComposeBase.h"
#include "compose/MessageLength.h"
#include "compose/RichPageSeam.h"
#include "compose/RowEngine.h"
#include "storage/TemplateEntry.h"

namespace missivant {

class CContactStores;
class COutboxManager;
class CSenderIDManager;
class CSentboxManager;
class CTemplateManager;
class IRecipientChooser;

// The controls of the window, as the logic reads them.
struct ComposeExtForm {
    std::u16string body;       // "\n" line breaks
    std::u16string signature;  // the signature edit
    bool signatureTicked = false;
    bool longMessages = false;  // the long-message switch
    // The sender list: index 0 is "the account default"; the text of the choice.
    int senderIndex = 0;
    std::string senderText;
    // The Lumi-card attached (the attach box ticked) and the tagline switch.
    RichAttachment attachment;
    bool tagline = true;
};

// The counter of the window.
struct ComposeCounter {
    std::string text;            // GetCounterText
    bool showLongCheck = false;  // the text is the long-message switch's caption
    bool overLength = false;     // the over-length notice is due
    std::string sendCaption;     // "Send", "Send..." or "Save"
    CMessageLengthCalculator calc;
};
// The counter text of a filled calculator (`templateMode`: modes 6 and 7).
std::string GetCounterText(const CMessageLengthCalculator& calc, bool templateMode);
// The calculator filled from the form, and what the window shows.
ComposeCounter ComputeCounter(const ComposeExtForm& form, ComposeMode mode);
bool IsTemplateMode(ComposeMode mode);

// The personalisation tokens of the token list, in order; "{Signature}" last when
// `withSignature` (UsePrsSignature when the window opened).
std::vector<std::u16string> PersonalisationTokens(bool withSignature);
// True when the text holds one of the tokens (the message is then personalised).
bool HoldsPersonalisationToken(const std::u16string& text);

// A token put into `body` at `caret` (a position of the control, which counts a
// line break as one): the new body and the caret right after the token.
struct TokenInsertion {
    std::u16string body;
    long caret = 0;
};
TokenInsertion InsertToken(const std::u16string& body, long caret, const std::u16string& token);

// The template-name dialog, as the logic asks it.
struct TemplateNameAnswer {
    std::string name;
    bool overwrite = false;
    std::int32_t existingId = 0;
    std::int32_t existingPosition = 0;
};
class ITemplateNameAsker {
public:
    virtual ~ITemplateNameAsker() = default;
    // Shows the dialog with the preset name and description; nothing when cancelled.
    virtual std::optional<TemplateNameAnswer> Ask(const std::string& presetName,
                                                  const std::string& description) = 0;
};

// What the window has around it.
struct ComposeServices {
    COutboxManager* outbox = nullptr;
    CSentboxManager* sentbox = nullptr;  // duplicate check; may be null
    CContactStores* stores = nullptr;
    CTemplateManager* templates = nullptr;
    std::string dataFolder;
    CSenderIDManager* senderIds = nullptr;  // the sender list; may be null
    // A template stored by Save Template: `added` a new one (appended to the store),
    // else one rewritten in place. The main window's Templates list follows it; may be empty.
    std::function<void(const CTemplateEntry& entry, bool added)> templateStored = {};
};

enum class CloseChoice { SaveDraft, Discard, StayOpen };

class CComposeExtMsgLogic {
public:
    CComposeExtMsgLogic(CComposeBase& base, ComposeServices services);

    // Called once the window opened: an Outbox message being edited leaves the send
    // queue until it is sent again or the window ends (ReleaseEditedRow).
    void TakeEditedRow();
    // The window ends without sending: an edited Outbox message goes back to the
    // send queue as it was stored; a new message's side files of a refused build are
    // removed.
    void ReleaseEditedRow();

    // True when Preview/Send takes the row road: one text per contact, shown in the
    // row preview before it is sent (a personalised body).
    static bool TakesRowRoad(const ComposeExtForm& form);
    // The row road takes no long messages: false after telling the user.
    static bool RowRoadAllowed(const ComposeExtForm& form);
    // Send on the direct road. True when the message was queued (the window closes).
    bool Send(const ComposeExtForm& form, IRecipientChooser& chooser);
    // The row road: resolves the lines and builds the rows with the preview's
    // filters. Nothing when refused before the rows were built (long messages on,
    // names not resolved); otherwise the engine's outcome. The rows are in Rows().
    std::optional<RowBuildOutcome> BuildRows(const ComposeExtForm& form, IRecipientChooser& chooser,
                                             bool onlyInvalid, bool skipInvalid);
    // The row preview's Send: the rows of the last build queued as one message with
    // the same draft conversion and queueing as the direct road. True when queued
    // (the window closes).
    RowSendOutcome SendPreviewed(const ComposeExtForm& form, bool onlyInvalid, bool skipInvalid);
    // The row engine's policy (the extended window's unless set before the first build).
    void SetRowPolicy(RowPolicy policy) { rowPolicy_ = std::move(policy); }
    // The engine of the row road (null before the first build).
    const CRowEngine* Rows() const { return rows_.get(); }
    // True when the message is stored as a draft (the window closes).
    bool SaveDraft(const ComposeExtForm& form);
    // True when the template was stored.
    bool SaveAsTemplate(const ComposeExtForm& form, ITemplateNameAsker& asker);
    // Fills the row and the lines from a chosen template; the body to show is
    // returned. The row keeps its id and position.
    std::u16string OpenFromTemplate(const CTemplateEntry& templ);
    // Asks when modified; false when the user kept the message. The caller empties
    // the controls afterwards.
    bool Clear();
    // What closing does: nothing to keep, or the user's choice.
    CloseChoice AskOnClose();

    // Templates saved are personalised ones (the personalised windows' templates).
    bool personalisedTemplates = false;
    // The template being edited (modes 6 and 7) and the name last used.
    std::optional<CTemplateEntry> editedTemplate;
    std::string lastTemplateName;
    // True once the send or a draft ended the window's message (nothing to release).
    bool Finished() const { return finished_; }

private:
    bool QueueChecks(COutboxRow& row, int memberTotal);
    RowComposeState MakeRowState(const ComposeExtForm& form, bool onlyInvalid, bool skipInvalid) const;
    bool QueuePreviewedRow(COutboxRow& row, bool duplicateAnsweredYes);
    void MoveSentDraft(std::int32_t oldPosition, const COutboxRow& queued);
    void Finish();
    bool ConvertDraftAndQueue(COutboxRow& row);
    bool WarnExtendedCharacters(const std::u16string& text);
    std::string SenderOf(const ComposeExtForm& form) const;

    CComposeBase& base_;
    ComposeServices services_;
    std::optional<COutboxRow> takenFromQueue_;
    bool finished_ = false;
    bool duplicateAnswered_ = false;
    std::uint32_t builtId_ = 0;
    std::unique_ptr<CRowEngine> rows_;
    std::optional<RowPolicy> rowPolicy_;
};

}  // namespace missivant
