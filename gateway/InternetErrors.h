// The error numbers the program shows to users when a request fails. They are
// those of the Windows internet library that the service's users and support
// staff know ("(12007): Please ensure you are connected to the Internet."), so
// every transport failure of libcurl is turned into one of them here, in one
// place.
#pragma once

namespace missivant {

// System error numbers.
inline constexpr int kErrorNotEnoughMemory = 8;       // a reply body over the size cap
inline constexpr int kErrorInsufficientBuffer = 122;  // proxy settings too long
inline constexpr int kErrorNoBetterCode = 1610;       // no status 200 and no system error learned

// Internet error numbers.
inline constexpr int kErrorInternetTimeout = 12002;
inline constexpr int kErrorInternetInternalError = 12004;
inline constexpr int kErrorInternetInvalidUrl = 12005;
inline constexpr int kErrorInternetUnrecognizedScheme = 12006;
inline constexpr int kErrorInternetNameNotResolved = 12007;
inline constexpr int kErrorInternetOperationCancelled = 12017;
inline constexpr int kErrorInternetCannotConnect = 12029;
inline constexpr int kErrorInternetConnectionAborted = 12030;
inline constexpr int kErrorInternetConnectionReset = 12031;
inline constexpr int kErrorInternetSecCertDateInvalid = 12037;
inline constexpr int kErrorInternetSecCertCnInvalid = 12038;
inline constexpr int kErrorInternetInvalidCa = 12045;
inline constexpr int kErrorInternetSecCertErrors = 12055;
inline constexpr int kErrorInternetSecCertRevFailed = 12057;
inline constexpr int kErrorHttpInvalidServerResponse = 12152;
inline constexpr int kErrorInternetSecurityChannelError = 12157;
inline constexpr int kErrorInternetSecCertRevoked = 12170;

// The error number of a failed libcurl transfer: `curlCode` is its CURLcode and
// `sslVerifyResult` the certificate verification result that libcurl reports
// (CURLINFO_SSL_VERIFYRESULT, an OpenSSL X509_V_* value), which tells an
// untrusted issuer from an expired certificate or a wrong host name.
int InternetErrorFromCurl(int curlCode, long sslVerifyResult = 0);

}  // namespace missivant
