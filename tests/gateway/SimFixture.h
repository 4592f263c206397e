// What the network tests share: random test credentials, the test
// certificates (made once per test program with openssl), and connection
// settings that point the HTTP client at a running simulator.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "gateway/HttpClient.h"
#include "support/TestSupport.h"
#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/TestCertificates.h"

namespace missivant::test {

// A fresh random text (letters and digits) for test user names and passwords.
inline std::string RandomToken(std::string_view prefix, std::size_t length = 12) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string token(prefix);
    for (std::size_t i = 0; i < length; ++i) token += kChars[pick(random)];
    return token;
}

// Standard Base64 with padding (the form of Basic credentials).
inline std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// The test authorities and server certificates.
struct TestPki {
    TempDir dir;
    sim::CertificateFiles good;       // the test authority; server certificate for localhost and 127.0.0.1
    sim::CertificateFiles wrongHost;  // the same authority; a certificate for another host only
    sim::CertificateFiles untrusted;  // another authority (never trusted); localhost and 127.0.0.1
    bool ok = false;

    TestPki() {
        ok = sim::MakeLocalhostCertificates(dir.path(), good);
        wrongHost.caCert = good.caCert;
        wrongHost.caKey = good.caKey;
        ok = ok &&
             sim::IssueServerCertificate(dir.path(), "wrong-host", {"wrong-host.example"}, {}, wrongHost);
        ok = ok && sim::MakeCertificateAuthority(dir.path(), "other", untrusted) &&
             sim::IssueServerCertificate(dir.path(), "untrusted", {"localhost"}, {"127.0.0.1"}, untrusted);
    }
};

inline const TestPki& Pki() {
    static TestPki pki;
    return pki;
}

// Simulator options with a random account and an HTTPS listener with `certificate`.
inline sim::SimOptions SimOptionsWith(const sim::CertificateFiles& certificate) {
    sim::SimOptions options;
    options.user = RandomToken("user");
    options.password = RandomToken("pw");
    options.certFile = certificate.serverCert.string();
    options.keyFile = certificate.serverKey.string();
    return options;
}

// Settings that reach the simulator directly (no proxy) and trust the test authority.
inline CInternetSettings SettingsFor(const sim::ServiceSimulator& sim, bool secure) {
    CInternetSettings s;
    s.accessType = kAccessDirect;
    s.host = "127.0.0.1";
    s.secure = secure;
    s.port = 5567;
    s.portMap = sim.PortMap();
    s.extraCaFile = Pki().good.caCert.string();
    return s;
}

}  // namespace missivant::test
