// CDatabaseEx: an ODBC connection that keeps its connect string only in protected
// form while it exists. The string is sealed with AES-256-GCM under a key made once
// per process with RAND_bytes (never stored, never leaving the process); every clear
// copy this class makes is wiped with OPENSSL_cleanse, and the caller's copy is wiped
// and emptied as soon as it is sealed. GetConnect opens it again on request. The
// connection belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

class CDatabaseEx {
public:
    enum Options : unsigned {
        kReadOnly = 1u,
        kNoOdbcDialog = 2u,
        kForceOdbcDialog = 4u,  // there is no driver-manager dialog here: refused
    };

    CDatabaseEx() = default;
    ~CDatabaseEx();
    CDatabaseEx(const CDatabaseEx&) = delete;
    CDatabaseEx& operator=(const CDatabaseEx&) = delete;

    // Connects with `connect` (a leading "ODBC;" is dropped), never prompting. The
    // string is sealed first, then `connect` is wiped and emptied. Throws
    // std::invalid_argument for kForceOdbcDialog. False (the seal discarded, the
    // connection freed) with the driver's diagnostics in `error` when it cannot connect.
    bool OpenEx(std::string& connect, unsigned options, std::string& error);
    void Close();
    bool IsOpen() const { return dbc_ != nullptr; }
    bool IsUpdatable() const { return updatable_; }

    // The connect string of the connection as the driver completed it, in clear; ""
    // when it cannot be opened (or nothing is held).
    std::string GetConnect() const;
    // Whether a sealed connect string is held (for tests: the clear text is not).
    bool HoldsProtectedConnect() const { return !sealed_.empty(); }
    const std::vector<std::uint8_t>& SealedBytes() const { return sealed_; }

private:
    bool Seal(const std::string& plain);
    void Discard();

    void* env_ = nullptr;
    void* dbc_ = nullptr;
    bool updatable_ = true;
    std::vector<std::uint8_t> sealed_;  // nonce | cipher text | tag
};

// Wipes the bytes of `text` and empties it.
void WipeString(std::string& text);

}  // namespace missivant
