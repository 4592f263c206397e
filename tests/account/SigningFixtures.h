// Signed installers made at test time: a tiny PE written by WritePe, a
// throw-away authority with a code-signing certificate, a wrong publisher, an
// expired signer and a time-stamp authority made by `openssl`, and files signed
// by `osslsigncode` (its offline time-stamp options). Nothing is kept in the
// source tree. Made once per test program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PeImage.h"
#include "support/TestSupport.h"
#include "tools/service-sim/Subprocess.h"

namespace missivant::test {

struct SigningPki {
    TempDir dir;
    fs::path caCert, caKey;
    fs::path publisherCert, publisherKey;  // O=Quorvex Test, CN=Quorvex Test Publisher
    fs::path wrongCert, wrongKey;          // O=Other Company, CN=Other Publisher
    fs::path expiredCert, expiredKey;      // the publisher's names; valid in 2020 only
    fs::path tsaCert, tsaKey, tsaChain;
    bool ok = false;

    // Runs a program found in PATH (the helpers take a full path).
    static bool Run(std::vector<std::string> argv) {
        const std::string program = sim::FindProgram(argv[0]);
        if (program.empty()) return false;
        argv[0] = program;
        return sim::RunProgram(argv);
    }

    SigningPki() {
        const auto p = [this](const char* n) { return (dir / n).string(); };
        caCert = p("ca.pem");
        caKey = p("ca.key");
        // The root must cover 2020 for the expired signer: it is back-dated through `openssl ca -selfsign`.
        {
            std::ofstream cnf(dir / "ca.cnf");
            cnf << "[ca]\ndefault_ca=CA_default\n[CA_default]\ndatabase=" << p("index.txt")
                << "\nnew_certs_dir=" << dir.path().string() << "\nserial=" << p("serial")
                << "\ndefault_md=sha256\npolicy=policy_any\nunique_subject=no\ncopy_extensions=none\n"
                << "[policy_any]\ncommonName=supplied\norganizationName=optional\n"
                << "[codesign]\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                << "extendedKeyUsage=codeSigning\n"
                << "[tsa]\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                << "extendedKeyUsage=critical,timeStamping\n"
                << "[v3_root]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                << "subjectKeyIdentifier=hash\n";
        }
        std::ofstream(dir / "index.txt").close();
        std::ofstream(dir / "serial") << "1000\n";
        ok = Issue("root", "/CN=Missivant Test Signing Root", "v3_root", "20190101000000Z", "20450101000000Z",
                   caCert, caKey, true);
        ok = ok && Issue("publisher", "/O=Quorvex Test/CN=Quorvex Test Publisher", "codesign", nullptr,
                         nullptr, publisherCert, publisherKey);
        ok = ok && Issue("wrong", "/O=Other Company/CN=Other Publisher", "codesign", nullptr, nullptr,
                         wrongCert, wrongKey);
        ok = ok && Issue("expired", "/O=Quorvex Test/CN=Quorvex Test Publisher", "codesign",
                         "20200101000000Z", "20210101000000Z", expiredCert, expiredKey);
        ok = ok && Issue("tsa", "/O=Quorvex Test/CN=Test Time Stamps", "tsa", "20190601000000Z",
                         "20450101000000Z", tsaCert, tsaKey);
        tsaChain = dir / "tsa-chain.pem";
        std::ofstream(tsaChain) << ReadFile(tsaCert) << ReadFile(caCert);
    }

    // A key and a certificate issued by the root (or the root itself, self-signed).
    bool Issue(const std::string& name, const std::string& subject, const std::string& section,
               const char* start, const char* end, fs::path& cert, fs::path& key, bool selfSign = false) {
        const fs::path csr = dir / (name + ".csr");
        const fs::path newKey = dir / (name + ".key");
        const fs::path newCert = dir / (name + ".pem.new");
        if (!Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout",
                  (selfSign ? caKey : newKey).string(), "-out", csr.string(), "-subj", subject}))
            return false;
        std::vector<std::string> argv = {
            "openssl",     "ca",    "-batch", "-notext",    "-config", (dir / "ca.cnf").string(),
            "-extensions", section, "-in",    csr.string(), "-out",    newCert.string()};
        if (selfSign) {
            argv.insert(argv.end(), {"-selfsign", "-keyfile", caKey.string()});
        } else {
            argv.insert(argv.end(), {"-cert", caCert.string(), "-keyfile", caKey.string()});
        }
        if (start != nullptr)
            argv.insert(argv.end(), {"-startdate", start, "-enddate", end});
        else
            argv.insert(argv.end(), {"-days", "3650"});
        if (!Run(argv)) return false;
        cert = dir / (name + ".pem");
        fs::rename(newCert, cert);
        if (!selfSign) key = newKey;
        return true;
    }

    // Signs `in` into `out` with a key pair; with a time stamp at `stampTime` when not 0.
    bool Sign(const fs::path& in, const fs::path& out, const fs::path& cert, const fs::path& key,
              std::int64_t stampTime = 0) const {
        std::vector<std::string> argv = {"osslsigncode", "sign",
                                         "-certs",       cert.string(),
                                         "-key",         key.string(),
                                         "-n",           "Quorvex Missivant",
                                         "-i",           "https://www.example.com/",
                                         "-h",           "sha256",
                                         "-in",          in.string(),
                                         "-out",         out.string()};
        if (stampTime != 0)
            argv.insert(argv.end(), {"-TSA-certs", tsaChain.string(), "-TSA-key", tsaKey.string(),
                                     "-TSA-time", std::to_string(stampTime)});
        fs::remove(out);
        return Run(argv);
    }

    // The verdict of `osslsigncode verify` with our root as the only authority.
    bool OsslVerifies(const fs::path& file) const {
        return Run({"osslsigncode", "verify", "-CAfile", caCert.string(), "-TSA-CAfile", caCert.string(),
                    "-in", file.string()});
    }
};

inline SigningPki& Signing() {
    static SigningPki pki;
    return pki;
}

}  // namespace missivant::test
