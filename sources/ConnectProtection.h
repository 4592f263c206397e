// Protection at rest of the connect strings of external sources. A connect string
// that carries a password key (PWD or Password, any case) is stored as
//   "QXAES1:" + base64(nonce[12] | AES-256-GCM cipher text | tag[16])
// under a per-user key. The key comes from an IProtectionKeyStore: the default
// keeps a random key in the desktop's Secret Service (libsecret) when one answers,
// else in the 0600 file ".connection-key" of the profiles root; tests install a
// store with a fixed key. The key and the clear text are never logged or shown.
//
// A field protected by the Windows program (its data-protection blob) cannot be
// opened here: Unprotect reports Foreign, and that one source asks for the password
// again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace missivant {

using ProtectionKey = std::array<std::uint8_t, 32>;

class IProtectionKeyStore {
public:
    virtual ~IProtectionKeyStore() = default;
    // The key, made and kept on first use; false (with a reason) when none can be had.
    virtual bool GetKey(ProtectionKey& key, std::string& error) = 0;
};

// The default store: the Secret Service when the session has one, else the key file
// in the profiles root (or `folder` when given).
class CDefaultProtectionKeyStore final : public IProtectionKeyStore {
public:
    explicit CDefaultProtectionKeyStore(std::string folder = {}) : folder_(std::move(folder)) {}
    bool GetKey(ProtectionKey& key, std::string& error) override;

private:
    std::string folder_;
};

// Installs the key store (null: the default store over the profiles root).
void SetProtectionKeyStore(IProtectionKeyStore* store);
IProtectionKeyStore& ProtectionKeys();

// The text "enter the password again" that a source shows when its stored connect
// string cannot be opened.
extern const char* const kProtectedFieldUnreadable;

// Whether the connect string has a password key (PWD=..., Password=..., any case).
bool HasPasswordKey(const std::string& connect);
// Whether the stored field is in our protected form.
bool IsProtectedField(const std::string& field);

// The protected form of `plain`; false (with a reason) when no key can be had.
bool ProtectConnectString(const std::string& plain, std::string& protectedText, std::string& error);

enum class UnprotectResult {
    Plain,    // not protected: `plain` is the field itself
    Opened,   // our protected form, opened
    Foreign,  // protected by the Windows program: cannot be opened here
    Failed,   // our form, but the key does not open it (or it is damaged)
};
UnprotectResult UnprotectConnectString(const std::string& field, std::string& plain);

}  // namespace missivant
