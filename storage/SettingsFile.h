// CSettingsFile: the named values of the open profile, kept in `settings.dat` of
// the profile's data folder (the previous generation in `settings.bak`). There is
// one object for the process (GetSettingsFile); every subsystem and every worker
// thread reads and writes settings through it. It also remembers the profile's
// data folder and the profiles root, and hands out the local message ids.
//
// One store: the map of key to value text is the only truth. The typed accessors
// (GetUseSSL, SetIdealPortNo, ...) read and write the map under their keys and apply
// their defaults when a key is absent or empty, so a typed key set by name is seen
// by its typed getter and saved, and the other way round.
//
// Keys are cut to their first 29 bytes (on a character boundary) by every accessor,
// so the few longer keys still find their value after a reload.
//
// One re-entrant lock (GetLock) guards the map and the folders; every operation
// takes it for its whole run, file work included. A caller that reads, changes and
// writes a value as one step holds it around the step (Lock()).
//
// File format (settings.dat and settings.bak): a sequence of 88-byte records, one
// per key, nothing before the first; all numbers little-endian.
//
//   offset size field
//   0      4    record marker 15769 (0x3D99)
//   4      30   key, scrambled, NUL-terminated (at most 29 bytes), NUL-padded
//   34     1    continuation number: 0 for the first record of a value
//   35     50   value, scrambled, NUL-terminated (at most 49 bytes), NUL-padded
//   85     3    zero
//
// A value longer than 49 bytes is cut on character boundaries into pieces of at most
// 49 bytes: the first in a record with continuation number 0, each further piece in
// the record that follows it, under the same key, numbered 1, 2, ... (older files
// have 0 there always). Values longer than kMaxValueBytes are refused.
//
// The scramble adds kScrambleOffset to each byte of key and value text (modulo 256);
// reading subtracts it. Text is UTF-8, whose bytes never include 256 - offset, so no
// stored byte becomes NUL. It only keeps the texts from being read at a glance.
//
// Older form, read but never written: 50-byte entries, each a scrambled
// NUL-terminated text "name|value".
//
// Saving writes a complete new file through a temporary file and rename; the
// previous file, when it is readable, is kept as settings.bak. Files are 0600.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace missivant {

namespace fs = std::filesystem;

class ISecretStore;

