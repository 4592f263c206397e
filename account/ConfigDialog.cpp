/*
 * Decides which settings pages are offered, makes each one on its first selection and stores them
 * together on OK. Open picks the single-page mode or the full tree; SelectPage fills the page map
 * through the factory, and RunOk looks pages up in that map, so a page that was not selected is
 * neither checked nor stored. The map holds plain pointers that this code does not delete. RunOk
 * takes the settings lock after all validations, just for the commits.
 */
#include "account/ConfigDialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

struct PageText {
    ConfigPageId page;
    const char* text;
};

// Both lookups search this table, so a new page needs a row here: without one its tree text is
// empty and no text selects it.
constexpr PageText kPageTexts[] = {
    {ConfigPageId::AccountDetails, "Account Details"},
    {ConfigPageId::Network, "Network"},
    {ConfigPageId::Signatures, "Signatures"},
    {ConfigPageId::CustomFields, "Custom Fields"},
    {ConfigPageId::Preferences, "Preferences"},
    {ConfigPageId::OutlookContacts, "Contact Folders"},
    {ConfigPageId::ExternalDatabases, "External Databases"},
    {ConfigPageId::LongMessages, "Long Messages"},
    {ConfigPageId::SenderIds, "Sender ID's"},
    {ConfigPageId::StartupOptions, "Startup Options"},
    {ConfigPageId::IncomingMessages, "Incoming Messages"},
};

// The dialling code without which the Sender ID page is not offered.
constexpr int kNoSenderIdCountry = 27;

}  // namespace

const char* ConfigPageTreeText(ConfigPageId page) {
    for (const auto& entry : kPageTexts)
        if (entry.page == page) return entry.text;
    return "";
}

// An exact, case-sensitive match; `page` is left untouched when the answer is false.
bool ConfigPageFromTreeText(const std::string& text, ConfigPageId& page) {
    for (const auto& entry : kPageTexts)
        if (text == entry.text) {
            page = entry.page;
            return true;
        }
    return false;
}

std::vector<ConfigPageId> ConfigTreePages(const std::string& countryCode) {
    using P = ConfigPageId;
    std::vector<ConfigPageId> pages = {P::AccountDetails,   P::CustomFields, P::ExternalDatabases,
                                       P::IncomingMessages, P::LongMessages, P::Network,
                                       P::OutlookContacts,  P::Preferences};
    // atoi reads "27", "+27" and "027" alike as 27 and an empty code as 0, so an unset country
    // still gets the Sender ID page.
    if (std::atoi(countryCode.c_str()) != kNoSenderIdCountry) pages.push_back(P::SenderIds);
    pages.push_back(P::Signatures);
    pages.push_back(P::StartupOptions);
    return pages;
}

// RunOk visits just the pages named here, so one missing from the list would lose its changes on
// OK without a message.
const std::array<ConfigPageId, 11>& ConfigSaveOrder() {
    using P = ConfigPageId;
    static const std::array<ConfigPageId, 11> order = {
        P::AccountDetails, P::Preferences,    P::Signatures,      P::CustomFields,
        P::Network,        P::LongMessages,   P::OutlookContacts, P::ExternalDatabases,
        P::SenderIds,      P::StartupOptions, P::IncomingMessages};
    return order;
}

ConfigSinglePage ChooseConfigSinglePage(const ConfigSinglePageFlags& flags) {
    using P = ConfigPageId;
    const struct {
        bool set;
        P page;
        const char* caption;
    } modes[] = {
        {flags.networkOnly, P::Network, "Network Settings"},
        {flags.longMessagesOnly, P::LongMessages, "Long Message Settings"},
        {flags.externalDatabasesOnly, P::ExternalDatabases, "External Database Options"},
        {flags.outlookOnly, P::OutlookContacts, "Contact Folder Options"},
        {flags.senderIdsOnly, P::SenderIds, "Manage Sender ID's"},
        {flags.startupOptionsOnly, P::StartupOptions, "Manage Startup Options"},
    };
    // The row order is the precedence: with networkOnly and senderIdsOnly both set, the Network
    // page wins.
    for (const auto& mode : modes)
        if (mode.set) return ConfigSinglePage{true, mode.page, mode.caption};
    return ConfigSinglePage{false, P::AccountDetails, kConfigDialogCaption};
}

// One shared host with the do-nothing defaults, so that host_ can be used without a null test.
IConfigHost& NullConfigHost() {
    static IConfigHost host;
    return host;
}

CConfigMainLogic::CConfigMainLogic(PageFactory factory, IConfigHost* host)
    : factory_(std::move(factory)), host_(host != nullptr ? host : &NullConfigHost()) {}

void CConfigMainLogic::Open(const ConfigSinglePageFlags& flags, const std::string& countryCode) {
    mode_ = ChooseConfigSinglePage(flags);
    if (mode_.single)
        tree_ = {mode_.page};
    else
        tree_ = ConfigTreePages(countryCode);
}

CConfigBaseAbstract* CConfigMainLogic::SelectPage(ConfigPageId page) {
    const auto it = pages_.find(page);
    if (it != pages_.end()) {
        // A page made earlier keeps its unsaved edits when chosen again, unless it asks to be
        // reloaded.
        if (it->second->ReloadsOnSelect()) it->second->LoadSettings();
        return it->second;
    }
    CConfigBaseAbstract* made = factory_ ? factory_(page) : nullptr;
    // A null is not remembered, so the next selection calls the factory again.
    if (made == nullptr) return nullptr;
    pages_.emplace(page, made);
    made->LoadSettings();
    return made;
}

CConfigBaseAbstract* CConfigMainLogic::GetPage(ConfigPageId page) const {
    const auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second;
}

bool CConfigMainLogic::RunOk() {
    const bool networkOnly = mode_.single && mode_.page == ConfigPageId::Network;
    std::vector<CConfigBaseAbstract*> accepted;
    for (const ConfigPageId id : ConfigSaveOrder()) {
        CConfigBaseAbstract* page = GetPage(id);
        if (page == nullptr) continue;
        if (page->ValidateSettings()) {
            accepted.push_back(page);
            continue;
        }
        // The refused page stays out of `accepted`, so the dialog can end with OK while that
        // page's values are not stored.
        if (id == ConfigPageId::Network && networkOnly) continue;
        return false;
    }
    {
        // One step for the other threads: they see all of the new values or none.
        auto lock = GetSettingsFile().Lock();
        for (CConfigBaseAbstract* page : accepted) page->CommitSettings();
    }
    if (!host_->UpdateCustomFieldTitles())
        MessageBoxes().Show(kCustomFieldTitlesFailedText, BoxIcon::Warning);
    // The new values are already in memory here, so a failed save is reported but does not keep
    // the dialog open. With no accepted page there is nothing to save.
    if (!accepted.empty() && !GetSettingsFile().Save(false))
        MessageBoxes().Show(kSettingsSaveFailedText, BoxIcon::Warning);
    return true;
}

bool CConfigMainLogic::MayClose() const {
    if (buttonsEnabled_) return true;
    MessageBoxes().Show(kConfigBusyText, BoxIcon::Information);
    return false;
}

}  // namespace missivant
