// A small vCard folder tree for the linked contact folders: one store "Home" with
// the folder "Contacts" of four cards in the categories Friends, Work and Golf (one
// card in none).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace missivant::test {

inline void WriteVCardTree(const std::filesystem::path& root) {
    const auto folder = root / "Home" / "Contacts";
    std::filesystem::create_directories(folder);
    struct Card {
        const char* given;
        const char* family;
        const char* mobile;
        const char* categories;
    } cards[] = {{"Ann", "Lee", "0821000001", "Friends"},
                 {"Bob", "Ray", "0821000002", "Work"},
                 {"Cy", "Oh", "0821000003", "Golf"},
                 {"Dee", "Vos", "0821000004", ""}};
    int n = 0;
    for (const Card& c : cards) {
        std::ofstream out(folder / (std::to_string(n++) + ".vcf"), std::ios::binary);
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << c.family << ";" << c.given << ";;;\r\nFN:" << c.given
            << " " << c.family << "\r\nTEL;TYPE=CELL:" << c.mobile << "\r\n";
        if (*c.categories) out << "CATEGORIES:" << c.categories << "\r\n";
        out << "END:VCARD\r\n";
    }
}

}  // namespace missivant::test