// Keys of the settings file.
namespace settings_keys {
// Typed keys.
inline constexpr std::string_view kLastUsedMessageID = "LastUsedMessageID";
inline constexpr std::string_view kSenderIdEnabled = "senderid_enabled";
inline constexpr std::string_view kLastUsedGroupID = "LastUsedGroupID";
inline constexpr std::string_view kLastVT2InboxMessageID = "LastVT2InboxMessageID";
inline constexpr std::string_view kVantiroLinkID = "VantiroLinkID";
inline constexpr std::string_view kContactItemCount = "ContactItemCount";
inline constexpr std::string_view kInboxItemCount = "InboxItemCount";
inline constexpr std::string_view kSentboxItemCount = "SentboxItemCount";
inline constexpr std::string_view kDeletedItemCount = "DeletedItemCount";
inline constexpr std::string_view kCellPhoneNo = "CellPhoneNo";
inline constexpr std::string_view kConcatenationEnabled = "concatenation_enabled";
inline constexpr std::string_view kConcatenationMaxParts = "concatenation_maxparts";
inline constexpr std::string_view kCountryShortCode = "CountryShortCode";
inline constexpr std::string_view kSelectedServer = "SelectedServer";
inline constexpr std::string_view kUpperCreditLevel = "UpperCreditLevel";
inline constexpr std::string_view kLowerCreditLevel = "LowerCreditLevel";
inline constexpr std::string_view kLowCreditWarnLevel = "LowCreditWarnLevel";
inline constexpr std::string_view kPassword = "Password";
inline constexpr std::string_view kCountryCode = "CountryCode";
inline constexpr std::string_view kLastInboxMessageID = "LastInboxMessageID";
inline constexpr std::string_view kUseSSL = "UseSSL";
inline constexpr std::string_view kIdealPortNo = "IdealPortNo";
inline constexpr std::string_view kAvailableCredits = "AvailableCredits";
inline constexpr std::string_view kLastVersionCheck = "LastVersionCheck";
inline constexpr std::string_view kLastVantiro2MessageID = "LastVantiro2MessageID";
inline constexpr std::string_view kUsername = "Username";
inline constexpr std::string_view kLastResponseID = "LastResponseID";
inline constexpr std::string_view kRegistered = "Registered";
// Keys used by name.
inline constexpr std::string_view kFirstTime = "FirstTime";
inline constexpr std::string_view kAutoCompact = "AutoCompact";
inline constexpr std::string_view kAutoSignon = "AutoSignon";
inline constexpr std::string_view kMinimizeAtStartup = "MinimizeAtStartup";
inline constexpr std::string_view kRememberPassword = "RememberPassword";
inline constexpr std::string_view kCurrentFileset = "current_fileset";
inline constexpr std::string_view kWarnWhenCreditsLow = "WarnWhenCreditsLow";
inline constexpr std::string_view kCreditCountValid = "CreditCountValid";
inline constexpr std::string_view kDisableInboxNotifications = "DisableInboxNotifications";
inline constexpr std::string_view kDontPlayInboxSound = "dontPlayInboxSound";
inline constexpr std::string_view kDontPlayInboxConversationSound = "dontPlayInboxConversationSound";
inline constexpr std::string_view kSoundFileNotify = "soundFileNotify";
inline constexpr std::string_view kStdSignature = "StdSignature";
inline constexpr std::string_view kUseStdSignature = "UseStdSignature";
inline constexpr std::string_view kPrsSignature = "PrsSignature";
inline constexpr std::string_view kUsePrsSignature = "UsePrsSignature";
inline constexpr std::string_view kDontWarnOnXGSM = "DontWarnOnXGSM";
inline constexpr std::string_view kDontShowComposeOptions = "DontShowComposeOptions";
inline constexpr std::string_view kTTC_Compose = "TTC_Compose";
inline constexpr std::string_view kTTC_ComposeSID = "TTC_ComposeSID";
inline constexpr std::string_view kTTC_RemindMe = "TTC_RemindMe";
inline constexpr std::string_view kTTC_Systray = "TTC_Systray";
inline constexpr std::string_view kDefaultSenderId = "default_senderid";
inline constexpr std::string_view kVTSenderID = "VTSenderID";
inline constexpr std::string_view kInternetAccessType = "InternetAccessType";
inline constexpr std::string_view kProxyAddress = "ProxyAddress";
inline constexpr std::string_view kProxyPort = "ProxyPort";
inline constexpr std::string_view kProxyUsername = "ProxyUsername";
inline constexpr std::string_view kProxyPassword = "ProxyPassword";
inline constexpr std::string_view kPromptProxyCR = "PromptProxyCR";
inline constexpr std::string_view kKeepAlive = "KeepAlive";
inline constexpr std::string_view kOutlookProfile = "OutlookProfile";
inline constexpr std::string_view kOutlookProfilePassword = "OutlookProfilePassword";
inline constexpr std::string_view kOutlookAutoload = "outlook_autoload";
inline constexpr std::string_view kOutlookLoadExtended = "outlook_loadextended";
inline constexpr std::string_view kXdbAutoload = "xdb_autoload";
inline constexpr std::string_view kXC = "XC";
inline constexpr std::string_view kXG = "XG";
inline constexpr std::string_view kFirstName = "FirstName";
inline constexpr std::string_view kSurname = "Surname";
inline constexpr std::string_view kEMailAddress = "EMailAddress";
inline constexpr std::string_view kTimeZone = "TimeZone";
inline constexpr std::string_view kQuorvexAccount = "QuorvexAccount";
inline constexpr std::string_view kSequenceID = "sequenceID";
inline constexpr std::string_view kLumicardFileSet = "LumicardFileSet";
inline constexpr std::string_view kNoUpdateVerHash = "NoUpdateVerHash";
inline constexpr std::string_view kRegisteredVerHash = "RegisteredVerHash";
inline constexpr std::string_view kDontPromptAddGroupContacts = "DontPrompt_AddGroupContacts";
inline constexpr std::string_view kDontPromptRemoveGroupContacts = "DontPrompt_RemoveGroupContacts";
inline constexpr std::string_view kDontInformAddGroupContacts = "DontInform_AddGroupContacts";
inline constexpr std::string_view kDontInformRemoveGroupContacts = "DontInform_RemoveGroupContacts";
}  // namespace settings_keys

