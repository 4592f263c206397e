/*
 * Finds the program's folder, prepares the folders of a profile and builds the connection settings
 * for service calls. The settings are read from the shared settings file at each call, so the
 * profile's values must be loaded by then. The installed credentials prompt is the only state kept
 * here, and a mutex guards it.
 */
#include "account/ProfileFolders.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "gateway/ServiceContext.h"
#include "platform/AtomicFile.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace fs = std::filesystem;

std::string GetProgramFolder() {
    std::error_code ec;
    // The link names the running binary itself, whatever the working directory or the way it was
    // started.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

// An empty data folder skips the creation and ends in the second message. On failure `folders`
// keeps the paths worked out so far, so only the result tells whether they are usable.
bool PrepareProfileFolders(const std::string& dataFolder, CProfileFolders& folders) {
    folders = {};
    folders.program = GetProgramFolder();
    folders.data = dataFolder;
    if (!folders.data.empty()) {
        folders.messages = GetMessagesFolder(folders.data);
        folders.backup = (fs::path(folders.data) / "Backup").string();
        // The profile folder comes first because the other two lie inside it.
        for (const std::string& folder : {folders.data, folders.messages, folders.backup}) {
            std::error_code ec;
            if (fs::is_directory(folder, ec)) continue;
            if (!CreatePrivateFolder(folder, &ec)) {
                MessageBoxes().Show(
                    "Missivant was unable to create the following path. Please report this message to "
                    "support.\n\n" +
                        folder,
                    BoxIcon::None);
                return false;
            }
        }
    }
    std::error_code ec;
    if (folders.data.empty() || folders.program.empty() || !fs::is_directory(folders.data, ec) ||
        !fs::is_directory(folders.program, ec) || !fs::is_directory(folders.backup, ec)) {
        MessageBoxes().Show(
            "Unable to determine the path to the current folder/application data folder. Program Ending.",
            BoxIcon::Error);
        return false;
    }
    return true;
}

namespace {

// Guards g_prompt, which may be set on one thread while another builds settings.
std::mutex g_promptMutex;
ProxyCredentialsPrompt g_prompt;

}  // namespace

void SetProxyCredentialsPrompt(ProxyCredentialsPrompt prompt) {
    std::lock_guard lock(g_promptMutex);
    g_prompt = std::move(prompt);
}

CInternetSettings MakeInternetSettings() {
    namespace keys = settings_keys;
    CSettingsFile& file = GetSettingsFile();
    CInternetSettings s;
    s.host = GetServiceContext().GetApiHost();
    s.port = file.GetIdealPortNo();
    s.accessType = file.GetInt(keys::kInternetAccessType);
    s.proxyUserName = file.GetValue(keys::kProxyUsername);
    s.proxyPassword = file.GetValue(keys::kProxyPassword);
    s.proxyAddress = file.GetValue(keys::kProxyAddress);
    s.proxyPort = file.GetInt(keys::kProxyPort);
    s.secure = file.GetUseSSL() != 0;
    s.keepAlive = file.GetInt(keys::kKeepAlive) != 0;
    s.promptForProxyCredentials = file.GetInt(keys::kPromptProxyCR) != 0;
    // Stored credentials are dropped here, so the prompt is the only source of them in this mode.
    if (s.promptForProxyCredentials) {
        s.proxyUserName.clear();
        s.proxyPassword.clear();
        std::lock_guard lock(g_promptMutex);
        s.proxyCredentialsPrompt = g_prompt;
    }
    // Applied last, so that what the override address sets wins over the values from the settings
    // file.
    ServiceUrl url;
    if (GetServiceContext().GetServiceUrlOverride(url)) ApplyServiceUrl(url, s);
    return s;
}

}  // namespace missivant
