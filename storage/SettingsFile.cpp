/*
 * Keeps settings as a map of text values and moves them between memory and two files in the data
 * folder. Setters funnel through SetNormalized, which checks a text before it enters the map;
 * getters copy the text out and convert it on each call. Load parses a file into a scratch map,
 * merges that into the live one and then asks the secret store for passwords still missing. Save
 * goes the other way: ValuesForFile filters the passwords, PackFile builds the image and an atomic
 * write replaces the file. Load needs the data folder set first, and Save also needs a matching
 * user name.
 */
#include "storage/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "storage/FileUtils.h"
#include "storage/SecretStore.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

namespace keys = settings_keys;

// The same six characters that isspace accepts in the C locale, so number parsing skips what atoi
// would skip.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// The keys whose values are passwords.
constexpr std::string_view kSecretKeys[] = {keys::kPassword, keys::kProxyPassword,
                                            keys::kOutlookProfilePassword};

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds only a to z, whatever the locale; accented letters in UTF-8 must match byte for byte.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// The last component of a folder path, trailing '/' ignored.
std::string_view LastComponent(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // With the trailing slashes gone, "/data/anna//" gives "anna"; the root "/" is kept by the
    // loop above and gives an empty name here.
    const auto slash = folder.rfind('/');
    return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

// The leading decimal number of a text (blanks and a sign first), as the C library's
// atoi reads it, held within 32 bits.
std::int64_t LeadingNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    std::size_t i = 0;
    while (i < text.size() && kBlanks.find(text[i]) != std::string_view::npos) ++i;
    bool negative = false;
    // At most one sign is consumed, so "+-5" stops before any digit and reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Past `limit` more digits only make the number larger, so the reading stops there.
    const std::int64_t limit = (high > -low ? high : -low) + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // For the 32-bit range limit is 2147483649, so a value above 214748364 with another digit
        // to come is already out of range. Testing before the multiplication keeps the 64-bit
        // arithmetic from overflowing.
        if (value > limit / 10) {
            value = limit;
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    // Out-of-range numbers stick to the nearest bound: "2147483648" reads as 2147483647, and
    // "-9999999999" reaches -2147483649 above and becomes -2147483648.
    return value < low ? low : value > high ? high : value;
}

// The text in a narrow field up to its first NUL (at most `width` bytes), unscrambled;
// text that is not UTF-8 (an older file) is read as Windows-1252.
std::string ReadScrambledField(const std::uint8_t* field, std::size_t width) {
    // The terminator is looked for in the stored bytes, before unscrambling, because the zero
    // padding is not scrambled. A field without a NUL is read to its full width.
    std::size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    std::string text =
        CSettingsFile::UnscrambleString(std::string_view(reinterpret_cast<const char*>(field), n));
    // The encoding can only be judged on the unscrambled text, since the shift changes the bytes
    // that make UTF-8 valid.
    return IsValidUtf8(text) ? text : Utf8FromWindows1252(text);
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Rebuilds values from consecutive records, remembering the key and number of the last piece. A
// value of 100 ASCII bytes arrives as pieces of 49, 49 and 2 bytes numbered 0, 1 and 2, and is
// joined in that order.
bool ParseCurrentForm(std::string_view data, CSettingsFile::Map& out) {
    std::string lastKey;
    // Starting at -1 makes a file that opens with a continuation fail: the expected number would
    // be 0, which a continuation never has.
    int lastPiece = -1;
    // Fewer than 88 bytes left over at the end are ignored and do not count as damage.
    for (std::size_t pos = 0; pos + CSettingsFile::kRecordSize <= data.size();
         pos += CSettingsFile::kRecordSize) {
        const auto* rec = reinterpret_cast<const std::uint8_t*>(data.data() + pos);
        if (GetU32(rec) != CSettingsFile::kMarker) return false;
        std::string key = CSettingsFile::NormalizeKey(
            ReadScrambledField(rec + CSettingsFile::kKeyOffset, CSettingsFile::kKeyWidth));
        std::string value = ReadScrambledField(rec + CSettingsFile::kValueOffset, CSettingsFile::kValueWidth);
        const int piece = rec[CSettingsFile::kContinuationOffset];
        if (piece == 0) {
            // Number 0 starts the value afresh, so a key that occurs twice ends with its later
            // value. The key is moved away only after this use.
            out[key] = std::move(value);
            lastKey = std::move(key);
            lastPiece = 0;
        } else {
            // A continuation belongs right after the piece before it, under the same key.
            if (piece != lastPiece + 1 || key != lastKey) return false;
            out[key] += value;
            lastPiece = piece;
        }
    }
    return true;
}

bool ParseOlderForm(std::string_view data, CSettingsFile::Map& out) {
    // Data shorter than one entry passes with nothing read, so callers must also test whether the
    // map is empty.
    for (std::size_t pos = 0; pos + CSettingsFile::kOldEntrySize <= data.size();
         pos += CSettingsFile::kOldEntrySize) {
        const std::string text = ReadScrambledField(reinterpret_cast<const std::uint8_t*>(data.data() + pos),
                                                    CSettingsFile::kOldEntrySize);
        // Only the first bar splits the entry; later ones belong to the value, so "Name|a|b" gives
        // the value "a|b" under "Name".
        const auto bar = text.find('|', 1);
        if (text.empty() || !IsAsciiLetter(text[0]) || bar == std::string::npos) return false;
        out[CSettingsFile::NormalizeKey(text.substr(0, bar))] = text.substr(bar + 1);
    }
    return true;
}

// Whether a local message id is taken by side files left in the Messages folder.
bool MessageSideFilesExist(const std::string& dataFolder, std::int32_t id) {
    const std::string base =
        CombinePath(GetMessagesFolder(dataFolder), MakeMessageBaseName(static_cast<std::uint32_t>(id)));
    // Either file is enough to make the id unusable, as a new message would share its base name.
    return FileExists(MakeMessageRecipientFileName(base)) || FileExists(MakeRecipientFileName(base));
}

// Reads a whole settings file; `exists` tells whether it was there at all.
bool ReadSettingsFile(const fs::path& path, std::string& data, bool& exists) {
    std::error_code ec;
    exists = fs::exists(path, ec);
    data.clear();
    // A missing file is a success with empty data, while an error in finding out whether it exists
    // is a failure. Callers need both results to tell the two apart.
    if (!exists) return !ec;
    return fs::is_regular_file(path, ec) && ReadWholeFile(path, data);
}

}  // namespace

// --- Format ------------------------------------------------------------------

std::string CSettingsFile::ScrambleString(std::string_view text) {
    std::string out(text);
    // Going through an unsigned byte makes the sum wrap the same way whether char is signed or
    // not: 'A' (65) becomes 70, and 0xC3 (195) becomes 200.
    for (auto& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) + kScrambleOffset);
    return out;
}

