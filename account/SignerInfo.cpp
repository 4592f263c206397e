/*
 * Reads the Authenticode signature of a PE file, checks it and compares the signer with an
 * expected publisher. ParsePe finds the certificate table, ReadSignature decodes its first entry
 * and ReadSigner takes the names from the signer's certificate; ReadFromFile stops there.
 * VerifyAuthenticode goes on to compare the image hash, check the signature over it, look for a
 * time stamp and validate the certificate chain at the time that follows from it. The layout, the
 * decoded PKCS7 and the pointers into it are passed from step to step, so the PKCS7 must live
 * until the last one.
 */
#include "account/SignerInfo.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <memory>

namespace missivant {

namespace {

// These are compared as text with the result of OidText, which writes identifiers in dotted
// numeric form.
constexpr const char* kSpcIndirectData = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcOpusInfo = "1.3.6.1.4.1.311.2.1.12";
constexpr const char* kRfc3161TimeStamp = "1.3.6.1.4.1.311.3.3.1";

// Turns an OpenSSL free function into a deleter without state, so the pointers below stay the size
// of a plain one. F must return void: BIO_free_all fits, whereas BIO_free returns int and would
// not.
template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using TstPtr = std::unique_ptr<TS_TST_INFO, Deleter<TS_TST_INFO, TS_TST_INFO_free>>;
using TsCtxPtr = std::unique_ptr<TS_VERIFY_CTX, Deleter<TS_VERIFY_CTX, TS_VERIFY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
struct SignersFree {
    // Frees the stack alone. PKCS7_get0_signers lends certificates that belong to the PKCS7, and
    // freeing them here would free them twice.
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};

// Returns false so that a check can report and leave in one statement. Functions that return a
// pointer write "Fail(...), nullptr", where the comma operator drops the false. A null why means
// that the caller wants no reason.
bool Fail(std::string* why, const char* text) {
    if (why != nullptr) *why = text;
    return false;
}

// The caller must have checked that four bytes exist at this offset. Bytes 00 01 00 00 give 256.
// Each byte is widened to unsigned before the shift, so a high top byte does not run into a sign
// bit.
std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

bool ReadAll(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 on failure, which must not reach resize as a huge unsigned size. An empty
    // file reads successfully and is turned down by ParsePe's minimum size.
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Where the parts of a PE image lie that its Authenticode hash leaves out.
struct PeLayout {
    // Positions count bytes from the start of the file. The hash skips 4 bytes at checksumAt, 8 at
    // securityEntryAt and everything from certTableAt on.
    std::size_t checksumAt = 0;
    std::size_t securityEntryAt = 0;
    std::size_t certTableAt = 0;
    std::size_t certTableSize = 0;
};

// Every offset read from the file is tested against the file size or the header's end before it is
// used to read on. The layout may be partly filled when this returns false, so use it only after
// true.
bool ParsePe(const std::vector<unsigned char>& b, PeLayout& pe, std::string* why) {
    const std::size_t size = b.size();
    if (size < 0x40 || b[0] != 'M' || b[1] != 'Z') return Fail(why, "not a PE file");
    const std::size_t peAt = Le32(b, 0x3c);
    // 24 bytes are the 4-byte signature and the 20-byte file header. Testing peAt first keeps the
    // subtraction from wrapping below zero.
    if (peAt > size || size - peAt < 24) return Fail(why, "PE header outside the file");
    if (b[peAt] != 'P' || b[peAt + 1] != 'E' || b[peAt + 2] != 0 || b[peAt + 3] != 0)
        return Fail(why, "no PE signature");
    const std::size_t optSize = Le16(b, peAt + 4 + 16);
    const std::size_t opt = peAt + 24;
    if (optSize < 2 || opt + optSize > size) return Fail(why, "optional header outside the file");
    const std::uint16_t magic = Le16(b, opt);
    std::size_t countAt = 0;
    std::size_t dirsAt = 0;
    // PE32 (0x10b) and PE32+ (0x20b) place the data directories differently, with the directory
    // count in the 4 bytes before them. With the PE header at 128, opt is 152, so the certificate
    // entry is at 152 + 96 + 32 = 280 for PE32 and at 152 + 112 + 32 = 296 for PE32+.
    if (magic == 0x10b) {
        countAt = opt + 92;
        dirsAt = opt + 96;
    } else if (magic == 0x20b) {
        countAt = opt + 108;
        dirsAt = opt + 112;
    } else {
        return Fail(why, "unknown optional header");
    }
    const std::size_t optEnd = opt + optSize;
    pe.checksumAt = opt + 64;
    // The certificate table is directory entry 4 counted from 0, and each entry takes 8 bytes.
    // That is why the count tested below must be at least 5.
    pe.securityEntryAt = dirsAt + 4 * 8;
    if (countAt + 4 > optEnd || Le32(b, countAt) < 5 || pe.securityEntryAt + 8 > optEnd)
        return Fail(why, "no certificate table entry");
    // Unlike the other data directories, this one holds a file offset and not a virtual address,
    // so it indexes the bytes directly.
    pe.certTableAt = Le32(b, pe.securityEntryAt);
    pe.certTableSize = Le32(b, pe.securityEntryAt + 4);
    if (pe.certTableAt == 0 || pe.certTableSize == 0) return Fail(why, "the file is not signed");
    // The table must begin after its own directory entry, or the length of the last range in
    // ImageHash would wrap to a huge number. The size is compared by subtraction, which is valid
    // once certTableAt is known to be within the file.
    if (pe.certTableAt < pe.securityEntryAt + 8 || pe.certTableAt > size ||
        size - pe.certTableAt < pe.certTableSize)
        return Fail(why, "certificate table outside the file");
    // Nothing may follow the table: data there would be covered by no signature.
    if (pe.certTableAt + pe.certTableSize != size) return Fail(why, "data after the certificate table");
    return true;
}

// The first WIN_CERTIFICATE of the table: a PKCS#7 SignedData.
Pkcs7Ptr ReadSignature(const std::vector<unsigned char>& b, const PeLayout& pe, std::string* why) {
    if (pe.certTableSize < 8) return Fail(why, "certificate table too short"), nullptr;
    // The length includes the entry's own 8-byte header, so an entry of 1000 bytes carries 992
    // bytes of PKCS#7.
    const std::size_t length = Le32(b, pe.certTableAt);
    if (length <= 8 || length > pe.certTableSize)
        return Fail(why, "certificate entry outside its table"), nullptr;
    if (Le16(b, pe.certTableAt + 4) != 0x0200 || Le16(b, pe.certTableAt + 6) != 0x0002)
        return Fail(why, "not an Authenticode certificate entry"), nullptr;
    const unsigned char* p = b.data() + pe.certTableAt + 8;
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(length - 8)));
    // Later steps use the signed data and its contents without testing them again, so both must be
    // present here.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || p7->d.sign == nullptr || p7->d.sign->contents == nullptr)
        return Fail(why, "no PKCS#7 signed data"), nullptr;
    return p7;
}

std::string OidText(const ASN1_OBJECT* obj) {
    char buf[128];
    const int n = OBJ_obj2txt(buf, sizeof buf, obj, 1);
    // OBJ_obj2txt returns the length the full text needs, which can exceed the buffer. A cut text
    // is given up as empty, so it cannot equal one of the identifiers above.
    return n > 0 && n < int(sizeof buf) ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// One DER element: its tag, class and content.
struct Tlv {
    int tag = 0;
    int cls = 0;
    // The pointers lead into the buffer being parsed; nothing is copied, so that buffer must
    // outlive the element.
    const unsigned char* content = nullptr;
    long length = 0;
    const unsigned char* end = nullptr;  // one past the element
};

// Reads one element and moves p past the whole of it, not into it; to go down a level, parse again
// from content to end. For 04 02 AA BB the tag is 4, the length 2, the content starts at byte 2
// and p ends at byte 4. False means either the end of the data or a malformed element, and p is
// then unmoved.
bool NextTlv(const unsigned char*& p, const unsigned char* end, Tlv& t) {
    if (p >= end) return false;
    const unsigned char* q = p;
    long len = 0;
    int tag = 0;
    int cls = 0;
    const int r = ASN1_get_object(&q, &len, &tag, &cls, static_cast<long>(end - p));
    // 0x80 is OpenSSL's error bit and 0x01 marks an indefinite length, which DER does not allow
    // and which would leave no usable length.
    if ((r & 0x80) != 0 || (r & 0x01) != 0 || len < 0 || len > end - q) return false;
    t = {tag, cls, q, len, q + len};
    p = t.end;
    return true;
}

// The signed content of an SpcIndirectDataContent (the value bytes of its
// sequence), its digest algorithm and digest.
struct IndirectData {
    // Points into the PKCS7 it was read from, while the digest below is a copy.
    const unsigned char* signedBytes = nullptr;
    long signedLength = 0;
    const EVP_MD* md = nullptr;
    std::string digest;
};

// Walks down a fixed structure: an outer sequence with an attribute and a digest info, and in the
// latter an algorithm and the digest as an octet string. The attribute is only stepped over, to
// get to the element after it.
bool ReadIndirectData(PKCS7* p7, IndirectData& data, std::string* why) {
    PKCS7* contents = p7->d.sign->contents;
    if (OidText(contents->type) != kSpcIndirectData || contents->d.other == nullptr ||
        contents->d.other->type != V_ASN1_SEQUENCE || contents->d.other->value.sequence == nullptr)
        return Fail(why, "no indirect data content");
    // OpenSSL keeps a sequence of unknown type with its tag and length bytes, so the outer element
    // has to be opened once more.
    const ASN1_STRING* seq = contents->d.other->value.sequence;
    const unsigned char* p = seq->data;
    const unsigned char* end = seq->data + seq->length;
    Tlv outer;
    if (!NextTlv(p, end, outer) || outer.tag != V_ASN1_SEQUENCE) return Fail(why, "bad indirect data");
    // The PKCS#7 message digest covers the content without the outer tag and length, so exactly
    // this range goes to PKCS7_verify later.
    data.signedBytes = outer.content;
    data.signedLength = outer.length;
    p = outer.content;
    Tlv attribute, digestInfo, algorithm, oid, digest;
    if (!NextTlv(p, outer.end, attribute) || !NextTlv(p, outer.end, digestInfo) ||
        digestInfo.tag != V_ASN1_SEQUENCE)
        return Fail(why, "bad indirect data");
    p = digestInfo.content;
    if (!NextTlv(p, digestInfo.end, algorithm) || !NextTlv(p, digestInfo.end, digest) ||
        digest.tag != V_ASN1_OCTET_STRING)
        return Fail(why, "bad digest info");
    const unsigned char* a = algorithm.content;
    // d2i_ASN1_OBJECT wants the element with its header, but NextTlv moves a past it and
    // oid.content begins after the header. The start is therefore kept.
    const unsigned char* oidStart = a;
    if (!NextTlv(a, algorithm.end, oid) || oid.tag != V_ASN1_OBJECT) return Fail(why, "bad digest algorithm");
    const unsigned char* q = oidStart;
    ASN1_OBJECT* obj = d2i_ASN1_OBJECT(nullptr, &q, static_cast<long>(oid.end - oidStart));
    if (obj == nullptr) return Fail(why, "bad digest algorithm");
    const int nid = OBJ_obj2nid(obj);
    ASN1_OBJECT_free(obj);
    if (nid == NID_sha256)
        data.md = EVP_sha256();
    else if (nid == NID_sha1)
        data.md = EVP_sha1();
    else if (nid == NID_sha384)
        data.md = EVP_sha384();
    else if (nid == NID_sha512)
        data.md = EVP_sha512();
    else
        return Fail(why, "unsupported digest algorithm");
    data.digest.assign(reinterpret_cast<const char*>(digest.content),
                       static_cast<std::size_t>(digest.length));
    return true;
}

// Hashes three ranges around the parts that signing itself changes. With the checksum at 216, the
// directory entry at 280 and the table at 4096, these are bytes 0 to 215, 220 to 279 and 288 to
// 4095. ParsePe guarantees this order and that the table reaches the end of the file.
std::string ImageHash(const std::vector<unsigned char>& b, const PeLayout& pe, const EVP_MD* md) {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return {};
    const unsigned char* d = b.data();
    EVP_DigestUpdate(ctx.get(), d, pe.checksumAt);
    EVP_DigestUpdate(ctx.get(), d + pe.checksumAt + 4, pe.securityEntryAt - (pe.checksumAt + 4));
    EVP_DigestUpdate(ctx.get(), d + pe.securityEntryAt + 8, pe.certTableAt - (pe.securityEntryAt + 8));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &n) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), n);
}

