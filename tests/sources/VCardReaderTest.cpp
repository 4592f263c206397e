// The vCard reader: versions 2.1 (QUOTED-PRINTABLE, CHARSET), 3.0 and 4.0, folded
// lines, escapes, folders, and cards written by a foreign tool (python3-vobject).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sources/VCardReader.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

TEST(VCardReader, HandWritten21WithQuotedPrintable) {
    // A = at the end of a physical line is a soft line break, so "J=" and the next line's
    // "=FCrgen" must be joined to "J=FCrgen" before the escapes are decoded. FN has neither
    // CHARSET nor ENCODING and holds the bare byte FC, which is not valid UTF-8 there; the reader
    // is still expected to give ü.
    const std::string text =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\r\n"
        "=FCrgen\r\nFN:J\xFCrgen M\xFCller\r\nTEL;HOME:0201 555\r\nTEL;CELL;VOICE:+49 170 1234567\r\n"
        "END:VCARD\r\n";
    const auto cards = CVCardReader::Parse(text);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].surname, "M\u00fcller");
    EXPECT_EQ(cards[0].firstName, "J\u00fcrgen");
    EXPECT_EQ(cards[0].displayName, "J\u00fcrgen M\u00fcller");
    // The HOME number stands first in the card, so a reader that took the first TEL would give
    // 0201 555.
    EXPECT_EQ(cards[0].mobileNumber, "+49 170 1234567");
}

TEST(VCardReader, Versions30And40FoldingAndEscapes) {
    // The first card folds its number: the line break and the one blank after it both go, so
    // "07700" and "900123" become 07700900123. The escaped comma belongs to the surname, and the
    // "item1." group before TEL must not hide the property.
    const std::string text =
        "BEGIN:VCARD\nVERSION:3.0\nN:Lee\\, Jr;Ann;;;\nFN:Ann Lee\nitem1.TEL;TYPE=voice,cell:07700\n 900123\n"
        "END:VCARD\nBEGIN:VCARD\nVERSION:4.0\nFN:Only "
        "Full\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+44-7700-900124\n"
        "END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:No;Mobile\nTEL;TYPE=HOME:123\nEND:VCARD\n";
    const auto cards = CVCardReader::Parse(text);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].surname, "Lee, Jr");
    EXPECT_EQ(cards[0].firstName, "Ann");
    EXPECT_EQ(cards[0].mobileNumber, "07700900123");
    // This card has no N, so the whole of FN becomes the first name and is not split.
    EXPECT_EQ(cards[1].firstName, "Only Full");
    // The tel: scheme is taken off the URI, while the hyphens stay.
    EXPECT_EQ(cards[1].mobileNumber, "+44-7700-900124");
    EXPECT_EQ(cards[2].mobileNumber, "");
}

TEST(VCardReader, ReadsAFolderInNameOrderAndCardsWrittenByVobject) {
    TempDir dir;
    const std::string script =
        "import vobject,sys\n"
        "for i,(g,f,n) in enumerate([('Ann','Lee','07700900123'),('Zo\u00eb','Smith, Jr','07700900124')]):\n"
        "  c=vobject.vCard(); c.add('n').value=vobject.vcard.Name(family=f,given=g)\n"
        "  c.add('fn').value=g+' '+f; t=c.add('tel'); t.value=n; t.type_param='CELL'\n"
        "  open(sys.argv[1]+'/%d.vcf'%i,'w',encoding='utf-8',newline='').write(c.serialize())\n";
    // The files are named 0.vcf and 1.vcf after the list's order, so reading in name order must
    // give Ann before Zoë.
    dir.Write("make.py", script);
    const std::string cmd = "/usr/bin/python3 " + (dir / "make.py").string() + " " + dir.path().string();
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3-vobject is not installed";
    CVCardReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(dir.path().string(), error)) << error;
    ASSERT_EQ(reader.GetCount(), 2);
    AddressBookContact c;
    ASSERT_TRUE(reader.GetFirst(c));
    EXPECT_EQ(c.displayName, "Ann Lee");
    EXPECT_EQ(c.mobileNumber, "07700900123");
    ASSERT_TRUE(reader.GetNext(c));
    EXPECT_EQ(c.firstName, "Zo\u00eb");
    EXPECT_EQ(c.surname, "Smith, Jr");
    EXPECT_FALSE(reader.GetNext(c));
}

TEST(VCardReader, MissingFileAndNoDefaultAreErrors) {
    CVCardReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open("", error));
    EXPECT_NE(error.find("default address book"), std::string::npos);
    // The temporary TempDir lives until the whole expression ends, so Open runs before its
    // destructor.
    EXPECT_FALSE(reader.Open((TempDir() / "none.vcf").string(), error));
}

}  // namespace
}  // namespace missivant::test