std::string CSettingsFile::UnscrambleString(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) - kScrambleOffset);
    return out;
}

std::string CSettingsFile::NormalizeKey(std::string_view key) {
    // Cutting at the NUL matches what a reload would see, because the key field ends at its first
    // NUL.
    const auto nul = key.find('\0');
    if (nul != std::string_view::npos) key = key.substr(0, nul);
    // "DontInform_RemoveGroupContacts" has 30 bytes and loses its final "s" here. Two keys that
    // agree in their first 29 bytes share one value.
    return std::string(CutUtf8(key, kKeyMaxBytes));
}

std::string CSettingsFile::PackRecords(std::string_view key, std::string_view value) {
    const std::string scrambledKey = ScrambleString(CutUtf8(key, kKeyMaxBytes));
    std::string out;
    int piece = 0;
    // The body runs at least once, so an empty value still gets a record and its key survives a
    // reload.
    do {
        // The cut must come before scrambling, because scrambled bytes no longer show where a
        // character begins.
        const std::string_view part = CutUtf8(value, kValueMaxBytes);
        value.remove_prefix(part.size());
        // Zeroing the record supplies the NUL after key and value as well as the padding; the
        // copies below fill at most 29 of 30 and 49 of 50 bytes.
        std::uint8_t rec[kRecordSize] = {};
        PutU32(rec, kMarker);
        std::memcpy(rec + kKeyOffset, scrambledKey.data(), scrambledKey.size());
        // The number must fit one byte. Cutting on character boundaries costs a piece at most 3
        // bytes, so 8192 bytes need no more than 179 pieces, numbered up to 178.
        rec[kContinuationOffset] = static_cast<std::uint8_t>(piece++);
        const std::string scrambled = ScrambleString(part);
        std::memcpy(rec + kValueOffset, scrambled.data(), scrambled.size());
        out.append(reinterpret_cast<const char*>(rec), kRecordSize);
    } while (!value.empty());
    return out;
}

