// The contact and group stores of a test profile, behind a small front so that a
// test file can also include the box managers' headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace missivant {
class CContactStores;
class CContactEntry;
}

namespace missivant::test {

class ComposeStores {
public:
    ComposeStores();
    ~ComposeStores();
    bool Open(const std::string& dataFolder);
    // A contact with the number as typed (international unless it starts with "0");
    // its id, 0 on failure.
    std::uint32_t AddContact(const std::string& name, const std::string& number);
    // A contact as given (its id computed from its number); its id, 0 on failure.
    std::uint32_t AddContact(CContactEntry entry);
    // Changes a stored contact's first name; false when it cannot be saved.
    bool SetFirstName(std::uint32_t id, const std::string& name);
    // A group holding `members`; its id, 0 on failure.
    std::uint32_t AddGroup(const std::string& name, const std::vector<std::uint32_t>& members);
    CContactStores& Stores();

private:
    std::unique_ptr<CContactStores> stores_;
};

}  // namespace missivant::test
