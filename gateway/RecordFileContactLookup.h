// CRecordFileContactLookup: IContactLookup over the contacts file of a profile's
// data folder (contacts_fs2.dat). On the first lookup it reads the file once and
// keeps the record position of every live contact by id (the first one of an id
// wins); each lookup then re-reads that record, checking its id. A missing file
// finds nothing. Made by a window for the time it shows its rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gateway/ContactLookup.h"
#include "storage/ContactsFile.h"

namespace missivant {

class CRecordFileContactLookup final : public IContactLookup {
public:
    explicit CRecordFileContactLookup(std::string dataFolder) : folder_(std::move(dataFolder)) {}

    bool FindContact(std::uint32_t contactId, CContactEntry& entry) override;

private:
    void BuildIndex();

    std::string folder_;
    bool indexed_ = false;
    CContactsFile file_;
    std::map<std::uint32_t, std::int32_t> positions_;
};

}  // namespace missivant