std::string CSettingsFile::PackFile(const Map& values) {
    std::string out;
    // The map is sorted by key, so equal maps give identical file images.
    for (const auto& [key, value] : values) out += PackRecords(key, value);
    return out;
}

bool CSettingsFile::ParseFile(std::string_view data, Map& out) {
    // The marker is stored as the bytes 99 3D 00 00 (hex). An older entry cannot start that way:
    // 0x99 less the offset is 0x94, which is no ASCII letter.
    if (data.size() >= kRecordSize && GetU32(reinterpret_cast<const std::uint8_t*>(data.data())) == kMarker)
        return ParseCurrentForm(data, out);
    return ParseOlderForm(data, out);
}

std::int64_t CSettingsFile::LocalTime2000() {
    std::tm tm{};
    // tm_year counts from 1900, and the zeroed tm_mon already means January; tm_mday counts from 1
    // and has to be set.
    tm.tm_year = 100;
    tm.tm_mday = 1;
    return FromLocalTime(tm);
}

// --- Named values --------------------------------------------------------------

bool CSettingsFile::SetNormalized(std::string key, std::string_view text) {
    // The one gate into the map for the setters; the key must already be normalized. The size
    // limit applies to the text before trimming, and a refusal leaves the old value in place.
    if (key.empty() || !IsValidUtf8(key) || text.size() > kMaxValueBytes || !IsValidUtf8(text) ||
        text.find('\0') != std::string_view::npos)
        return false;
    // Declared outside the block because text becomes a view of it and is read again when the
    // value is stored.
    std::string trimmed;
    if (key == keys::kUsername || key == keys::kPassword) {
        trimmed = TrimBlanks(text);
        text = trimmed;
    }
    std::lock_guard lock(mutex_);
    values_[std::move(key)] = std::string(text);
    return true;
}

bool CSettingsFile::SetValue(std::string_view key, std::string_view text) {
    return SetNormalized(NormalizeKey(key), text);
}

void CSettingsFile::SetInt(std::string_view key, std::int32_t value) {
    SetNormalized(NormalizeKey(key), std::to_string(value));
}

void CSettingsFile::SetFloat(std::string_view key, float value) {
    char buf[64];
    // to_chars writes a point whatever the locale, so 12.5 is stored as "12.500000". The largest
    // float needs 39 digits, a sign, a point and 6 decimals, 47 characters in all, which fits the
    // buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    SetNormalized(NormalizeKey(key), std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::string CSettingsFile::GetValue(std::string_view key) const {
    const std::string k = NormalizeKey(key);
    std::lock_guard lock(mutex_);
    const auto it = values_.find(k);
    // Returns a copy, which stays valid after the lock is released. An absent key and an empty
    // value look alike here; HasValue tells them apart.
    return it == values_.end() ? std::string() : it->second;
}

bool CSettingsFile::HasValue(std::string_view key) const {
    const std::string k = NormalizeKey(key);
    std::lock_guard lock(mutex_);
    return values_.count(k) != 0;
}

std::int32_t CSettingsFile::GetInt(std::string_view key) const {
    return static_cast<std::int32_t>(LeadingNumber(GetValue(key), INT32_MIN, INT32_MAX));
}