std::string NameEntry(const X509_NAME* name, int nid) {
    if (name == nullptr) return {};
    // Searching from -1 starts at the first entry, so the first of several entries of the same
    // kind is used. A missing entry and one that cannot be converted both give an empty string.
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0) return {};
    const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0) return {};
    std::string out(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(n));
    // ASN1_STRING_to_UTF8 allocates the buffer, so it must go back through OpenSSL's own free.
    OPENSSL_free(utf8);
    return out;
}

// The simple display name: the common name, else the organisation.
std::string DisplayName(const X509_NAME* name) {
    std::string cn = NameEntry(name, NID_commonName);
    return cn.empty() ? NameEntry(name, NID_organizationName) : cn;
}

// SHA-256 over the encoded certificate as 64 lower-case hex digits without separators; byte A7
// becomes "a7". PublisherMatches brings its rules to this same form, so change both together.
std::string Fingerprint(const X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha256(), md, &n) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string Trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator is one past the last character that is not a space, so just
    // the trailing blanks go. A text of blanks only is already empty by then.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Turns big-endian 16-bit units into UTF-8. 00 E9 becomes C3 A9 by the two-byte branch, and 20 AC
// becomes E2 82 AC by the three-byte one. An odd last byte is ignored.
std::string FromBmp(const unsigned char* p, long n) {
    std::string out;
    for (long i = 0; i + 1 < n; i += 2) {
        const unsigned c = unsigned(p[i]) << 8 | p[i + 1];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | c >> 6);
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xe0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// SpcString: [0] BMPString or [1] IA5String (implicit).
std::string SpcString(const Tlv& t) {
    if (t.cls != V_ASN1_CONTEXT_SPECIFIC) return {};
    if (t.tag == 0) return FromBmp(t.content, t.length);
    if (t.tag == 1)
        return std::string(reinterpret_cast<const char*>(t.content), static_cast<std::size_t>(t.length));
    return {};
}

X509_ATTRIBUTE* FindAttribute(STACK_OF(X509_ATTRIBUTE) * attributes, const char* oid) {
    // For a null stack OpenSSL reports a count of -1, so a signer without attributes skips the
    // loop and gets null. The attribute returned still belongs to the signer info.
    for (int i = 0; i < sk_X509_ATTRIBUTE_num(attributes); ++i) {
        X509_ATTRIBUTE* a = sk_X509_ATTRIBUTE_value(attributes, i);
        if (OidText(X509_ATTRIBUTE_get0_object(a)) == oid) return a;
    }
    return nullptr;
}

// Both values are optional: when the attribute is absent or malformed the strings stay empty and
// no error is reported. They are taken from the authenticated attributes, which the signature
// covers.
void ReadOpusInfo(PKCS7_SIGNER_INFO* si, CSignerInfo& info) {
    X509_ATTRIBUTE* attr = FindAttribute(si->auth_attr, kSpcOpusInfo);
    ASN1_TYPE* value = attr != nullptr ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
    if (value == nullptr || value->type != V_ASN1_SEQUENCE) return;
    const unsigned char* p = value->value.sequence->data;
    const unsigned char* end = p + value->value.sequence->length;
    Tlv seq;
    if (!NextTlv(p, end, seq)) return;
    p = seq.content;
    Tlv field;
    // Field 0 wraps the program name and field 1 a link, of which only the URL form (inner tag 0)
    // is taken. NextTlv has already moved p on, so continue goes to the next field.
    while (NextTlv(p, seq.end, field)) {
        if (field.cls != V_ASN1_CONTEXT_SPECIFIC) continue;
        const unsigned char* q = field.content;
        Tlv inner;
        if (!NextTlv(q, field.end, inner)) continue;
        if (field.tag == 0) {
            info.programName = Trim(SpcString(inner));
        } else if (field.tag == 1 && inner.cls == V_ASN1_CONTEXT_SPECIFIC && inner.tag == 0) {
            info.moreInfoLink = Trim(std::string(reinterpret_cast<const char*>(inner.content),
                                                 static_cast<std::size_t>(inner.length)));
        }
    }
}

// Builds a new store at each call, because the time stamp check gives its store away. An extra CA
// file that cannot be loaded gives null, and callers treat that as a failure instead of going on
// with fewer roots.
StorePtr MakeStore(const CVerifyOptions& options) {
    StorePtr store(X509_STORE_new());
    if (!store) return nullptr;
    if (options.useSystemStore) X509_STORE_set_default_paths(store.get());
    if (!options.extraCaFile.empty() && X509_STORE_load_file(store.get(), options.extraCaFile.c_str()) != 1)
        return nullptr;
    return store;
}

std::int64_t AsnTime(const ASN1_TIME* t) {
    struct tm tm {};
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
    // The converted time is UTC, so timegm is needed; mktime would shift it by the local zone. The
    // 0 returned above means "no time" to the callers.
    return static_cast<std::int64_t>(timegm(&tm));
}

// The RFC 3161 time stamp of the signer: verified against the store, over the
// signer's signature value. Its time, or 0 when there is none or it fails.
std::int64_t VerifiedTimeStamp(PKCS7_SIGNER_INFO* si, const CVerifyOptions& options, CSignerInfo& info) {
    // The stamp is made over the finished signature, so it can only sit among the unauthenticated
    // attributes.
    X509_ATTRIBUTE* attr = FindAttribute(si->unauth_attr, kRfc3161TimeStamp);
    ASN1_TYPE* value = attr != nullptr ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
    if (value == nullptr || value->type != V_ASN1_SEQUENCE) return 0;
    const unsigned char* p = value->value.sequence->data;
    Pkcs7Ptr token(d2i_PKCS7(nullptr, &p, value->value.sequence->length));
    if (!token || !PKCS7_type_is_signed(token.get())) return 0;
    TstPtr tst(PKCS7_to_TS_TST_INFO(token.get()));
    if (!tst) return 0;
    const X509_ALGOR* algo = TS_MSG_IMPRINT_get_algo(TS_TST_INFO_get_msg_imprint(tst.get()));
    const ASN1_OBJECT* algoObj = nullptr;
    X509_ALGOR_get0(&algoObj, nullptr, nullptr, algo);
    // The token names the hash it was made with, so the signature value is hashed with that one
    // and not with the image's algorithm.
    const EVP_MD* md = EVP_get_digestbyobj(algoObj);
    if (md == nullptr || si->enc_digest == nullptr) return 0;
    unsigned int n = 0;
    // Must come from OPENSSL_malloc, because the verify context frees it with OpenSSL's own
    // function. Until the context takes it over, each early return has to free it by hand.
    auto* imprint = static_cast<unsigned char*>(OPENSSL_malloc(EVP_MAX_MD_SIZE));
    if (imprint == nullptr) return 0;
    if (EVP_Digest(si->enc_digest->data, static_cast<std::size_t>(si->enc_digest->length), imprint, &n, md,
                   nullptr) != 1) {
        OPENSSL_free(imprint);
        return 0;
    }
    StorePtr store = MakeStore(options);
    TsCtxPtr ctx(TS_VERIFY_CTX_new());
    if (!store || !ctx) {
        OPENSSL_free(imprint);
        return 0;
    }
    // The imprint flag ties the token to this signature; without it a valid token made for other
    // data would pass.
    TS_VERIFY_CTX_set_flags(ctx.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_IMPRINT);
    TS_VERIFY_CTX_set_imprint(ctx.get(), imprint, n);     // owned by the context from here
    TS_VERIFY_CTX_set_store(ctx.get(), store.release());  // the same
    TS_VERIFY_CTX_set_certs(ctx.get(), nullptr);
    if (TS_RESP_verify_token(ctx.get(), token.get()) != 1) return 0;
    STACK_OF(X509)* signers = PKCS7_get0_signers(token.get(), nullptr, 0);
    if (signers != nullptr && sk_X509_num(signers) > 0) {
        X509* tsa = sk_X509_value(signers, 0);
        // The names are filled in only after the token has verified, so a rejected stamp leaves
        // them empty.
        info.timeStampIssuerName = DisplayName(X509_get_issuer_name(tsa));
        info.timeStampSubjectName = DisplayName(X509_get_subject_name(tsa));
    }
    sk_X509_free(signers);
    return AsnTime(TS_TST_INFO_get_time(tst.get()));
}

// Reads the names; the single signer and its certificate.
bool ReadSigner(PKCS7* p7, CSignerInfo& info, PKCS7_SIGNER_INFO*& si, X509*& cert, std::string* why) {
    STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(p7);
    if (infos == nullptr || sk_PKCS7_SIGNER_INFO_num(infos) != 1) return Fail(why, "not exactly one signer");
    si = sk_PKCS7_SIGNER_INFO_value(infos, 0);
    std::unique_ptr<STACK_OF(X509), SignersFree> signers(PKCS7_get0_signers(p7, nullptr, 0));
    // Later steps deal with one certificate, so any other number is refused. Releasing the stack
    // at the end of this function leaves the certificate alive in p7.
    if (!signers || sk_X509_num(signers.get()) != 1) return Fail(why, "no signer certificate");
    cert = sk_X509_value(signers.get(), 0);
    info.subjectName = DisplayName(X509_get_subject_name(cert));
    info.subjectOrganisation = NameEntry(X509_get_subject_name(cert), NID_organizationName);
    info.issuerName = DisplayName(X509_get_issuer_name(cert));
    info.subjectFingerprint = Fingerprint(cert);
    ReadOpusInfo(si, info);
    if (info.subjectName.empty() || info.issuerName.empty())
        return Fail(why, "the signer certificate has no names");
    return true;
}

}  // namespace

