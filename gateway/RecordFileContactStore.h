// CRecordFileContactStore: IContactGroupStore over the record files of a profile's
// data folder (contacts_fs2.dat, groups.dat and the member files grp<id>.dat),
// each opened for one operation and closed again. It stands in for the contacts
// subsystem's stores, which hold those files open while they exist; install only
// one of the two.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

    // During a run the live contact ids and the groups are read once, each group's
    // members once when first used; member changes are written by EndRun (one append
    // or one rewrite per group, and the group's member count set once).
    void BeginRun() override;
    void EndRun() override;

private:
    struct GroupMembers {
        std::vector<std::uint32_t> order;  // as in the file, then those added
        std::unordered_set<std::uint32_t> present;
        std::size_t persisted = 0;  // `order` entries already in the file
        bool removed = false;       // the file must be rewritten
        bool changed = false;
    };
    struct RunCache {
        std::unordered_set<std::uint32_t> contacts;
        std::unordered_map<std::uint32_t, std::string> groups;
        std::unordered_map<std::uint32_t, GroupMembers> members;
    };

    // Sets (or, without `set`, adds `n` to) the member count in the group's record.
    bool AdjustGroupMemberCount(std::uint32_t groupId, std::int32_t n, bool set);
    GroupMembers& RunMembers(std::uint32_t groupId);
    bool WriteMembers(std::uint32_t groupId, GroupMembers& members);

    std::string folder_;
    std::unique_ptr<RunCache> run_;
};

}  // namespace missivant