float CSettingsFile::GetFloat(std::string_view key) const {
    const std::string text = GetValue(key);
    std::string_view s = text;
    while (!s.empty() && kBlanks.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Trailing text is ignored, so "12.5 left" gives 12.5; a text without a number, or one beyond
    // the range of double, gives 0.
    return r.ec == std::errc() ? static_cast<float>(value) : 0.0f;
}

CSettingsFile::Map CSettingsFile::GetAllValues() const {
    std::lock_guard lock(mutex_);
    return values_;
}

// --- Typed values --------------------------------------------------------------

std::string CSettingsFile::GetUsername() const {
    // Trimmed again on reading because Load puts file values into the map without going through
    // SetNormalized.
    return TrimBlanks(GetValue(keys::kUsername));
}
void CSettingsFile::SetUsername(std::string_view name) {
    SetValue(keys::kUsername, name);
}
std::string CSettingsFile::GetPassword() const {
    return TrimBlanks(GetValue(keys::kPassword));
}
void CSettingsFile::SetPassword(std::string_view password) {
    SetValue(keys::kPassword, password);
}

std::int32_t CSettingsFile::GetUseSSL() const {
    // Held across both reads so that no other thread can change the value between the test and the
    // conversion; the inner calls re-enter the lock. A stored "0" is not empty and therefore stays
    // 0.
    std::lock_guard lock(mutex_);
    return GetValue(keys::kUseSSL).empty() ? 1 : GetInt(keys::kUseSSL);
}

std::int32_t CSettingsFile::GetIdealPortNo() const {
    std::lock_guard lock(mutex_);
    return GetValue(keys::kIdealPortNo).empty() ? 443 : GetInt(keys::kIdealPortNo);
}

std::int64_t CSettingsFile::GetLastVersionCheck() const {
    // The file holds seconds after the start of 2000, local time: "86400" means midnight of 2
    // January 2000. Halving the 64-bit range leaves room for the addition, so even an absurd
    // stored number cannot overflow it.
    return LocalTime2000() + LeadingNumber(GetValue(keys::kLastVersionCheck), INT64_MIN / 2, INT64_MAX / 2);
}

void CSettingsFile::SetLastVersionCheck(std::int64_t time) {
    SetValue(keys::kLastVersionCheck, std::to_string(time - LocalTime2000()));
}

std::string CSettingsFile::GetCustomFieldName(int index) const {
    // An index outside 1 to 5 gives an empty name here and is silently ignored by the setter.
    // Index 3 uses the key "Custom3Name".
    if (index < 1 || index > 5) return {};
    const std::string name = GetValue("Custom" + std::to_string(index) + "Name");
    return name.empty() ? "Custom " + std::to_string(index) : name;
}

void CSettingsFile::SetCustomFieldName(int index, std::string_view name) {
    if (index >= 1 && index <= 5) SetValue("Custom" + std::to_string(index) + "Name", name);
}

// --- Folders and collaborators ---------------------------------------------------

void CSettingsFile::SetDataFolder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::lock_guard lock(mutex_);
    // Only the folder changes: values already in the map stay until Clear, or until Load replaces
    // them.
    dataFolder_ = std::move(f);
}

std::string CSettingsFile::GetDataFolder() const {
    std::lock_guard lock(mutex_);
    return dataFolder_;
}

void CSettingsFile::SetProfilesRoot(const std::string& folder) {
    std::lock_guard lock(mutex_);
    profilesRoot_ = folder;
}

std::string CSettingsFile::GetProfilesRoot() const {
    std::lock_guard lock(mutex_);
    return profilesRoot_;
}

void CSettingsFile::SetProfileOpenCheck(std::function<bool()> check) {
    std::lock_guard lock(mutex_);
    profileOpen_ = std::move(check);
}

void CSettingsFile::SetSecretStore(ISecretStore* store) {
    std::lock_guard lock(mutex_);
    // The pointer is not owned, so the store must outlive its use here or be replaced first.
    secrets_ = store;
    // These notes describe what the former store was given; keeping them would make the next save
    // skip handing the passwords to the new one.
    keptSecrets_.clear();
}

// --- File ------------------------------------------------------------------------

bool CSettingsFile::Clear(bool forgetFolder) {
    std::lock_guard lock(mutex_);
    Map kept;
    for (const auto key : {keys::kVantiroLinkID, keys::kLastResponseID}) {
        const auto it = values_.find(key);
        if (it != values_.end()) kept.insert(*it);
    }
    // Changes memory only; the files are untouched until the next save.
    values_ = std::move(kept);
    if (forgetFolder) dataFolder_.clear();
    return true;
}

void CSettingsFile::LookUpSecrets() {
    if (!secrets_) return;
    for (const auto key : kSecretKeys) {
        // A password already in the map, for instance from the file just read, wins over the one
        // in the store.
        if (!GetValue(key).empty()) continue;
        std::string secret;
        if (secrets_->Lookup(dataFolder_, std::string(key), secret) && !secret.empty()) SetValue(key, secret);
    }
}

