// CVCardReader: the address-book reader of imports. It reads vCard files of versions
// 2.1, 3.0 and 4.0: a single .vcf file (any number of cards), or a folder, whose
// .vcf files are read in name order. It unfolds continued lines, decodes
// QUOTED-PRINTABLE values (with their soft line breaks) and the CHARSET parameter,
// and the escapes "\,", "\;", "\\" and "\n".
//
// Of each card it takes the given name and surname (N; FN only when the card has no
// N), and the first mobile number (a TEL whose types include CELL). The display
// name is "<first name> <surname>", as the import expects.
//
// A file with the binary signature of the Windows Address Book is refused with a
// message that says so.
#pragma once

#include <string>
#include <vector>

#include "sources/ImportSources.h"

namespace missivant {

class CVCardReader final : public IAddressBookReader {
public:
    bool Open(const std::string& path, std::string& error) override;
    int GetCount() const override { return static_cast<int>(cards_.size()); }
    bool GetFirst(AddressBookContact& out) override;
    bool GetNext(AddressBookContact& out) override;
    void Close() override;

    // The cards of a vCard text (exposed for tests).
    static std::vector<AddressBookContact> Parse(const std::string& text);

private:
    std::vector<AddressBookContact> cards_;
    std::size_t at_ = 0;
};

}  // namespace missivant
