/*
 * Encrypts data source connect strings for storage and opens them again, using AES-256-GCM. A
 * protected field is a marker followed by the base64 of nonce, encrypted text and tag. Both
 * directions ask the current key store for the key on each call and wipe it after use. The default
 * store tries the Secret Service, when built in, and then a key file, making and keeping a new key
 * where none exists. Another store can be set for the whole process, with a mutex guarding the
 * pointer. Fields without the marker are returned as plain text or reported as foreign.
 */
#include "sources/ConnectProtection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AtomicFile.h"
#include "storage/SettingsFile.h"

#ifdef MISSIVANT_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace missivant {

namespace fs = std::filesystem;

const char* const kProtectedFieldUnreadable =
    "The connection password of this data source cannot be read on this computer. Please edit the data "
    "source "
    "and enter the password again.";

namespace {

constexpr char kMarker[] = "QXAES1:";
// Sizes in bytes of the parts around the encrypted text. Stored fields record no lengths, so
// changing either value would make existing fields unreadable. A 20-byte string gives 12 + 20 + 16
// = 48 bytes, 64 base64 characters, and 71 with the marker.
constexpr std::size_t kNonce = 12, kTag = 16;

// Not owned: nothing here deletes it. Null selects the default store.
IProtectionKeyStore* g_store = nullptr;
std::mutex g_storeMutex;

// Changes only the letters A to Z, so the result does not depend on the locale and UTF-8 bytes
// pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Base64(const std::uint8_t* data, std::size_t size) {
    // EVP_EncodeBlock also writes a closing zero byte, hence the extra one. For 28 bytes the
    // buffer is 4 * 10 + 1 = 41, cut to the 40 characters returned.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Accepts only non-empty text in whole groups of four characters. On false, out may hold partial
// data and must not be used.
bool Unbase64(const std::string& text, std::vector<std::uint8_t>& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    out.assign(text.size() / 4 * 3 + 1, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here: "QQ=="
    // decodes to 3 bytes and becomes 1. The exact size matters because the tag is located from the
    // end of the data.
    std::size_t size = static_cast<std::size_t>(n);
    if (text.size() >= 1 && text[text.size() - 1] == '=') --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return true;
}

// Writes the high half of each byte first, the order KeyFromHex reads: 0x3f becomes "3f".
std::string KeyToHex(const ProtectionKey& key) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : key) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reads the first 64 digits and ignores what follows, such as the line end in the key file. A bad
// digit stops it with the key partly overwritten, so the key is usable only after true.
bool KeyFromHex(const std::string& text, ProtectionKey& key) {
    if (text.size() < 64) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "3f" gives 3 * 16 + 15 = 63.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

#ifdef MISSIVANT_HAVE_LIBSECRET
// Lookup and store must use this same schema and the same "purpose" value, or a stored key would
// not be found again.
const SecretSchema* KeySchema() {
    static const SecretSchema schema = {
        "org.missivant.ConnectionKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The key kept in the Secret Service; false when no service answers.
bool SecretServiceKey(ProtectionKey& key) {
    // Without a session bus address the service is not tried, and GetKey goes on to the key file.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(KeySchema(), nullptr, &error, "purpose", "connect-strings", nullptr);
    // A null result alone does not mean failure: an error says the service could not answer, while
    // null without one says no key is stored yet. Only the second case leads to making a key.
    if (error) {
        g_error_free(error);
        return false;
    }
    if (found) {
        const bool ok = KeyFromHex(found, key);
        secret_password_free(found);
        if (ok) return true;
    }
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
    std::string hex = KeyToHex(key);
    const gboolean stored =
        secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, "Missivant connection key",
                                   hex.c_str(), nullptr, &error, "purpose", "connect-strings", nullptr);
    // The hexadecimal copy is as secret as the key, so it is wiped before the outcome is looked
    // at.
    OPENSSL_cleanse(hex.data(), hex.size());
    if (error) {
        g_error_free(error);
        return false;
    }
    // A key the service did not keep is refused, because text protected with it could not be
    // opened later.
    return stored != FALSE;
}
#endif

// The key file holds the key in hexadecimal and a line end; it is made whole under a
// temporary name and only then given its name, so no stop leaves it empty. A missing
// file is made without ever replacing one another process made meanwhile (that one is
// read instead); an empty one (left by an older version's stop between creating and
// writing it, so no text was ever protected with it) is replaced.
bool FileKey(const fs::path& file, ProtectionKey& key, std::string& error) {
    bool empty = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        char buffer[80] = {};
        // One byte is held back from the 80, leaving 79, which is enough for the 64 digits and the
        // line end.
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        const bool read = n >= 64 && KeyFromHex(std::string(buffer, static_cast<std::size_t>(n)), key);
        OPENSSL_cleanse(buffer, sizeof buffer);
        if (read) return true;
        // Only a file of zero bytes may be replaced. Short or malformed text and a failed read are
        // reported as damage, since a new key would make everything protected with the old one
        // unreadable.
        empty = n == 0;
        if (!empty) {
            error = "The connection key file is damaged.";
            return false;
        }
    }
    // Random bytes for the temporary name, so that processes making the key at the same moment are
    // unlikely to share one. The bytes 0a ff 03 give ".tmp0aff03", 10 characters and a closing
    // zero, which fits the 16-byte suffix.
    std::uint8_t tag[3];
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1 || RAND_bytes(tag, sizeof tag) != 1) {
        error = "Unable to make a connection key.";
        return false;
    }
    std::error_code ec;
    CreatePrivateFolder(file.parent_path(), &ec);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%02x%02x%02x", tag[0], tag[1], tag[2]);
    const fs::path temp = file.string() + suffix;
    std::string hex = KeyToHex(key);
    hex += '\n';
    bool ok = WriteWholeFile(temp, hex, true);
    OPENSSL_cleanse(hex.data(), hex.size());
    if (ok) {
        // The move that refuses to replace is what lets one process win when several make the
        // file. Only a file found empty is overwritten.
        ok = empty ? ReplaceFileAtomic(file, temp, nullptr) : MoveNoReplace(temp, file, &ec);
        if (!ok) {
            // A separate error code is used for the removal, because the test below still needs
            // the move's own result in ec.
            std::error_code ignored;
            fs::remove(temp, ignored);
            // Another process made the file first: its key is the one to use.
            if (!empty && ec == std::errc::file_exists) return FileKey(file, key, error);
        }
    }
    if (!ok) {
        // The key was not kept, so it is wiped to stop a caller from protecting text with it.
        OPENSSL_cleanse(key.data(), key.size());
        error = "Unable to keep the connection key.";
        return false;
    }
    // Comes after the rename, since the file's new name is an entry in this folder.
    SyncFolder(file.parent_path());
    return true;
}

// Looks like the Windows data-protection blob: its version and provider header,
// in hexadecimal or base64.
bool LooksForeignProtected(const std::string& field) {
    const std::string lower = Lower(field);
    if (lower.rfind("01000000d08c9ddf0115d1118c7a00c04fc297eb", 0) == 0) return true;
    if (field.rfind("AQAAANCMnd8BFdERjHoAwE/Cl+s", 0) == 0) return true;
    // A connect string always holds "key=value"; a field with no '=' before its
    // last characters is an opaque blob.
    const auto eq = field.find('=');
    return !field.empty() &&
           (eq == std::string::npos || field.find_first_not_of('=', eq) == std::string::npos);
}

}  // namespace

