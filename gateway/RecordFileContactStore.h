// CRecordFileContactStore: IContactGroupStore over the record files of a profile's
// data folder (contacts_fs2.dat, groups.dat and the member files grp<id>.dat),
// each opened for one operation and closed again. It stands in for the contacts
// subsystem's stores, which hold those files open while they exist; install only
// one of the two.
#pragma once

#include <cstdint>
#include <string>

#include "gateway/ContactGroupStore.h"

namespace missivant {

class CGroupEntry;

class CRecordFileContactStore final : public IContactGroupStore {
public:
    explicit CRecordFileContactStore(std::string dataFolder) : folder_(std::move(dataFolder)) {}

    bool HasContact(std::uint32_t contactId) override;
    bool AddContact(const std::string& mobileNumber, bool international) override;
    bool FindGroup(std::uint32_t groupId, std::string& name) override;
    bool UpdateGroupMembership(std::uint32_t groupId, std::uint32_t contactId, bool add) override;
    // A profile without groups.dat has no groups (true, empty).
    bool ListGroups(std::vector<CGroupChoice>& groups) override;

private:
    // Sets (or, without `set`, adds `n` to) the member count in the group's record.
    bool AdjustGroupMemberCount(std::uint32_t groupId, std::int32_t n, bool set);

    std::string folder_;
};

}  // namespace missivant
