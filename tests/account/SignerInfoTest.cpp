// The Authenticode verification and the publisher test on files signed at test
// time: our verdict must match `osslsigncode verify` on every fixture, and only
// a valid signature by the configured publisher passes.
#include <gtest/gtest.h>

#include <fstream>

#include "account/SignerInfo.h"
#include "account/SigningFixtures.h"

namespace missivant {
namespace {

using test::Signing;

// Signs small PE files at run time, then reads and judges them with CSignerInfo,
// VerifyAuthenticode and PublisherMatches. Unsigned and Signed make the files in the fixture's
// temporary folder; Verdict fills a CSignerInfo and fails the test when the two tools disagree,
// and the publisher rule is then applied to that same CSignerInfo. Validity and publisher are
// separate questions: a file can pass the first and fail the second. The certificates come from
// the one shared Signing() object, which must be complete before a test body runs.
constexpr std::int64_t kStampIn2020 = 1593561600;  // 2020-07-01, inside the expired signer's validity

// With the system store off, the test root is the only anchor. OsslVerifies passes the same root,
// so both verdicts answer the same question.
CVerifyOptions Options() {
    CVerifyOptions o;
    o.useSystemStore = false;
    o.extraCaFile = Signing().caCert.string();
    return o;
}

CPublisherRule Publisher() {
    CPublisherRule rule;
    rule.organisation = "Quorvex Test";
    rule.commonName = "Quorvex Test Publisher";
    return rule;
}

class SignerInfoTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with empty
    // certificate paths.
    void SetUp() override { ASSERT_TRUE(Signing().ok) << "openssl could not make the test authority"; }
    test::TempDir dir_;
    std::filesystem::path Unsigned(const std::string& name = "tiny.exe") {
        const auto path = dir_ / name;
        test::WritePe(path);
        return path;
    }
    std::filesystem::path Signed(const std::filesystem::path& cert, const std::filesystem::path& key,
                                 std::int64_t stamp = 0, const std::string& name = "signed.exe") {
        const auto out = dir_ / name;
        // Input and output need different names because Sign removes the output before it runs the
        // tool. ASSERT cannot be used in a function that returns a value, so a failed signing
        // marks the test as failed and the path is still returned.
        EXPECT_TRUE(Signing().Sign(Unsigned(name + ".in"), out, cert, key, stamp));
        return out;
    }
    // Our verdict, checked against osslsigncode's.
    bool Verdict(const std::filesystem::path& file, CSignerInfo& info) {
        std::string why;
        const bool ours = VerifyAuthenticode(file.string(), Options(), info, &why);
        EXPECT_EQ(ours, Signing().OsslVerifies(file)) << file << ": " << why;
        return ours;
    }
};

TEST_F(SignerInfoTest, GoodSignaturePassesWithTheExpectedNames) {
    const auto file = Signed(Signing().publisherCert, Signing().publisherKey);
    CSignerInfo info;
    ASSERT_TRUE(info.ReadFromFile(file.string()));
    EXPECT_EQ(info.subjectName, "Quorvex Test Publisher");
    EXPECT_EQ(info.subjectOrganisation, "Quorvex Test");
    EXPECT_EQ(info.issuerName, "Missivant Test Signing Root");
    EXPECT_EQ(info.programName, "Quorvex Missivant");
    EXPECT_EQ(info.moreInfoLink, "https://www.example.com/");
    ASSERT_TRUE(Verdict(file, info));
    EXPECT_TRUE(PublisherMatches(info, Publisher()));
    // Zero means that the signature carries no time stamp.
    EXPECT_EQ(info.signingTime, 0);
}

TEST_F(SignerInfoTest, UnsignedFails) {
    const auto file = Unsigned();
    CSignerInfo info;
    EXPECT_FALSE(info.ReadFromFile(file.string()));
    EXPECT_FALSE(VerifyAuthenticode(file.string(), Options(), info));
}

TEST_F(SignerInfoTest, OneByteChangedAfterSigningFails) {
    const auto file = Signed(Signing().publisherCert, Signing().publisherKey);
    // 0x80 lies in the optional header, which starts at 0x58, and before the checksum at 0x98.
    // Authenticode leaves the checksum out of its digest, so a change there would not be noticed.
    for (const std::streamoff at : {std::streamoff(0x210), std::streamoff(0x80)}) {
        const auto copy = dir_ / ("changed" + std::to_string(at) + ".exe");
        std::filesystem::copy_file(file, copy);
        std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(at);
        char c = 0;
        f.get(c);
        // A file stream needs a seek between a read and a write, and get has moved the position on
        // by one. XOR with 1 changes the byte whatever its value was.
        f.seekp(at);
        f.put(static_cast<char>(c ^ 0x01));
        f.close();
        CSignerInfo info;
        EXPECT_TRUE(info.ReadFromFile(copy.string()));  // still readable...
        EXPECT_FALSE(Verdict(copy, info)) << at;        // ...but refused
    }
}

TEST_F(SignerInfoTest, ValidSignatureByTheWrongPublisherFailsThePublisherTest) {
    const auto file = Signed(Signing().wrongCert, Signing().wrongKey);
    CSignerInfo info;
    ASSERT_TRUE(Verdict(file, info));
    EXPECT_FALSE(PublisherMatches(info, Publisher()));
    // Substrings are not enough: the rule is exact.
    CPublisherRule partial;
    // The signer's organisation is "Other Company", so a prefix match would wrongly accept this
    // rule.
    partial.organisation = "Other";
    EXPECT_FALSE(PublisherMatches(info, partial));
    // A rule with nothing set matches no one, so a forgotten configuration refuses instead of
    // accepting.
    EXPECT_FALSE(PublisherMatches(info, CPublisherRule{}));
    // A fingerprint names the certificate exactly.
    CPublisherRule byPrint;
    byPrint.fingerprints = {info.subjectFingerprint};
    EXPECT_TRUE(PublisherMatches(info, byPrint));
}

TEST_F(SignerInfoTest, ExpiredSignerPassesOnlyWithAValidTimeStamp) {
    // The signer's certificate ran from January 2020 to January 2021. The stamp of July 2020 moves
    // the moment of judgement into that span; without it the present date counts.
    const auto stamped = Signed(Signing().expiredCert, Signing().expiredKey, kStampIn2020, "stamped.exe");
    const auto bare = Signed(Signing().expiredCert, Signing().expiredKey, 0, "bare.exe");
    CSignerInfo info;
    EXPECT_TRUE(Verdict(stamped, info));
    // These checks come before the second Verdict, which is given the same info object.
    EXPECT_EQ(info.signingTime, kStampIn2020);
    EXPECT_EQ(info.timeStampSubjectName, "Test Time Stamps");
    EXPECT_TRUE(PublisherMatches(info, Publisher()));
    EXPECT_FALSE(Verdict(bare, info));
}

TEST_F(SignerInfoTest, TruncatedOrCorruptCertificateTablesFailWithoutACrash) {
    const auto file = Signed(Signing().publisherCert, Signing().publisherKey);
    const std::string bytes = test::ReadFile(file);
    // Cut the file at many points inside the table, and claim a table larger than the file.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 100, bytes.size() - 600, std::size_t(0x410),
                            std::size_t(0x300), std::size_t(0x50), std::size_t(10)}) {
        const auto path = dir_.Write("cut.exe", bytes.substr(0, cut));
        CSignerInfo info;
        EXPECT_FALSE(VerifyAuthenticode(path.string(), Options(), info)) << cut;
        // The result is ignored on purpose: here the call only has to return.
        info.ReadFromFile(path.string());
    }
    std::string big = bytes;
    const std::size_t entry = 0x44 + 20 + 96 + 4 * 8;  // the certificate table's entry (PE32)
    // The entry is a 4-byte file offset followed by a 4-byte size, both little-endian. These bytes
    // make the size 0x7fffffff, about 2 GiB, far past the end of the file.
    big[entry + 4] = '\xff';
    big[entry + 5] = '\xff';
    big[entry + 6] = '\xff';
    big[entry + 7] = '\x7f';
    const auto path = dir_.Write("big.exe", big);
    CSignerInfo info;
    EXPECT_FALSE(info.ReadFromFile(path.string()));
    EXPECT_FALSE(VerifyAuthenticode(path.string(), Options(), info));
    // A WIN_CERTIFICATE whose length runs past its table.
    std::string longEntry = bytes;
    // The casts keep bytes of 0x80 and above from becoming negative and spoiling the OR. Three
    // bytes are enough for an offset below 16 MiB.
    const std::size_t tableAt = static_cast<unsigned char>(bytes[entry]) |
                                static_cast<unsigned char>(bytes[entry + 1]) << 8 |
                                static_cast<unsigned char>(bytes[entry + 2]) << 16;
    // The entry opens with its own 4-byte length. Setting the third byte to 0x7f adds at least
    // 0x7f0000, about 8 MB, while the directory's size stays correct.
    longEntry[tableAt + 2] = '\x7f';
    const auto longPath = dir_.Write("long.exe", longEntry);
    EXPECT_FALSE(VerifyAuthenticode(longPath.string(), Options(), info));
}

}  // namespace
}  // namespace missivant