// True means that the signature could be read, not that it is valid: neither the image hash nor
// the certificate chain is checked. The object is reset first, so nothing of an earlier file
// remains.
bool CSignerInfo::ReadFromFile(const std::string& path, std::string* why) {
    *this = CSignerInfo{};
    std::vector<unsigned char> bytes;
    if (!ReadAll(path, bytes)) return Fail(why, "the file cannot be read");
    PeLayout pe;
    if (!ParsePe(bytes, pe, why)) return false;
    Pkcs7Ptr p7 = ReadSignature(bytes, pe, why);
    if (!p7) return false;
    PKCS7_SIGNER_INFO* si = nullptr;
    X509* cert = nullptr;
    return ReadSigner(p7.get(), *this, si, cert, why);
}

// The order matters: the hash ties the signature to this file, the signature vouches for the hash,
// and the chain then vouches for the signer. Names may be filled in even when this returns false,
// so go by the result and not by info.
bool VerifyAuthenticode(const std::string& path, const CVerifyOptions& options, CSignerInfo& info,
                        std::string* why) {
    info = CSignerInfo{};
    std::vector<unsigned char> bytes;
    if (!ReadAll(path, bytes)) return Fail(why, "the file cannot be read");
    PeLayout pe;
    if (!ParsePe(bytes, pe, why)) return false;
    Pkcs7Ptr p7 = ReadSignature(bytes, pe, why);
    if (!p7) return false;
    PKCS7_SIGNER_INFO* si = nullptr;
    X509* cert = nullptr;
    if (!ReadSigner(p7.get(), info, si, cert, why)) return false;

    // The image hash that the signature covers must be the hash of this file.
    IndirectData data;
    if (!ReadIndirectData(p7.get(), data, why)) return false;
    if (ImageHash(bytes, pe, data.md) != data.digest)
        return Fail(why, "the file was changed after it was signed");

    // The signature over the authenticated attributes, and their message digest
    // over the indirect data (the chain is checked below, at the right time).
    BioPtr content(BIO_new_mem_buf(data.signedBytes, static_cast<int>(data.signedLength)));
    // PKCS7_NOVERIFY leaves out only the chain, which OpenSSL would judge here without the stamped
    // time. The content is passed in separately as the bare bytes that the digest covers, and
    // PKCS7_BINARY keeps it from being translated as text.
    if (!content || PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr,
                                 PKCS7_NOVERIFY | PKCS7_BINARY | PKCS7_NOCHAIN) != 1)
        return Fail(why, "the signature does not verify");

    // A missing stamp and one that fails both give 0 and do not end the check; the certificate
    // then has to be valid at the present time.
    const std::int64_t stamped = VerifiedTimeStamp(si, options, info);
    info.signingTime = stamped;
    StorePtr store = MakeStore(options);
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!store || !ctx) return Fail(why, "no certificate store");
    // The certificates carried in the signature serve only as possible links of the chain; trust
    // comes from the store.
    if (X509_STORE_CTX_init(ctx.get(), store.get(), cert, p7->d.sign->cert) != 1)
        return Fail(why, "no certificate store");
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
    // With a certificate valid from 100 to 200 and a current time of 300, a verified stamp of 150
    // lets the chain pass, while without a stamp it is judged at 300 and fails. A nonzero
    // options.now replaces the system clock, but not a stamp.
    const std::int64_t at = stamped != 0 ? stamped : (options.now != 0 ? options.now : std::time(nullptr));
    X509_STORE_CTX_set_time(ctx.get(), 0, static_cast<time_t>(at));
    if (X509_verify_cert(ctx.get()) != 1) return Fail(why, "the signer's certificate is not trusted");
    // Both tests are needed: without the extension X509_get_extended_key_usage returns all bits
    // set, which would look like permission to sign code. The chain check above accepts any
    // purpose, so the purpose is settled here.
    if ((X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) == 0 ||
        (X509_get_extended_key_usage(cert) & XKU_CODE_SIGN) == 0)
        return Fail(why, "the signer's certificate is not for code signing");
    return true;
}

namespace {
// "AB:CD 01" becomes "abcd01", so rules may be written with colons, blanks or capitals.
std::string NormalHex(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ':' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// One equal fingerprint is enough, whatever the names say; otherwise every name the rule gives
// must be equal, case included. This reads only info, so call it with the result of a
// VerifyAuthenticode that returned true.
bool PublisherMatches(const CSignerInfo& info, const CPublisherRule& rule) {
    if (!info.subjectFingerprint.empty())
        for (const auto& f : rule.fingerprints)
            if (NormalHex(f) == info.subjectFingerprint) return true;
    // Without this test a rule that lists only fingerprints would accept every signer, since an
    // empty name below counts as a match.
    if (rule.organisation.empty() && rule.commonName.empty()) return false;
    return (rule.organisation.empty() || rule.organisation == info.subjectOrganisation) &&
           (rule.commonName.empty() || rule.commonName == info.subjectName);
}

}  // namespace missivant
