/*
 * Makes certificates valid for seven days, with P-256 keys, by running openssl.
 * MakeCertificateAuthority must come first: it fills in the caCert and caKey paths that
 * IssueServerCertificate signs with, and both calls share one CertificateFiles. The paths are set
 * before openssl runs, so only a true result says that the files were made.
 */
#include "tools/service-sim/TestCertificates.h"

#include <fstream>
#include <random>

#include "tools/service-sim/Subprocess.h"

namespace missivant::sim {

namespace {

// The fallback keeps argv[0] non-empty, so a missing openssl shows up as a failed RunProgram.
std::string OpenSsl() {
    const std::string path = FindProgram("openssl");
    return path.empty() ? "/usr/bin/openssl" : path;
}

std::string RandomSerial() {
    std::random_device rd;
    // The first draw supplies the bits from 20 upwards and the second the low 20. With 32-bit
    // draws the sum lies between 1 and 2^52, so the serial is never zero.
    return std::to_string(1 + (static_cast<unsigned long long>(rd()) << 20 | rd() % (1u << 20)));
}

}  // namespace

bool MakeCertificateAuthority(const fs::path& folder, const std::string& name, CertificateFiles& files) {
    files.caCert = folder / (name + "-ca.pem");
    files.caKey = folder / (name + "-ca.key");
    // "-nodes" leaves the key unencrypted; a passphrase prompt could not be answered with standard
    // input on /dev/null.
    return RunProgram({OpenSsl(),
                       "req",
                       "-x509",
                       "-newkey",
                       "ec",
                       "-pkeyopt",
                       "ec_paramgen_curve:prime256v1",
                       "-nodes",
                       "-keyout",
                       files.caKey.string(),
                       "-out",
                       files.caCert.string(),
                       "-days",
                       "7",
                       "-subj",
                       "/CN=Missivant Test Authority " + name,
                       "-addext",
                       "basicConstraints=critical,CA:TRUE",
                       "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"});
}

bool IssueServerCertificate(const fs::path& folder, const std::string& name,
                            const std::vector<std::string>& dnsNames,
                            const std::vector<std::string>& ipAddresses, CertificateFiles& files) {
    files.serverCert = folder / (name + ".pem");
    files.serverKey = folder / (name + ".key");
    const fs::path request = folder / (name + ".csr");
    const fs::path extensions = folder / (name + ".ext");
    std::string altNames;
    for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    {
        // The block closes the stream, and so flushes the file, before openssl reads it below.
        std::ofstream out(extensions);
        out << "basicConstraints=CA:FALSE\n"
            << "keyUsage=critical,digitalSignature,keyEncipherment\n"
            << "extendedKeyUsage=serverAuth\n";
        if (!altNames.empty()) out << "subjectAltName=" << altNames << "\n";
        if (!out) return false;
    }
    // The common name is the first DNS name, else the first IP address, else the file name.
    const std::string commonName =
        dnsNames.empty() ? (ipAddresses.empty() ? name : ipAddresses[0]) : dnsNames[0];
    if (!RunProgram({OpenSsl(), "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", files.serverKey.string(), "-out", request.string(), "-subj",
                     "/CN=" + commonName}))
        return false;
    // The extensions are passed here because the request made above carries none of them. The .csr
    // and .ext files stay in the folder.
    return RunProgram({OpenSsl(), "x509", "-req", "-in", request.string(), "-CA", files.caCert.string(),
                       "-CAkey", files.caKey.string(), "-set_serial", RandomSerial(), "-out",
                       files.serverCert.string(), "-days", "7", "-extfile", extensions.string()});
}

bool MakeLocalhostCertificates(const fs::path& folder, CertificateFiles& files) {
    // The authority must exist before anything is signed, and && skips the second step if the
    // first fails. The results are sim-ca.pem, sim-ca.key, localhost.pem and localhost.key.
    return MakeCertificateAuthority(folder, "sim", files) &&
           IssueServerCertificate(folder, "localhost", {"localhost"}, {"127.0.0.1"}, files);
}

}  // namespace missivant::sim
