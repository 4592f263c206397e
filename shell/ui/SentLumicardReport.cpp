/*
 * Answers what a sent row carried and builds the callbacks that open its report, sample page and
 * re-submit dialog. The card functions reload the row's batch record from disk on each call
 * through LoadAttachedBatch and give up quietly when it fails; the re-submitter works from the row
 * alone. The callbacks read settings, account and connection when they run, not when they are
 * made, so a later change is picked up by the next call.
 */
#include "shell/ui/SentLumicardReport.h"

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>

#include "compose/Personalisation.h"
#include "compose/RichAttachment.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SentboxRow.h"
#include "gateway/ServiceContext.h"
#include "gateway/TransferEnvironment.h"
#include "platform/TextCodec.h"
#include "richpages/Lumicard.h"
#include "richpages/ReplyLink.h"
#include "richpages/ui/RMSummaryReportDlg.h"
#include "richpages/ui/VantiroPropertiesDlg.h"
#include "shell/ProfileContacts.h"
#include "shell/ProfileSession.h"
#include "kit/ui/FrameTabletDlg.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The tests run in this order because `attached` means something only after a successful load. On
// false, `batch` may hold anything, so callers use it only after true.
bool LoadAttachedBatch(const std::string& dataFolder, const CSentboxRow& row, CRichMessageBatch& batch) {
    const std::string path =
        GetMessagesFolder(dataFolder) + "/" + MakeLumicardBatchFileName(row.SideFileBaseName());
    return FileExists(path) && batch.Load(path) && batch.attached != 0;
}

}  // namespace

bool SentRowHasLumicard(const std::string& dataFolder, const CSentboxRow& row) {
    CRichMessageBatch batch;
    return LoadAttachedBatch(dataFolder, row, batch);
}

RichAttachment SentRowLumicard(const CSentboxRow& row, const std::string& dataFolder) {
    CRichMessageBatch batch;
    // A record without a positive page id counts as no card, and the default RichAttachment is
    // returned.
    if (!LoadAttachedBatch(dataFolder, row, batch) || batch.richMessageID <= 0) return {};
    return RichAttachment{true, batch.richMessageID, TrimBlanks(RichPageTools().PageName(batch.richMessageID))};
}

// Works on a copy, so the stored row keeps its placeholder. The narrow text and the Unicode side
// text are both rewritten, since either may hold the placeholder.
CSentboxRow SentRowWithLumicardLink(const CSentboxRow& row, const std::string& dataFolder) {
    CSentboxRow shown = row;
    CRichMessageBatch batch;
    if (!LoadAttachedBatch(dataFolder, row, batch)) return shown;
    std::string wide;
    // The Unicode text is turned into UTF-8 so that the same placeholder and link strings serve
    // both texts.
    if (row.sideFileFlag != 0)
        if (const std::u16string* text = shown.GetUnicodeText(dataFolder)) wide = Utf8FromUtf16(*text);
    const CPersonalisationTokens tokens = CurrentPersonalisationTokens();
    // The placeholder differs with the tagline setting, and the row does not say which was used,
    // so both are tried. An empty link skips its pass and leaves that placeholder as it is.
    for (const bool tagline : {true, false}) {
        const std::string link = LumicardPreviewLink(batch.richMessageID, tagline);
        if (link.empty()) continue;
        const std::string placeholder = GetLinkHost(tokens, true, tagline);
        ReplaceAll(shown.messageText, placeholder, link);
        ReplaceAll(wide, placeholder, link);
    }
    // Empty means that no Unicode text was read, so none is set on the copy.
    if (!wide.empty()) shown.SetUnicodeText(Utf16FromUtf8(wide));
    return shown;
}

// The callback holds `session` by reference, so the session must outlive every copy of it.
std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardReportOpener(CProfileSession& session) {
    return [&session](wxWindow* parent, const CSentboxRow& row) {
        const std::string dataFolder = GetSettingsFile().GetDataFolder();
        CRichMessageBatch batch;
        if (!LoadAttachedBatch(dataFolder, row, batch)) return;
        ReadReportEnvironment env;
        env.messagesFolder = GetMessagesFolder(dataFolder);
        env.account = {GetSettingsFile().GetUsername(), GetSettingsFile().GetPassword(),
                       GetServiceContext().GetSiteNumber()};
        env.connection = GetTransferEnvironment().ConnectionSettings();
        env.stores = &session.GetContactStores().Stores();
        // The dialog takes plain pointers to a changeable row and batch. Both locals are declared
        // before it and stay alive until ShowModal has returned, and the caller's row is not
        // touched.
        CSentboxRow copy = row;
        CRMSummaryReportDlg dlg(parent, env);
        dlg.sentRow = &copy;
        dlg.batch = &batch;
        dlg.ShowModal();
    };
}

std::function<void(wxWindow*, const CSentboxRow&)> MakeLumicardSampleOpener() {
    // One phone preview for the view, made on first use.
    auto preview = std::make_shared<wxWeakRef<CFrameTabletDlg>>();
    return [preview](wxWindow* parent, const CSentboxRow& row) {
        CRichMessageBatch batch;
        if (!LoadAttachedBatch(GetSettingsFile().GetDataFolder(), row, batch)) return;
        const std::string link = LumicardPreviewLink(batch.richMessageID, true);
        if (link.empty()) return;
        // The weak reference turns null when the window is destroyed, so the next call makes a new
        // one. While it lives, the same window is navigated again, even if the call comes from
        // another copy of the callback.
        if (!preview->get()) *preview = new CFrameTabletDlg(wxGetTopLevelParent(parent));
        (*preview)->NavigateAsPhone(link, true);
    };
}

std::function<void(wxWindow*, const CSentboxRow&)> MakeReplyLinkResubmitter() {
    return [](wxWindow* parent, const CSentboxRow& row) {
        CSettingsFile& settings = GetSettingsFile();
        // The block is shared with the dialog, and the row's values are copied into it, so it does
        // not depend on `row` staying alive.
        auto block = std::make_shared<ResubmitBlock>();
        block->messagesFolder = GetMessagesFolder(settings.GetDataFolder());
        block->fileBaseName = row.SideFileBaseName();
        block->smsText = row.messageText;
        block->messageID = row.messageId;
        block->serverMessageID = row.serverMessageId;
        block->userName = settings.GetUsername();
        block->password = settings.GetPassword();
        block->siteNumber = GetServiceContext().GetSiteNumber();
        block->connection = GetTransferEnvironment().ConnectionSettings();
        CVantiroPropertiesDlg dialog(parent, block, row.recipientCount);
        dialog.ShowModal();
    };
}

}  // namespace missivant
