/*
 * Connects the update check to the profile session, the settings file and the update dialogs
 * through two sets of hooks. Most values are fetched when a hook runs, so a check sees the current
 * connection and settings, while the web site and product texts are fixed at construction. A
 * version the user declines is saved as a hash, which the checker reads back through declinedHash.
 */
#include "shell/ui/AppUpdates.h"

#include <cstdlib>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceStrings.h"
#include "res/StringTable.h"
#include "shell/FrameCommands.h"
#include "shell/ProfileSession.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// A blank configured value falls back to the built-in address.
std::string WebSite() {
    const std::string site = TrimBlanks(ServiceString(link_string::kWebSite));
    return site.empty() ? builtin_link::kWebSite : site;
}

}  // namespace

CAppUpdates::CAppUpdates(CProfileSession& session, std::string updatesFolder, CUpdateSettings settings)
    : session_(session), updatesFolder_(std::move(updatesFolder)), settings_(std::move(settings)) {
    const std::string site = WebSite();
    CUpdateDialogHooks dialog;
    dialog.installSettings = [this] {
        CUpdateInstallSettings install;
        install.updatesFolder = updatesFolder_;
        install.connection = CVersionService(ServiceConfig()).Connection();
        install.publisher = settings_.publisher;
        // Passes the address of a member, so this object must outlive any install that uses it.
        install.launcher = &launcher_;
        return install;
    };
    dialog.declineVersion = [](int versionHash) {
        GetSettingsFile().SetInt(settings_keys::kNoUpdateVerHash, versionHash);
        GetSettingsFile().Save(false);
    };
    dialog.checkOnline = [](wxWindow*) { return CheckOnline(true); };
    dialog.webSite = site;
    dialog.texts.productTitle = ServiceString(res::IDS_PRODUCT_TITLE);
    dialog.texts.brandName = ServiceString(res::IDS_BRAND_NAME);
    dialog.texts.supportEmail = ServiceString(res::IDS_SUPPORT_EMAIL);
    // The owner window is looked up on each call, so it may be set or changed after construction.
    ui_ = std::make_unique<CWxCheckUi>([this] { return owner_.load(); }, std::move(dialog));

    CUpdateCheckHooks hooks;
    hooks.serviceConfig = [this] { return ServiceConfig(); };
    hooks.declinedHash = [] { return GetSettingsFile().GetInt(settings_keys::kNoUpdateVerHash); };
    hooks.webSite = site;
    checker_ = std::make_unique<CUpdateCheck>(std::move(hooks), ui_.get());

    session_.SetUpdateServices(checker_.get());
    session_.SetExtraBusyCheck([this] { return checker_->IsBusy(); });
}

// The session lets go of the checker first, so it cannot call into a destroyed object. The checker
// then drops its UI pointer and is destroyed while `ui_` still exists.
CAppUpdates::~CAppUpdates() {
    session_.SetExtraBusyCheck({});
    session_.SetUpdateServices(nullptr);
    checker_->SetUi(nullptr);
    checker_.reset();
}

// Put together afresh on each call. `host` keeps its default unless the variable is set and not
// empty.
CVersionServiceConfig CAppUpdates::ServiceConfig() const {
    CVersionServiceConfig config;
    config.connection = session_.GetInternetSettings();
    // A service named by MISSIVANT_SERVICE_URL (a local simulator) answers the
    // version calls too; otherwise they go to the product's web host.
    if (const char* url = std::getenv("MISSIVANT_SERVICE_URL"); url && *url)
        config.host = config.connection.host;
    config.securityToken = settings_.securityToken;
    config.userName = GetSettingsFile().GetUsername();
    config.server = GetServiceContext().GetApiHost();
    config.brandCode = GetServiceContext().GetBrandCode();
    return config;
}

void CAppUpdates::OnCheckForUpdates() {
    if (CheckOnline(true)) checker_->CheckForUpdates(false);
}

}  // namespace missivant
