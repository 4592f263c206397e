// CGroupEntry: the in-memory form of one group of contacts, with the packer and
// unpacker of its 72-byte record in groups.dat. A plain value; the group store
// (contacts/) holds the live groups, CGroupsFile reads and writes the records.
//
// Record of groups.dat, 72 bytes, little-endian:
//   0  4  group id (uint32)        4 50 name, at most 49 bytes, NUL-terminated
//  54  2  padding, zero           56  4 reserved number (the further group value)
//  60  4  member count            64  4 deleted flag
//  68  4  marker 15769
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace missivant {

class CGroupEntry {
public:
    static constexpr std::size_t kRecordSize = 72;
    static constexpr std::size_t kMarkerOffset = 68;
    static constexpr std::size_t kDeletedOffset = 64;
    static constexpr std::size_t kIdOffset = 0;
    using Record = std::array<std::uint8_t, kRecordSize>;

    CGroupEntry() = default;

    // Trims the name (in the entry) and packs the record (zeroed first) with the marker.
    const Record& ToRecord();
    // Sets id, name, reserved number, member count and deleted flag; the file position
    // is left alone.
    void FromRecord(const Record& record);
    static int GetRecordSize() { return static_cast<int>(kRecordSize); }
    const Record& GetRecord() const { return record_; }

    std::uint32_t GetGroupID() const { return groupId_; }
    void SetGroupID(std::uint32_t v) { groupId_ = v; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }
    std::int32_t GetReservedNumber() const { return reservedNumber_; }
    void SetReservedNumber(std::int32_t v) { reservedNumber_ = v; }
    bool IsDeleted() const { return deleted_ != 0; }
    void SetDeleted(bool v) { deleted_ = v ? 1 : 0; }
    std::int32_t GetFilePosition() const { return filePosition_; }
    void SetFilePosition(std::int32_t v) { filePosition_ = v; }
    std::int32_t GetMemberCount() const { return memberCount_; }
    void SetMemberCount(std::int32_t v) { memberCount_ = v; }

private:
    std::uint32_t groupId_ = 0;
    std::string name_;
    std::int32_t reservedNumber_ = 0;
    Record record_{};
    std::int32_t deleted_ = 0;
    std::int32_t filePosition_ = 0;
    std::int32_t memberCount_ = 0;
};

}  // namespace missivant
