/*
 * Stores a group's members as a run of 8-byte records, scanned by one ReadFirstMember and then
 * ReadNextMember until it returns false. Adding does not look for the id first, so a repeated call
 * stores a duplicate.
 */
#include "storage/GroupEntryFile.h"

#include "platform/Bytes.h"

namespace missivant {

std::string GetGroupFileName(std::uint32_t groupId) {
    return "grp" + std::to_string(groupId) + ".dat";
}

const CGroupMember::Record& CGroupMember::ToRecord() {
    // The two four-byte writes cover the whole image, so it needs no clearing.
    PutU32(record_.data(), contactId_);
    PutRecordMarker(record_.data(), kMarkerOffset);
    return record_;
}

void CGroupMember::FromRecord(const Record& record) {
    contactId_ = GetU32(record.data());
}

bool CGroupEntryFile::ReadFirstMember(CGroupMember& member) {
    CGroupMember::Record record{};
    std::int32_t position = 0;
    // An empty file or one under 8 bytes gives false and leaves the member unchanged.
    if (!ReadFirst(record.data(), record.size(), &position)) return false;
    member.FromRecord(record);
    member.SetFilePosition(position);
    return true;
}

bool CGroupEntryFile::ReadNextMember(CGroupMember& member) {
    CGroupMember::Record record{};
    std::int32_t position = 0;
    if (!ReadNext(record.data(), record.size(), &position)) return false;
    member.FromRecord(record);
    member.SetFilePosition(position);
    return true;
}

bool CGroupEntryFile::AddMember(std::uint32_t contactId) {
    CGroupMember member(contactId);
    return AddMemberRecord(member);
}

bool CGroupEntryFile::AddMemberRecord(CGroupMember& member) {
    const auto& record = member.ToRecord();
    std::int32_t position = 0;
    // In a 20-byte file the record goes to 16, over the torn 4 bytes.
    if (!AppendRecord(record.data(), record.size(), &position)) return false;
    member.SetFilePosition(position);
    return true;
}

}  // namespace missivant