// The key file is used when the Secret Service gives no key or is not built in. It lies in the
// folder set for this store or, without one, in the profiles root; if both are empty, the call
// fails with a message.
bool CDefaultProtectionKeyStore::GetKey(ProtectionKey& key, std::string& error) {
#ifdef MISSIVANT_HAVE_LIBSECRET
    if (SecretServiceKey(key)) return true;
#endif
    std::string folder = folder_.empty() ? GetSettingsFile().GetProfilesRoot() : folder_;
    if (folder.empty()) {
        error = "No folder to keep the connection key in.";
        return false;
    }
    return FileKey(fs::path(folder) / ".connection-key", key, error);
}

// The caller keeps ownership and must keep the store alive while it is set or in use. Null brings
// the default back.
void SetProtectionKeyStore(IProtectionKeyStore* store) {
    std::lock_guard lock(g_storeMutex);
    g_store = store;
}

IProtectionKeyStore& ProtectionKeys() {
    static CDefaultProtectionKeyStore fallback;
    // The lock covers reading the pointer, not the later use of the store through the returned
    // reference.
    std::lock_guard lock(g_storeMutex);
    return g_store ? *g_store : fallback;
}

// Splits the string at semicolons and compares each name before the first '=', without regard to
// case or surrounding blanks. "DSN=x; PWD =y" is found because " PWD " becomes "pwd". An empty
// value counts too, and a part with no '=' is passed over.
bool HasPasswordKey(const std::string& connect) {
    std::size_t start = 0;
    while (start <= connect.size()) {
        std::size_t end = connect.find(';', start);
        if (end == std::string::npos) end = connect.size();
        const std::string part = connect.substr(start, end - start);
        const auto eq = part.find('=');
        if (eq != std::string::npos) {
            std::string name = Lower(part.substr(0, eq));
            const auto b = name.find_first_not_of(" \t");
            const auto e = name.find_last_not_of(" \t");
            name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
            if (name == "pwd" || name == "password") return true;
        }
        // Goes one past the semicolon. After the last part this is size + 1, which ends the loop.
        start = end + 1;
    }
    return false;
}

