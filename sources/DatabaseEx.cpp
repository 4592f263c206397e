/*
 * Opens an ODBC connection while holding its connect string only as AES-256-GCM cipher text.
 * OpenEx drops any previous connection, seals the string, reads it back through GetConnect to
 * connect, and then seals the driver's completed version in its place. Seal and GetConnect share
 * the process key and the layout of nonce, cipher text and tag, so a change to one needs the same
 * change in the other. Close disconnects and wipes the seal.
 */
#include "sources/DatabaseEx.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sql.h>
#include <sqlext.h>

#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "sources/OdbcConnection.h"
#include "sources/OdbcDataSources.h"

namespace missivant {

namespace {

constexpr std::size_t kNonce = 12, kTag = 16;

// The process's sealing key: random, made on first use, never written anywhere.
struct ProcessKey {
    std::array<std::uint8_t, 32> bytes{};
    bool ok = false;
    ~ProcessKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// call_once keeps two threads from filling the key at once. It also means a failed RAND_bytes is
// not tried again: ok stays false, Seal returns false and GetConnect gives an empty string for the
// rest of the process.
const ProcessKey& GetProcessKey() {
    static ProcessKey key;
    static std::once_flag once;
    std::call_once(once,
                   [] { key.ok = RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) == 1; });
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

void WipeString(std::string& text) {
    // Cleansing comes before clear, which only sets the length to zero and may leave the bytes in
    // the buffer.
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

CDatabaseEx::~CDatabaseEx() {
    Close();
}

bool CDatabaseEx::Seal(const std::string& plain) {
    const ProcessKey& key = GetProcessKey();
    if (!key.ok) return false;
    // The terminating zero is sealed too, as the connect code reads a C string back.
    const std::size_t size = plain.size() + 1;
    // For "abc", size is 4 with the zero, so the blob takes 12 + 4 + 16 = 32 bytes.
    std::vector<std::uint8_t> blob(kNonce + size + kTag);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    // GCM must not see the same nonce twice under one key, so each seal draws a new one.
    bool ok = ctx && RAND_bytes(blob.data(), kNonce) == 1;
    ok = ok && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), blob.data()) == 1;
    ok = ok && EVP_EncryptUpdate(ctx.get(), blob.data() + kNonce, &len,
                                 reinterpret_cast<const unsigned char*>(plain.c_str()),
                                 static_cast<int>(size)) == 1;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), blob.data() + kNonce + len, &fin) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag),
                                   blob.data() + kNonce + size) == 1;
    if (!ok) return false;
    // The old seal goes only once the new one is complete, so a failed Seal leaves the held string
    // as it was.
    Discard();
    sealed_ = std::move(blob);
    return true;
}

std::string CDatabaseEx::GetConnect() const {
    const ProcessKey& key = GetProcessKey();
    // The smallest seal is 29 bytes: nonce, one sealed zero and tag.
    if (sealed_.size() < kNonce + kTag + 1 || !key.ok) return {};
    const std::size_t size = sealed_.size() - kNonce - kTag;
    std::string out(size, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(),
                                        sealed_.data()) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                                 sealed_.data() + kNonce, static_cast<int>(size)) == 1;
    std::vector<std::uint8_t> tag(sealed_.end() - static_cast<std::ptrdiff_t>(kTag), sealed_.end());
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag.data()) == 1;
    // The tag is checked here, so the decrypted bytes count only after this call succeeds.
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    if (!ok) {
        WipeString(out);
        return {};
    }
    out.resize(size - 1);  // the sealed terminating zero
    return out;
}

void CDatabaseEx::Discard() {
    if (!sealed_.empty()) OPENSSL_cleanse(sealed_.data(), sealed_.size());
    sealed_.clear();
}

bool CDatabaseEx::OpenEx(std::string& connect, unsigned options, std::string& error) {
    // Thrown before Close, so a refused call leaves an existing connection and its seal in place.
    if ((options & kForceOdbcDialog) != 0)
        throw std::invalid_argument("The ODBC connect dialog is not available.");
    Close();
    updatable_ = (options & kReadOnly) == 0;
    std::string plain = StripOdbcPrefix(connect);
    const bool sealed = Seal(plain);
    WipeString(plain);
    if (!sealed) {
        error = "Unable to protect the connection.";
        return false;
    }
    WipeString(connect);

    std::string in = GetConnect();
    // A reported length of 4096 or more means the driver's text did not fit; the seal of the
    // string we connected with then stays.
    std::vector<SQLCHAR> out(4096, 0);
    SQLSMALLINT outLength = 0;
    const bool connected =
        OdbcDriverConnect(in.c_str(), !updatable_, out.data(), static_cast<SQLSMALLINT>(out.size()),
                          outLength, env_, dbc_, error);
    if (!connected) {
        WipeString(in);
        Discard();
        return false;
    }
    // Keep the string as the driver completed it (a DSN's own keys included) when it
    // gave one back whole; else the one we connected with.
    if (outLength > 0 && static_cast<std::size_t>(outLength) < out.size()) {
        std::string completed(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(outLength));
        if (!Seal(completed)) Seal(in);
        WipeString(completed);
    }
    OPENSSL_cleanse(out.data(), out.size());
    WipeString(in);
    return true;
}

void CDatabaseEx::Close() {
    OdbcDisconnect(env_, dbc_);
    Discard();
}

}  // namespace missivant
