// The member file of one group, grp<id>.dat in the profile's data folder: one 8-byte
// record per member (contact id at 0, marker 15769 at 4; the marker is written but
// not tested when read). A member file is opened for one scan or one append and
// closed again by the group store (contacts/).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/ISAMFile.h"

namespace missivant {

// "grp<id>.dat", the member file name of a group.
std::string GetGroupFileName(std::uint32_t groupId);

// One member of a group: its 8-byte record image, the member's contact id and the
// record's position. A new member has contact id 0 and position 0.
class CGroupMember {
public:
    static constexpr std::size_t kRecordSize = 8;
    static constexpr std::size_t kMarkerOffset = 4;
    using Record = std::array<std::uint8_t, kRecordSize>;

    CGroupMember() = default;
    explicit CGroupMember(std::uint32_t contactId) : contactId_(contactId) {}

    // Contact id and marker into the image.
    const Record& ToRecord();
    // Takes the contact id; the marker is ignored.
    void FromRecord(const Record& record);
    static int GetRecordSize() { return static_cast<int>(kRecordSize); }

    std::uint32_t GetContactID() const { return contactId_; }
    void SetContactID(std::uint32_t v) { contactId_ = v; }
    std::int32_t GetFilePosition() const { return position_; }
    void SetFilePosition(std::int32_t v) { position_ = v; }

private:
    Record record_{};
    std::uint32_t contactId_ = 0;
    std::int32_t position_ = 0;
};

class CGroupEntryFile : public CISAMFile {
public:
    // The first / next 8 bytes: the member takes the contact id and the position;
    // false only when the read fails.
    bool ReadFirstMember(CGroupMember& member);
    bool ReadNextMember(CGroupMember& member);
    // Appends the record {contact id, marker}.
    bool AddMember(std::uint32_t contactId);
    // Appends the member's record and keeps its position in the member.
    bool AddMemberRecord(CGroupMember& member);
};

}  // namespace missivant