// Looks only at the start of the field, so a true answer does not promise that the rest can be
// opened.
bool IsProtectedField(const std::string& field) {
    return field.rfind(kMarker, 0) == 0;
}

// Sets protectedText only on success. After the key is obtained, each step runs only if the one
// before it worked, so a failure still reaches the line that wipes the key.
bool ProtectConnectString(const std::string& plain, std::string& protectedText, std::string& error) {
    ProtectionKey key{};
    if (!ProtectionKeys().GetKey(key, error)) return false;
    std::vector<std::uint8_t> blob(kNonce + plain.size() + kTag);
    // GCM must never use a nonce twice with the same key, so each call draws a new one. The same
    // string therefore gives a different field each time.
    bool ok = RAND_bytes(blob.data(), kNonce) == 1;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    ok = ok && ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1;
    ok = ok && EVP_EncryptUpdate(ctx.get(), blob.data() + kNonce, &len,
                                 reinterpret_cast<const unsigned char*>(plain.data()),
                                 static_cast<int>(plain.size())) == 1;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), blob.data() + kNonce + len, &fin) == 1;
    // The tag exists only after EncryptFinal. GCM output is as long as its input, so the tag goes
    // right behind the encrypted text.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag),
                                   blob.data() + kNonce + plain.size()) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        error = "Unable to protect the connection.";
        return false;
    }
    protectedText = std::string(kMarker).append(Base64(blob.data(), blob.size()));
    return true;
}

// Plain returns the field as it is and Opened returns the decrypted text. Foreign and Failed leave
// plain empty, so the caller must look at the result and not only at the text.
UnprotectResult UnprotectConnectString(const std::string& field, std::string& plain) {
    if (!IsProtectedField(field)) {
        if (LooksForeignProtected(field)) {
            plain.clear();
            return UnprotectResult::Foreign;
        }
        plain = field;
        return UnprotectResult::Plain;
    }
    plain.clear();
    std::vector<std::uint8_t> blob;
    // Skips the 7 marker characters; sizeof also counts the closing zero. At least 12 + 16 = 28
    // bytes are required, which keeps the unsigned subtraction for the text size from wrapping
    // round.
    if (!Unbase64(field.substr(sizeof kMarker - 1), blob) || blob.size() < kNonce + kTag)
        return UnprotectResult::Failed;
    ProtectionKey key{};
    std::string error;
    if (!ProtectionKeys().GetKey(key, error)) return UnprotectResult::Failed;
    const std::size_t size = blob.size() - kNonce - kTag;
    std::string out(size, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                                 blob.data() + kNonce, static_cast<int>(size)) == 1;
    // The expected tag must be set before DecryptFinal, which compares it and fails if the key is
    // another one or any byte was changed.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag),
                                   blob.data() + kNonce + size) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        // DecryptUpdate has already written text that did not pass the tag check, so it is wiped
        // and never reaches the caller.
        OPENSSL_cleanse(out.data(), out.size());
        return UnprotectResult::Failed;
    }
    plain = std::move(out);
    return UnprotectResult::Opened;
}

}  // namespace missivant
