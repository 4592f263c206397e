/*
 * Turns a libcurl result code into the Windows internet error number shown to users. Only a failed
 * peer verification needs the second input, OpenSSL's verification result, which is broken down by
 * a helper; the other codes map directly. Both switches end in a general error, so an unlisted
 * code still yields a nonzero number.
 */
#include "gateway/InternetErrors.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

namespace missivant {

namespace {

int CertificateError(long verifyResult) {
    switch (verifyResult) {
        case X509_V_OK:  // libcurl checks the host name itself, after OpenSSL accepted the chain
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return kErrorInternetSecCertCnInvalid;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return kErrorInternetSecCertDateInvalid;
        case X509_V_ERR_CERT_REVOKED:
            return kErrorInternetSecCertRevoked;
        // A self-signed certificate, a missing issuer and an untrusted one all come down to a
        // chain that does not end at an accepted authority, so they share one number.
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_INVALID_CA:
            return kErrorInternetInvalidCa;
        default:
            return kErrorInternetSecCertErrors;
    }
}

}  // namespace

int InternetErrorFromCurl(int curlCode, long sslVerifyResult) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            return 0;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrorInternetNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrorInternetCannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorInternetTimeout;
        case CURLE_PEER_FAILED_VERIFICATION:
            // One curl code covers several certificate problems. For instance, an expired
            // certificate arrives as X509_V_ERR_CERT_HAS_EXPIRED and becomes 12037, while a result
            // of X509_V_OK means that the host name was at fault and becomes 12038.
            return CertificateError(sslVerifyResult);
        case CURLE_SSL_ISSUER_ERROR:
            return kErrorInternetInvalidCa;
        case CURLE_SSL_INVALIDCERTSTATUS:
            return kErrorInternetSecCertRevFailed;
        // These concern the TLS setup itself, such as the handshake, ciphers, local certificate
        // files or key pinning, so the verification result is not consulted.
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_USE_SSL_FAILED:
            return kErrorInternetSecurityChannelError;
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return kErrorInternetConnectionAborted;
        case CURLE_RECV_ERROR:
            return kErrorInternetConnectionReset;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_BAD_CONTENT_ENCODING:
            return kErrorHttpInvalidServerResponse;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrorInternetUnrecognizedScheme;
        case CURLE_URL_MALFORMAT:
            return kErrorInternetInvalidUrl;
        case CURLE_ABORTED_BY_CALLBACK:
            return kErrorInternetOperationCancelled;
        case CURLE_OUT_OF_MEMORY:
            return kErrorNotEnoughMemory;
        default:
            // Catches the remaining codes, for example CURLE_TOO_MANY_REDIRECTS, which is reported
            // as 12004.
            return kErrorInternetInternalError;
    }
}

}  // namespace missivant