class CSettingsFile {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view kFileName = "settings.dat";
    static constexpr std::string_view kBackupName = "settings.bak";
    static constexpr std::uint32_t kMarker = 15769;
    static constexpr std::size_t kRecordSize = 88;
    static constexpr std::size_t kKeyOffset = 4;
    static constexpr std::size_t kKeyWidth = 30;
    static constexpr std::size_t kKeyMaxBytes = 29;
    static constexpr std::size_t kContinuationOffset = 34;
    static constexpr std::size_t kValueOffset = 35;
    static constexpr std::size_t kValueWidth = 50;
    static constexpr std::size_t kValueMaxBytes = 49;
    static constexpr std::size_t kOldEntrySize = 50;
    static constexpr std::uint8_t kScrambleOffset = 5;
    static constexpr std::size_t kMaxValueBytes = 8192;

    CSettingsFile() = default;
    CSettingsFile(const CSettingsFile&) = delete;
    CSettingsFile& operator=(const CSettingsFile&) = delete;

    // The lock of the object, re-entrant for the thread that holds it.
    std::recursive_mutex& GetLock() const { return mutex_; }
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }

    // --- Named values -----------------------------------------------------------
    // map[key] = text. Refused (false, map unchanged) when the key is empty, either is
    // not UTF-8 text, or holds a NUL, or the text is longer than kMaxValueBytes.
    bool SetValue(std::string_view key, std::string_view text);
    // map[key] = "%d" of the number (three names, one behaviour).
    void SetInt(std::string_view key, std::int32_t value);
    void SetLong(std::string_view key, std::int32_t value) { SetInt(key, value); }
    void SetBool(std::string_view key, std::int32_t value) { SetInt(key, value); }
    // map[key] = "%f" of the number.
    void SetFloat(std::string_view key, float value);
    // The stored text; empty when the key is absent.
    std::string GetValue(std::string_view key) const;
    // 0 when absent or empty, else the leading decimal number of the text.
    std::int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    bool HasValue(std::string_view key) const;
    // A copy of every value (for tests and tools).
    Map GetAllValues() const;

    // --- File -------------------------------------------------------------------
    // Reads settings.dat of the data folder into the map (adding to and replacing what
    // it holds); when that file is unreadable, empties the map and reads settings.bak.
    // FALSE when the data folder is missing or neither file can be read.
    bool Load();
    // Writes every value to settings.dat of the data folder (the previous file kept as
    // settings.bak). FALSE, writing nothing, unless the user name is set and the data
    // folder's last component equals it (case ignored). Without `force` nothing is
    // written, and TRUE returned, while no profile is open.
    bool Save(bool force);
    // Empties the map (the reply-link link id and last response id keep their values);
    // forgets the data folder when asked. TRUE.
    bool Clear(bool forgetFolder);
    // TRUE when neither settings.dat nor settings.bak of the data folder holds data
    // (missing, shorter than 51 bytes, or its first 50 bytes all zero); FALSE when one
    // holds data or cannot be read. Touches nothing of the object.
    bool IsSettingsFileEmpty() const;
    static bool IsSettingsFileEmpty(const fs::path& folder);

    // The next local message id, saved at once (unforced save); FALSE when the save
    // fails or no free id is left. Ids are counter x 100000 + a seconds part fixed at
    // the last reseed (the local time of day, 86400 for midnight, never 0); an id whose
    // side files exist in the Messages folder is skipped.
    bool GetNextMessageID(std::int32_t& id);

    // --- Folders ----------------------------------------------------------------
    // The profile's data folder, kept without a trailing '/'; empty forgets it.
    void SetDataFolder(const std::string& folder);
    std::string GetDataFolder() const;
    void SetProfilesRoot(const std::string& folder);
    std::string GetProfilesRoot() const;

    // --- Collaborators ----------------------------------------------------------
    // Answers whether a profile is open (the profile manager); none installed: no profile
    // is open. Called under the settings lock: it must not wait for anything that the
    // holder of a settings call may hold.
    void SetProfileOpenCheck(std::function<bool()> check);
    // The store that keeps passwords instead of the file; nullptr: the file keeps them.
    void SetSecretStore(ISecretStore* store);
    // With a secret store installed, moves the passwords that settings.dat or
    // settings.bak of the loaded profile still hold (kept there before the store was
    // there) into the store: the settings are saved twice, so the backup copy holds
    // no password either. A password the store refuses stays in the file. True when
    // nothing was left to move or the saves succeeded.
    bool MoveSecretsToStore();

    // --- Typed values -----------------------------------------------------------
    std::string GetUsername() const;  // trimmed
    void SetUsername(std::string_view name);
    std::string GetPassword() const;  // trimmed
    void SetPassword(std::string_view password);
    std::string GetCountryCode() const { return GetValue(settings_keys::kCountryCode); }
    void SetCountryCode(std::string_view code) { SetValue(settings_keys::kCountryCode, code); }
    // Seconds since 1970 UTC; 2000-01-01 00:00 local time when never set.
    std::int64_t GetLastVersionCheck() const;
    void SetLastVersionCheck(std::int64_t time);
    std::int32_t IsConcatenationEnabled() const { return GetInt(settings_keys::kConcatenationEnabled); }
    void SetConcatenationEnabled(std::int32_t on) { SetInt(settings_keys::kConcatenationEnabled, on); }
    std::int32_t GetConcatenationMaxParts() const { return GetInt(settings_keys::kConcatenationMaxParts); }
    void SetConcatenationMaxParts(std::int32_t n) { SetInt(settings_keys::kConcatenationMaxParts, n); }
    std::int32_t IsRegistered() const { return GetInt(settings_keys::kRegistered); }
    void SetRegistered(std::int32_t on) { SetInt(settings_keys::kRegistered, on); }
    // 1 when never set.
    std::int32_t GetUseSSL() const;
    void SetUseSSL(std::int32_t on) { SetInt(settings_keys::kUseSSL, on); }
    // 443 when never set; -1 means the default port of each call.
    std::int32_t GetIdealPortNo() const;
    void SetIdealPortNo(std::int32_t port) { SetInt(settings_keys::kIdealPortNo, port); }
    std::int32_t GetLastInboxMessageID() const { return GetInt(settings_keys::kLastInboxMessageID); }
    void SetLastInboxMessageID(std::int32_t id) { SetInt(settings_keys::kLastInboxMessageID, id); }
    float GetAvailableCredits() const { return GetFloat(settings_keys::kAvailableCredits); }
    void SetAvailableCredits(float credits) { SetFloat(settings_keys::kAvailableCredits, credits); }
    std::int32_t GetLastUsedMessageID() const { return GetInt(settings_keys::kLastUsedMessageID); }
    void SetLastUsedMessageID(std::int32_t id) { SetInt(settings_keys::kLastUsedMessageID, id); }
    std::int32_t GetLastResponseID() const { return GetInt(settings_keys::kLastResponseID); }
    void SetLastResponseID(std::int32_t id) { SetInt(settings_keys::kLastResponseID, id); }
    // Custom field names 1..5; "Custom 1" ... "Custom 5" when never set.
    std::string GetCustomFieldName(int index) const;
    void SetCustomFieldName(int index, std::string_view name);
    std::int32_t GetSenderIdEnabled() const { return GetInt(settings_keys::kSenderIdEnabled); }
    void SetSenderIdEnabled(std::int32_t on) { SetInt(settings_keys::kSenderIdEnabled, on); }
    std::int32_t GetLastUsedGroupID() const { return GetInt(settings_keys::kLastUsedGroupID); }
    void SetLastUsedGroupID(std::int32_t id) { SetInt(settings_keys::kLastUsedGroupID, id); }
    std::int32_t GetLastVT2InboxMessageID() const { return GetInt(settings_keys::kLastVT2InboxMessageID); }
    void SetLastVT2InboxMessageID(std::int32_t id) { SetInt(settings_keys::kLastVT2InboxMessageID, id); }
    std::int32_t GetVantiroLinkID() const { return GetInt(settings_keys::kVantiroLinkID); }
    void SetVantiroLinkID(std::int32_t id) { SetInt(settings_keys::kVantiroLinkID, id); }
    std::int32_t GetLastVantiro2MessageID() const { return GetInt(settings_keys::kLastVantiro2MessageID); }
    void SetLastVantiro2MessageID(std::int32_t id) { SetInt(settings_keys::kLastVantiro2MessageID, id); }
    std::int32_t GetContactItemCount() const { return GetInt(settings_keys::kContactItemCount); }
    void SetContactItemCount(std::int32_t n) { SetInt(settings_keys::kContactItemCount, n); }
    std::int32_t GetInboxItemCount() const { return GetInt(settings_keys::kInboxItemCount); }
    void SetInboxItemCount(std::int32_t n) { SetInt(settings_keys::kInboxItemCount, n); }
    std::int32_t GetSentboxItemCount() const { return GetInt(settings_keys::kSentboxItemCount); }
    void SetSentboxItemCount(std::int32_t n) { SetInt(settings_keys::kSentboxItemCount, n); }
    std::int32_t GetDeletedItemCount() const { return GetInt(settings_keys::kDeletedItemCount); }
    void SetDeletedItemCount(std::int32_t n) { SetInt(settings_keys::kDeletedItemCount, n); }
    std::string GetCellPhoneNo() const { return GetValue(settings_keys::kCellPhoneNo); }
    void SetCellPhoneNo(std::string_view number) { SetValue(settings_keys::kCellPhoneNo, number); }
    std::string GetCountryShortCode() const { return GetValue(settings_keys::kCountryShortCode); }
    void SetCountryShortCode(std::string_view code) { SetValue(settings_keys::kCountryShortCode, code); }
    std::string GetSelectedServer() const { return GetValue(settings_keys::kSelectedServer); }
    void SetSelectedServer(std::string_view server) { SetValue(settings_keys::kSelectedServer, server); }
    std::int32_t GetUpperCreditLevel() const { return GetInt(settings_keys::kUpperCreditLevel); }
    void SetUpperCreditLevel(std::int32_t n) { SetInt(settings_keys::kUpperCreditLevel, n); }
    std::int32_t GetLowerCreditLevel() const { return GetInt(settings_keys::kLowerCreditLevel); }
    void SetLowerCreditLevel(std::int32_t n) { SetInt(settings_keys::kLowerCreditLevel, n); }
    std::int32_t GetLowCreditWarnLevel() const { return GetInt(settings_keys::kLowCreditWarnLevel); }
    void SetLowCreditWarnLevel(std::int32_t n) { SetInt(settings_keys::kLowCreditWarnLevel, n); }

    // --- Format helpers (public for tests) --------------------------------------
    static std::string ScrambleString(std::string_view text);
    static std::string UnscrambleString(std::string_view text);
    // A key as every accessor uses it: its first 29 bytes, cut on a character boundary.
    static std::string NormalizeKey(std::string_view key);
    // The records of one value: one 88-byte record, or more for a value over 49 bytes.
    static std::string PackRecords(std::string_view key, std::string_view value);
    // The whole file image of `values`.
    static std::string PackFile(const Map& values);
    // Reads a file image in either form into `out` (adding and replacing); false when
    // a record is damaged. Entries read before the damage stay in `out`.
    static bool ParseFile(std::string_view data, Map& out);
    // 2000-01-01 00:00 local time, in seconds since 1970 UTC.
    static std::int64_t LocalTime2000();

private:
    bool SetNormalized(std::string key, std::string_view text);
    void LookUpSecrets();
    Map ValuesForFile();

    mutable std::recursive_mutex mutex_;
    Map values_;
    std::string dataFolder_;
    std::string profilesRoot_;
    std::function<bool()> profileOpen_;
    ISecretStore* secrets_ = nullptr;
    // What the secret store was last given, by data folder and key.
    std::map<std::string, std::string> keptSecrets_;
};

// The one settings file of the process; created on the first call.
CSettingsFile& GetSettingsFile();

}  // namespace missivant
