// Authenticode signatures of downloaded installers (PE files), read and
// verified with OpenSSL's libcrypto, and the publisher test that decides
// whether a verified file is ours.
//
// The verification is complete or it fails: the PE headers and the certificate
// table are read with bounds checks; the PKCS#7 SignedData must carry an
// SpcIndirectDataContent whose digest equals our own hash of the image (without
// the checksum, the certificate-table entry and the table); the signer must
// verify over its authenticated attributes; its certificate must chain to a
// trusted authority and allow code signing. An RFC 3161 time stamp that
// verifies lets an expired signer pass at its signing time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

// What the signature of a file says. Filled by ReadFromFile.
struct CSignerInfo {
    std::string issuerName;        // common name (or organisation) of the signer certificate's issuer
    std::string programName;       // of the opus-info attribute, trimmed
    std::string moreInfoLink;      // of the opus-info attribute, trimmed
    std::int64_t signingTime = 0;  // of a verified time stamp, seconds since 1970 UTC; 0 when none
    std::string subjectName;       // common name of the signer certificate
    std::string subjectOrganisation;
    std::string subjectFingerprint;  // SHA-256 of the signer certificate, lower-case hex
    std::string timeStampIssuerName;
    std::string timeStampSubjectName;

    // Reads the signature of the file; false when the file has none that can be
    // read (no PE, no certificate table, no SignedData, no signer certificate).
    // Reading says nothing about validity: see VerifyAuthenticode.
    bool ReadFromFile(const std::string& path, std::string* why = nullptr);
};

struct CVerifyOptions {
    std::string extraCaFile;     // PEM authorities trusted besides the system's (tests)
    bool useSystemStore = true;  // the system's default certificate bundle
    std::int64_t now = 0;        // the time of the check; 0: the clock
};

// True only when the file's Authenticode signature verifies completely (see
// above). `info` receives what was read, also on failure; `why` the reason.
bool VerifyAuthenticode(const std::string& path, const CVerifyOptions& options, CSignerInfo& info,
                        std::string* why = nullptr);

// Who may publish our updates: exact names, or certificate fingerprints, from
// the configuration. An empty rule passes nothing.
struct CPublisherRule {
    std::string organisation;  // the signer's subject O, compared exactly
    std::string commonName;    // the signer's subject CN, compared exactly
    std::vector<std::string>
        fingerprints;  // SHA-256 hex of accepted signer certificates (any case, ':' allowed)
};

// The publisher test: the organisation and common name both equal the rule's
// (when it names them), or the fingerprint is one of the rule's.
bool PublisherMatches(const CSignerInfo& info, const CPublisherRule& rule);

}  // namespace missivant
