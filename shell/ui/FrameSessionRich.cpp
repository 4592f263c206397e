// The HTML panes of the frame session: the rich views' factory over the frame's
// command route and launcher, and the Help command over the help book.
#include <wx/frame.h>

#include <cstdio>
#include <filesystem>

#include "gateway/ServiceContext.h"
#include "gateway/TransferEnvironment.h"
#include "kit/BrowserRules.h"
#include "kit/ui/HelpLauncher.h"
#include "platform/UiServices.h"
#include "platform/ui/WxImageFiles.h"
#include "res/Commands.h"
#include "richpages/ui/RichPageEditorOpener.h"
#include "shell/RichContentPages.h"
#include "shell/ViewIds.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/FrameViewCommands.h"
#include "shell/ui/RichViews.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichMessages.h"
#include "sources/LinkedContactSources.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

constexpr char kHelpNotInstalledText[] =
    "Help documentation has not been installed with this version of Missivant.\n\nYou should visit %s to see "
    "if "
    "help documentation or an updated Missivant is available for download.";

// Help (57670): the help book's contents; without the book, where to look for it.
void OpenHelp(wxWindow* owner) {
    const std::string book = DefaultHelpBookPath();
    std::error_code ec;
    if (!book.empty() && std::filesystem::is_regular_file(book, ec)) {
        ShowHelpContents(book, owner);
        return;
    }
    const std::string site = GetResourceLibrary().LoadString(25014);
    std::vector<char> text(sizeof kHelpNotInstalledText + site.size());
    std::snprintf(text.data(), text.size(), kHelpNotInstalledText, site.c_str());
    MessageBoxes().Show(text.data(), BoxIcon::Information, ProductTitle());
}

// The rich-page editor for the whole run: it reads the open profile's account,
// connection and folders when it opens (nothing while no profile is open).
void InstallRichPageEditor() {
    static WxImageFiles images;
    SetImageFiles(&images);
    static CRichPageEditorOpener opener(&OpenProfileRichEnvironment);
    SetRichPageEditor(&opener);
}

}  // namespace

bool OpenProfileRichEnvironment(RichEditorEnvironment& env) {
    env.richMessagesFolder = GetServiceContext().GetRichMessagesFolder();
    if (env.richMessagesFolder.empty()) return false;
    env.commonDataFolder = GetServiceContext().GetCommonDataFolder();
    env.account = {GetSettingsFile().GetUsername(), GetSettingsFile().GetPassword(),
                   GetServiceContext().GetSiteNumber()};
    env.connection = GetTransferEnvironment().ConnectionSettings();
    return true;
}

void CFrameSession::InstallRichViews() {
    InstallRichPageEditor();
    RichPaneServices services;
    services.runCommand = [this](int command) { frame_.RunCommand(command); };
    services.openUrl = [this](const std::string& url) { return launcher_.OpenUrl(url); };
    services.runAction = [this](LinkAction action, int command) {
        switch (action) {
            case LinkAction::OpenContactPage:
                commands_->GetCommands().OpenContactPage();
                break;
            case LinkAction::AddDataSource:
            case LinkAction::RefreshDataSources:
            case LinkAction::RefreshOutlook:
                frame_.RunCommand(command);
                break;
            case LinkAction::LoadDataSources:
                LoadExternalSources();
                break;
            case LinkAction::Command:
                frame_.RunCommand(command);
                break;
        }
    };
    // What the pages of an external source divided into sub-groups say of it.
    services.pageState = [this](int mode, int sourceIndex, int) {
        RichPageState state;
        if (mode != page_mode::kExternalSource || !session_.IsOpen() || !session_.GetContactStores().IsOpen())
            return state;
        const auto& sources = session_.GetContactStores().Linked().Manager().Sources().sources;
        if (sourceIndex < 0 || sourceIndex >= static_cast<int>(sources.size())) return state;
        const CXDBDataSource& source = sources[static_cast<std::size_t>(sourceIndex)];
        state.hasSource = true;
        state.sourceName = source.uniqueName;
        state.sourceDetail = source.dataSourceName;
        state.groupCount = static_cast<std::uint32_t>(source.index.subGroups.size());
        return state;
    };
    richViews_ = std::make_unique<CRichViewFactory>(*views_, std::move(services));
    richViews_->SetAccountNameSource(
        [this] { return session_.IsOpen() ? GetSettingsFile().GetUsername() : std::string(); });
    richViews_->SetStatusSink(
        [this](const std::string& text) { frame_.GetStatusPanes().SetMessageText(text.c_str()); });
    for (const int id : {kHelpCommand, MenuItemIdOf(kHelpCommand)})
        frame_.SetCommandHandler(id, [this] { OpenHelp(&frame_); });
    // New Lumi-card (the Home ribbon, the New menu and the home page's link): the
    // Lumi-cards list, made and shown when it is not yet, runs the editor and keeps the
    // published card. Only with a profile open.
    frame_.SetCommandHandler(res::ID_NEW_LUMICARD, [this] {
        if (!session_.IsOpen()) return;
        views_->SwitchAppView(view_id::kRichMessages);
        views_->LoadView(view_id::kRichMessages, {});  // filled, so the published card is selected
        if (auto* list = dynamic_cast<CViewRichMessages*>(views_->GetListView(view_id::kRichMessages)))
            list->RunCommand(CViewRichMessages::kNewCommand);
    });
    frame_.SetCommandState(res::ID_NEW_LUMICARD,
                           [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
}

}  // namespace missivant