bool CSettingsFile::Load() {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    if (dataFolder_.empty() || !fs::is_directory(dataFolder_, ec)) return false;
    const fs::path folder = dataFolder_;
    // A save (or its backup copy) that a kill interrupted left a temporary behind;
    // saves hold this lock, so none is under way.
    RemoveStaleTemporaries(
        folder, [](std::string_view target) { return target == kFileName || target == kBackupName; });

    std::string data;
    bool exists;
    // A file that is there but cannot be read ends the load with the map unchanged; the backup is
    // tried only after the file was missing, damaged or empty.
    if (!ReadSettingsFile(folder / kFileName, data, exists)) return false;
    // Parsing goes into a separate map because a damaged file leaves its earlier records behind,
    // and these must not mix with the live values.
    Map read;
    // A missing file is no read: values kept across a Clear must not stand in for it.
    if (exists && ParseFile(data, read) && (!read.empty() || !values_.empty())) {
        for (auto& [key, value] : read) values_[key] = std::move(value);
        LookUpSecrets();
        return true;
    }

    // The current file is damaged or holds nothing: start again from the backup.
    Clear(false);
    // A missing backup also counts as a successful read, hence the separate test. On failure from
    // here on, the map holds no more than the two ids that Clear keeps.
    if (!ReadSettingsFile(folder / kBackupName, data, exists) || !exists) return false;
    // Drops the records read from the current file before its damage was met.
    read.clear();
    if (!ParseFile(data, read) || read.empty()) return false;
    for (auto& [key, value] : read) values_[key] = std::move(value);
    LookUpSecrets();
    return true;
}

bool CSettingsFile::MoveSecretsToStore() {
    std::lock_guard lock(mutex_);
    if (!secrets_ || dataFolder_.empty()) return true;
    auto holdsSecret = [](const fs::path& path) {
        std::string data;
        bool exists = false;
        Map read;
        if (!ReadSettingsFile(path, data, exists) || !exists) return false;
        ParseFile(data, read);  // what a damaged file held before the damage counts too
        return std::any_of(std::begin(kSecretKeys), std::end(kSecretKeys), [&](std::string_view key) {
            const auto it = read.find(std::string(key));
            return it != read.end() && !it->second.empty();
        });
    };
    const fs::path folder = dataFolder_;
    if (!holdsSecret(folder / kFileName) && !holdsSecret(folder / kBackupName)) return true;
    // The first save can carry the old file, passwords included, into the backup; the second
    // replaces that backup with the file just written. Both are forced, so they write even while
    // no profile is open.
    return Save(true) && Save(true);
}

CSettingsFile::Map CSettingsFile::ValuesForFile() {
    // Works on a copy, so passwords left out of the file remain available in memory for the
    // session.
    Map out = values_;
    const bool remember = GetInt(keys::kRememberPassword) != 0;
    for (const auto key : kSecretKeys) {
        const auto it = out.find(key);
        const std::string secret = it == out.end() ? std::string() : it->second;
        // The account and proxy passwords reach the disk only when the user asked to
        // remember passwords.
        const bool keep = !secret.empty() && (key == keys::kOutlookProfilePassword || remember);
        if (secrets_) {
            // The store is asked only when what it should hold has changed.
            const std::string slot = dataFolder_ + '\n' + std::string(key);
            // An empty text stands for "removed from the store". That differs from having no note
            // at all, which means the store's state is unknown and it must be asked.
            const std::string wanted = keep ? secret : std::string();
            const auto kept = keptSecrets_.find(slot);
            bool stored = kept != keptSecrets_.end() && kept->second == wanted;
            if (!stored) {
                stored = keep ? secrets_->Store(dataFolder_, std::string(key), secret)
                              : secrets_->Remove(dataFolder_, std::string(key));
                // After a refusal the note is dropped, so the next save tries the store again.
                if (stored)
                    keptSecrets_[slot] = wanted;
                else
                    keptSecrets_.erase(slot);
            }
            // The password leaves the file only once the store has it; when the store refuses, it
            // stays in the copy and is written to the file.
            if (keep && stored) {
                out.erase(std::string(key));
                continue;
            }
        }
        if (!keep && it != out.end()) out.erase(it);
    }
    return out;
}

