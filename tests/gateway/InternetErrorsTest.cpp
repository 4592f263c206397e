// One mapping from libcurl's failures to the error numbers users see.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include "gateway/HttpClient.h"
#include "gateway/InternetErrors.h"

namespace missivant {
namespace {

// The verify result, OpenSSL's reason for refusing a certificate, is varied only for a failed peer
// verification; the other failures are mapped with it at 0.
TEST(InternetErrors, CurlFailuresMapToInternetErrorNumbers) {
    struct Case {
        CURLcode code;
        long verify;
        int error;
    };
    // A self-signed or unknown issuer gives 12045, a wrong name 12038 and a wrong date 12037.
    // X509_V_OK with a failed verification also gives 12038: the chain was accepted, so the name
    // is what is left to be wrong.
    const Case cases[] = {
        {CURLE_OK, 0, 0},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 12007},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, 12007},
        {CURLE_COULDNT_CONNECT, 0, 12029},
        {CURLE_OPERATION_TIMEDOUT, 0, 12002},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_IP_ADDRESS_MISMATCH, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, 12037},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, 12037},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_REVOKED, 12170},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_SIGNATURE_FAILURE, 12055},
        {CURLE_SSL_CONNECT_ERROR, 0, 12157},
        {CURLE_SSL_CACERT_BADFILE, 0, 12157},
        {CURLE_SEND_ERROR, 0, 12030},
        {CURLE_PARTIAL_FILE, 0, 12030},
        {CURLE_RECV_ERROR, 0, 12031},
        {CURLE_GOT_NOTHING, 0, 12152},
        {CURLE_WEIRD_SERVER_REPLY, 0, 12152},
        {CURLE_URL_MALFORMAT, 0, 12005},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, 12006},
        {CURLE_ABORTED_BY_CALLBACK, 0, 12017},
        {CURLE_OUT_OF_MEMORY, 0, 8},
        {CURLE_FAILED_INIT, 0, 12004},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InternetErrorFromCurl(c.code, c.verify), c.error)
            << curl_easy_strerror(c.code) << " " << c.verify;
}

TEST(CanonicalizeUrl, EncodesUnsafeCharactersAndChecksTheBuffer) {
    std::string out;
    // Unsafe bytes become a percent sign and two upper-case hex digits, one byte at a time, so a
    // two-byte letter gives two groups. A percent sign is encoded as well, which means that
    // encoding a URL twice changes it again.
    ASSERT_TRUE(CanonicalizeUrl("http://h/a b%c\"<>\\^`{|}\x01\xC3\xA9?x=1&y=/z#f", out));
    EXPECT_EQ(out, "http://h/a%20b%25c%22%3C%3E%5C%5E%60%7B%7C%7D%01%C3%A9?x=1&y=/z#f");
    // The size includes a closing zero, so 1023 characters fit in 1024 and 1024 do not.
    EXPECT_TRUE(CanonicalizeUrl(std::string(1023, 'a'), out, 1024));
    EXPECT_FALSE(CanonicalizeUrl(std::string(1024, 'a'), out, 1024));
    out = "kept";
    // The limit applies to the encoded text: 1022 characters and a space are 1023 before encoding
    // but 1025 after it. On failure the output is left as it was.
    EXPECT_FALSE(CanonicalizeUrl(std::string(1022, 'a') + " ", out, 1024));
    EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace missivant
