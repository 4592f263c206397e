// CInboxRule and CInboxRules: the incoming-message rules of a profile ("if the
// text or the sender's number contains / begins with / ends with / equals ...,
// then add the sender to a group, remove it from a group, or delete the message"),
// kept in inboxrules.dat of the data folder. Owned by the inbox manager, which
// loads them with the Inbox and runs them over the whole Inbox when the user asks
// (the receive path does not apply them). Used on the UI thread only.
//
// inboxrules.dat, the framework's archive format (storage/Archive.h), little-endian:
//   count                    uint16, or 0xFFFF and a uint32 (archive count)
//   per rule, in order:
//     id                     int32
//     name                   counted string (length byte, or 0xFF + uint16, or
//     match text             0xFF 0xFFFF + uint32; then the bytes, no terminator)
//     group name             counted string
//     group id               int32
//     group name again       counted string (on reading, this copy is kept)
//     subject                int32   1 text, 2 sender's number
//     operator               int32   1 contains, 2 begins with, 3 ends with, 4 equals
//     action                 int32   0 none, 1 add to group, 2 remove from group, 3 delete
//     enabled                int32
//     spare A, spare B       int32, int32
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/SerializeBase.h"

namespace missivant {

class CInboxRow;
class IBoxViews;
class IContactGroupStore;

struct CInboxRule {
    static constexpr std::int32_t kSubjectText = 1;
    static constexpr std::int32_t kSubjectNumber = 2;
    static constexpr std::int32_t kOperatorContains = 1;
    static constexpr std::int32_t kOperatorBeginsWith = 2;
    static constexpr std::int32_t kOperatorEndsWith = 3;
    static constexpr std::int32_t kOperatorEquals = 4;
    static constexpr std::int32_t kActionNone = 0;
    static constexpr std::int32_t kActionAddToGroup = 1;
    static constexpr std::int32_t kActionRemoveFromGroup = 2;
    static constexpr std::int32_t kActionDelete = 3;

    std::int32_t id = -1;
    std::string name;
    std::int32_t subject = 0;
    std::string matchText;
    std::int32_t op = 0;  // operator
    std::int32_t action = 0;
    std::string groupName;
    std::int32_t groupId = 0;
    std::int32_t enabled = 0;
    std::int32_t spareA = 0;
    std::int32_t spareB = 0;

    // Id -1, texts empty, numbers 0.
    void Reset() { *this = CInboxRule(); }
    // Copies every field; spare B takes the value of spare A.
    void Copy(const CInboxRule& other);
    void Serialize(CArchive& ar);
    bool operator==(const CInboxRule&) const = default;
};

class CInboxRules final : public CSerializeBase {
public:
    // Appends a copy (CInboxRule::Copy) at the end; returns its index.
    int AddRule(const CInboxRule& rule);
    void RemoveAll() { rules_.clear(); }
    int GetCount() const { return static_cast<int>(rules_.size()); }
    // The list in the user's order; the rules dialogs read and change its elements.
    std::vector<CInboxRule>& GetRules() { return rules_; }
    const std::vector<CInboxRule>& GetRules() const { return rules_; }

    bool Save(const std::string& path) { return SaveToFile(path); }
    // Replaces the list with the file's; a file that cannot be read leaves the list empty.
    bool Load(const std::string& path);

    // Runs the rules over one inbox row. `deleteRow` says whether the row is to be
    // deleted, `matched` whether any rule matched it; the result is true when a rule
    // matched (false after a rule with an unknown subject, which ends the run).
    // Group actions go to the contact and group store, and a group's contacts view
    // is marked for refilling through the views.
    bool Evaluate(const CInboxRow& row, bool& deleteRow, bool& matched);

    void SetContactGroupStore(IContactGroupStore* store) { store_ = store; }
    IContactGroupStore* GetContactGroupStore() const { return store_; }
    void SetViews(IBoxViews* views) { views_ = views; }

    void Serialize(CArchive& ar) override;

    // The text as the rules compare it: blanks trimmed at both ends, letters upper-cased.
    static std::string NormalizeForMatch(const std::string& text);

private:
    void RunGroupAction(const CInboxRule& rule, const std::string& senderNumber);

    std::vector<CInboxRule> rules_;
    IContactGroupStore* store_ = nullptr;
    IBoxViews* views_ = nullptr;
};

}  // namespace missivant
