// A certificate authority and server certificates made at run time with the
// `openssl` command, for the HTTPS listeners of the simulator and for the
// tests (which trust the authority through the client's extra-CA setting).
// No key is ever kept in the source tree.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace missivant::sim {

namespace fs = std::filesystem;

struct CertificateFiles {
    fs::path caCert;  // the authority's certificate (PEM): what a client trusts
    fs::path caKey;
    fs::path serverCert;  // the server's certificate (PEM), issued by the authority
    fs::path serverKey;
};

// Makes a new authority in `folder` (files "<name>-ca.pem", "<name>-ca.key").
bool MakeCertificateAuthority(const fs::path& folder, const std::string& name, CertificateFiles& files);

// Issues a server certificate for the given DNS names and IP addresses with the
// authority of `files` (files "<name>.pem", "<name>.key" in `folder`).
bool IssueServerCertificate(const fs::path& folder, const std::string& name,
                            const std::vector<std::string>& dnsNames,
                            const std::vector<std::string>& ipAddresses, CertificateFiles& files);

// An authority and a server certificate for "localhost" and 127.0.0.1 in one step.
bool MakeLocalhostCertificates(const fs::path& folder, CertificateFiles& files);

}  // namespace missivant::sim
