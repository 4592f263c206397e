/*
 * Pins the bytes that CArchive writes and reads, and the way CSerializeBase carries an object
 * through them to a file and back. The archive tests mostly fill a default-constructed archive,
 * compare Data() with literal bytes and feed bytes to a second archive for the way back. The
 * object tests do the same through CSample, whose single Serialize serves both directions. Reads
 * have to follow the order of the writes, because the bytes hold no field names or types.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Archive.h"
#include "storage/SerializeBase.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

// Appends value by value, so zero bytes are kept; a plain C string literal would end at the first
// one.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// The prefix of a narrow string of `n` bytes, as the Windows program writes it.
struct LengthCase {
    std::uint64_t length;
    std::string prefix;
};

TEST(Archive, NarrowStringLengthPrefixes) {
    // Up to 254 the length is one byte. 0xFF announces a 16-bit length and a further 0xFFFF a
    // 32-bit one: 300 is 0x012C, hence FF 2C 01. 65534 already needs the 32-bit form, since FF FE
    // FF is the marker of a wide string.
    const LengthCase cases[] = {
        {0, Bytes({0x00})},
        {3, Bytes({0x03})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'q');
        CArchive out;
        out.WriteString(text);
        ASSERT_EQ(out.Data().size(), c.prefix.size() + c.length);
        EXPECT_EQ(out.Data().substr(0, c.prefix.size()), c.prefix);
        CArchive in(out.Data());
        EXPECT_EQ(in.ReadString(), text);
        // Nothing may be left over, or the next field would be read from the wrong place.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, WideStringCarriesTheUtf16Marker) {
    CArchive out;
    // The length counts UTF-16 units, not bytes: two units here, four bytes of text.
    out.WriteWideString(u"h\u00e9");
    EXPECT_EQ(out.Data(), Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0x00, 0xE9, 0x00}));

    const std::u16string long255(255, u'x');
    CArchive out2;
    out2.WriteWideString(long255);
    EXPECT_EQ(out2.Data().substr(0, 6), Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(out2.Data().size(), 6u + 510u);

    const std::u16string long65535(65535, u'y');
    CArchive out3;
    out3.WriteWideString(long65535);
    // marker, then 0xFF, 0xFFFF and the 32-bit length 65535
    EXPECT_EQ(out3.Data().substr(0, 10), Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    CArchive in3(out3.Data());
    EXPECT_EQ(in3.ReadWideString(), long65535);
}

TEST(Archive, EitherStringFormReadsAsEitherKind) {
    // A wide string read as narrow text comes back as UTF-8, and the other way round.
    CArchive in(Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0x00, 0xE9, 0x00, 0x03, 'a', 0xC3, 0xA9}));
    EXPECT_EQ(in.ReadString(), "h\xC3\xA9");
    EXPECT_EQ(in.ReadWideString(), u"a\u00e9");
    // Narrow bytes written by the Windows program in its code page.
    CArchive legacy(Bytes({0x04, 'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(legacy.ReadString(), "caf\xC3\xA9");
}

TEST(Archive, CountsUseTheWordEscape) {
    // Counts start at 16 bits and have no wide marker to avoid, so 0xFFFE still fits; only 0xFFFF
    // and above take the escape and 32 bits.
    const LengthCase cases[] = {
        {0, Bytes({0x00, 0x00})},
        {300, Bytes({0x2C, 0x01})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CArchive out;
        out.WriteCount(c.length);
        EXPECT_EQ(out.Data(), c.prefix);
        CArchive in(out.Data());
        // No elements follow the count here, and an argument of 0 lets even 70000 pass with no
        // bytes left.
        EXPECT_EQ(in.ReadCount(0), c.length);
    }
}

TEST(Archive, NumbersAreLittleEndian) {
    CArchive out;
    out.WriteI32(-2);
    out.WriteU16(0x1234);
    out.WriteBool(true);
    out.WriteI64(0x0102030405060708LL);
    out.WriteDouble(1.5);
    out.WriteFloat(2.0f);
    // The fields are packed without padding: 4 + 2 + 1 + 8 + 8 + 4 = 27 bytes.
    EXPECT_EQ(out.Data(),
              Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02,
                     0x01, 0,    0,    0,    0,    0,    0,    0xF8, 0x3F, 0,    0,    0,    0x40}));
    CArchive in(out.Data());
    EXPECT_EQ(in.ReadI32(), -2);
    EXPECT_EQ(in.ReadU16(), 0x1234);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadI64(), 0x0102030405060708LL);
    EXPECT_EQ(in.ReadDouble(), 1.5);
    EXPECT_EQ(in.ReadFloat(), 2.0f);
    EXPECT_THROW(in.ReadByte(), CArchiveException);
}

TEST(Archive, CorruptLengthsAreBoundedByTheBytesLeft) {
    // Each input promises more than it holds. The wide one claims three units, six bytes, but only
    // four follow.
    const std::string cases[] = {
        Bytes({0x05, 'a', 'b'}),                                      // short string
        Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}),            // 4 GB string
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // 64-bit length
               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
        Bytes({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0}),  // wide, odd end
        Bytes({0xFF}),                                    // prefix cut
    };
    for (const auto& c : cases) {
        CArchive in(c);
        EXPECT_THROW(in.ReadString(), CArchiveException);
        // A fresh archive is needed, as the failed read may have moved the first one forward.
        CArchive in2(c);
        EXPECT_THROW(in2.ReadWideString(), CArchiveException);
    }
    // 70000 elements of four bytes need 280000 bytes and three are left, so the count is refused
    // before a caller sizes a container by it.
    CArchive count(Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 1, 2, 3}));
    EXPECT_THROW(count.ReadCount(4), CArchiveException);
}

TEST(Archive, DirectionIsChecked) {
    // The constructor fixes the direction: without bytes the archive stores, with bytes it loads.
    CArchive out;
    EXPECT_THROW(out.ReadByte(), CArchiveException);
    CArchive in(std::string(4, '\0'));
    EXPECT_THROW(in.WriteByte(1), CArchiveException);
}

// A small archive-saved object: an id, a name and a list of numbers.
class CSample : public CSerializeBase {
public:
    std::int32_t id = 0;
    std::string name;
    std::vector<std::int32_t> numbers;
    // Makes Serialize throw after the id and name are already in the archive, so a save breaks off
    // halfway.
    bool failStoring = false;

    void Serialize(CArchive& ar) override {
        ar.Transfer(id);
        ar.Transfer(name);
        if (ar.IsStoring()) {
            if (failStoring) throw CArchiveException("refused");
            ar.WriteCount(numbers.size());
            for (auto n : numbers) ar.WriteI32(n);
        } else {
            // Each number takes four bytes, so passing 4 bounds the count before assign allocates.
            numbers.assign(ar.ReadCount(4), 0);
            for (auto& n : numbers) n = ar.ReadI32();
        }
    }
};

TEST(SerializeBase, SaveAndLoadRoundTrip) {
    TempDir dir;
    const auto path = (dir / "rules.dat").string();
    CSample a;
    a.id = 7;
    a.name = std::string(300, 'n');
    a.numbers.assign(70000, 3);
    // A last value unlike the rest exposes a lost or shifted tail.
    a.numbers.back() = -1;
    ASSERT_TRUE(a.SaveToFile(path));
    const std::string bytes = ReadFile(path);
    // Id, name prefix, name, escaped count, then the numbers.
    ASSERT_EQ(bytes.size(), 4u + 3u + 300u + 6u + 4u * 70000u);
    EXPECT_EQ(bytes.substr(0, 7), Bytes({7, 0, 0, 0, 0xFF, 0x2C, 0x01}));

    CSample b;
    ASSERT_TRUE(b.LoadFromFile(path));
    EXPECT_EQ(b.id, 7);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.numbers, a.numbers);
}

TEST(SerializeBase, MissingFileLeavesTheObjectUnchanged) {
    TempDir dir;
    CSample s;
    s.id = 5;
    EXPECT_FALSE(s.LoadFromFile((dir / "none.dat").string()));
    EXPECT_EQ(s.id, 5);
    EXPECT_FALSE(fs::exists(dir / "none.dat"));
}

TEST(SerializeBase, EveryTruncationFailsCleanly) {
    TempDir dir;
    CSample a;
    a.id = 1;
    a.name = "name";
    a.numbers = {1, 2, 3};
    const auto path = (dir / "a.dat").string();
    ASSERT_TRUE(a.SaveToFile(path));
    const std::string whole = ReadFile(path);
    // The whole file is 4 + 5 + 2 + 12 = 23 bytes; cuts run from 0 to 22, leaving out the full
    // length, which would load.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto p = dir.Write("cut.dat", whole.substr(0, cut));
        CSample b;
        EXPECT_FALSE(b.LoadFromFile(p.string()));
    }
}

TEST(SerializeBase, SaveReplacesWholeFileAndAFailedSaveKeepsTheOld) {
    TempDir dir;
    // The old file is far longer than the nine new bytes, so any leftover 'x' would show.
    const auto path = dir.Write("a.dat", std::string(1000, 'x'));
    CSample a;
    a.name = "ab";
    ASSERT_TRUE(a.SaveToFile(path.string()));
    EXPECT_EQ(ReadFile(path), Bytes({0, 0, 0, 0, 2, 'a', 'b', 0, 0}));

    a.failStoring = true;
    a.name = "changed";
    // The exception from Serialize reaches the caller as false, and the file on disk keeps its
    // earlier contents.
    EXPECT_FALSE(a.SaveToFile(path.string()));
    EXPECT_EQ(ReadFile(path), Bytes({0, 0, 0, 0, 2, 'a', 'b', 0, 0}));

    a.failStoring = false;
    EXPECT_FALSE(a.SaveToFile((dir / "no-such-folder" / "a.dat").string()));
}

}  // namespace
}  // namespace missivant