bool CSettingsFile::Save(bool force) {
    std::lock_guard lock(mutex_);
    const std::string user = GetUsername();
    // The settings of one account are never written into another account's folder.
    if (user.empty() || dataFolder_.empty() || !EqualIgnoringCase(LastComponent(dataFolder_), user))
        return false;
    // The first test is needed because calling an empty std::function throws.
    const bool profileOpen = profileOpen_ && profileOpen_();
    if (!force && !profileOpen) return true;

    const fs::path folder = dataFolder_;
    const fs::path path = folder / kFileName;
    const fs::path backup = folder / kBackupName;
    // Building the image also updates the secret store, so a password reaches the store before a
    // file without it replaces the old one.
    const std::string image = PackFile(ValuesForFile());

    // Keep the previous generation only when it is worth keeping: a damaged or empty
    // file must not replace a good backup.
    std::string old;
    bool exists;
    Map oldValues;
    const bool keepOld =
        ReadSettingsFile(path, old, exists) && exists && ParseFile(old, oldValues) && !oldValues.empty();
    return WriteFileAtomic(path, image, keepOld ? &backup : nullptr);
}

bool CSettingsFile::IsSettingsFileEmpty(const fs::path& folder) {
    const auto holdsNoData = [](const std::string& data) {
        // A single current record has 88 bytes and begins with the nonzero byte 0x99, so it counts
        // as data under both tests.
        if (data.size() < 51) return true;
        for (std::size_t i = 0; i < 50; ++i)
            if (data[i] != 0) return false;
        return true;
    };
    std::string dat, bak;
    bool datExists, bakExists;
    // A read failure answers "not empty", so a caller does not mistake an unreadable file for an
    // unused one.
    if (!ReadSettingsFile(folder / kFileName, dat, datExists)) return false;
    std::error_code ec;
    bakExists = fs::exists(folder / kBackupName, ec);
    if (!datExists && !bakExists) return true;
    if (datExists && !dat.empty()) return holdsNoData(dat);
    if (!bakExists) return true;
    if (!ReadSettingsFile(folder / kBackupName, bak, bakExists)) return false;
    return holdsNoData(bak);
}

bool CSettingsFile::IsSettingsFileEmpty() const {
    const std::string folder = GetDataFolder();
    return IsSettingsFileEmpty(fs::path(folder));
}

bool CSettingsFile::GetNextMessageID(std::int32_t& id) {
    std::lock_guard lock(mutex_);
    const std::int32_t last = GetLastUsedMessageID();
    // An id of 1234567 splits into counter 12 and seconds 34567 (09:36:07); the next candidate is
    // 1334567. The seconds part is reused, not taken from the clock again.
    std::int32_t counter = last / 100000;
    std::int32_t seconds = last % 100000;
    // Also catches an id that was never set, which reads as 0. The upper bounds keep the largest
    // id at 1999986400, within 32 bits.
    if (last < 0 || seconds < 1 || seconds > 86400 || counter < 1 || counter > 19999) {
        const std::tm now = LocalTime(GetClock().Now());
        // The loop adds one before use, so the first id after a reseed has counter 1.
        counter = 0;
        seconds = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
        // Midnight is second 86400 of the day before, so that no id has seconds part 0.
        if (seconds == 0) seconds = 86400;
    }
    // After 19999 steps, wrapping from 19999 to 1, each counter has been tried once for this
    // seconds part.
    for (int tries = 0; tries < 19999; ++tries) {
        counter = counter >= 19999 ? 1 : counter + 1;
        const std::int32_t candidate = counter * 100000 + seconds;
        if (dataFolder_.empty() || !MessageSideFilesExist(dataFolder_, candidate)) {
            // The map is advanced before the save, so an id whose save fails is not handed out by
            // the next call. In that case id is still set although the result is false.
            SetLastUsedMessageID(candidate);
            id = candidate;
            return Save(false);
        }
    }
    return false;
}

CSettingsFile& GetSettingsFile() {
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static CSettingsFile instance;
    return instance;
}

}  // namespace missivant
