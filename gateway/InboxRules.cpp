#include "gateway/InboxRules.h"

#include <string_view>

#include "gateway/BoxViews.h"
#include "gateway/ContactGroupStore.h"
#include "gateway/InboxRow.h"
#include "platform/TextCodec.h"
#include "storage/ContactEntry.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Upper case of the letters of the scripts our users write in: Latin (ASCII, Latin-1
// and Latin Extended-A), Greek and Cyrillic. Other code points stay as they are.
char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';  // dotless i
    if (c == 0x17F) return U'S';  // long s
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs upper/lower: even/odd in 0x100-0x137 and 0x14A-0x177, odd/even in
        // 0x139-0x148 and 0x179-0x17E.
        if (((c <= 0x12F || (c >= 0x132 && c <= 0x137)) || (c >= 0x14A && c <= 0x177)) && (c & 1))
            return c - 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !(c & 1)) return c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

bool Matches(std::int32_t op, std::string_view subject, std::string_view pattern, bool& known) {
    known = true;
    switch (op) {
        case CInboxRule::kOperatorContains:
            return subject.find(pattern) != std::string_view::npos;
        case CInboxRule::kOperatorBeginsWith:
            return subject.starts_with(pattern);
        case CInboxRule::kOperatorEndsWith:
            return subject.ends_with(pattern);
        case CInboxRule::kOperatorEquals:
            return subject == pattern;
        default:
            known = false;
            return false;
    }
}

}  // namespace

void CInboxRule::Copy(const CInboxRule& other) {
    *this = other;
    spareB = other.spareA;
}

void CInboxRule::Serialize(CArchive& ar) {
    ar.Transfer(id);
    ar.Transfer(name);
    ar.Transfer(matchText);
    ar.Transfer(groupName);
    ar.Transfer(groupId);
    ar.Transfer(groupName);  // written twice; the second copy is the one kept
    ar.Transfer(subject);
    ar.Transfer(op);
    ar.Transfer(action);
    ar.Transfer(enabled);
    ar.Transfer(spareA);
    ar.Transfer(spareB);
}

int CInboxRules::AddRule(const CInboxRule& rule) {
    CInboxRule copy;
    copy.Copy(rule);
    rules_.push_back(std::move(copy));
    return static_cast<int>(rules_.size()) - 1;
}

void CInboxRules::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(rules_.size());
        for (auto& rule : rules_) rule.Serialize(ar);
        return;
    }
    // Every rule takes at least 36 bytes: seven int32s, three length bytes and
    // the int32 group id.
    const std::uint64_t count = ar.ReadCount(36);
    std::vector<CInboxRule> rules;
    rules.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        CInboxRule rule;
        rule.Serialize(ar);
        rules.push_back(std::move(rule));
    }
    rules_ = std::move(rules);
}

bool CInboxRules::Load(const std::string& path) {
    rules_.clear();
    CInboxRules loaded;
    if (!loaded.LoadFromFile(path)) return false;
    rules_ = std::move(loaded.rules_);
    return true;
}

std::string CInboxRules::NormalizeForMatch(const std::string& text) {
    const std::string_view trimmed = Trim(text);
    std::string out;
    out.reserve(trimmed.size());
    std::size_t pos = 0;
    while (pos < trimmed.size()) {
        const std::size_t start = pos;
        char32_t cp = 0;
        if (DecodeUtf8(trimmed, pos, cp)) {
            AppendUtf8(out, ToUpper(cp));
        } else {
            // Not UTF-8: keep the byte as it is.
            pos = start + 1;
            out.push_back(trimmed[start]);
        }
    }
    return out;
}

bool CInboxRules::Evaluate(const CInboxRow& row, bool& deleteRow, bool& matched) {
    deleteRow = false;
    matched = false;
    const std::string text = NormalizeForMatch(row.messageText);
    bool result = false;
    for (const CInboxRule& rule : rules_) {
        if (rule.enabled == 0) continue;
        std::string_view subject;
        if (rule.subject == CInboxRule::kSubjectText)
            subject = text;
        else if (rule.subject == CInboxRule::kSubjectNumber)
            subject = row.senderNumber;
        else
            return false;
        const std::string pattern = NormalizeForMatch(rule.matchText);
        if (pattern.empty()) continue;
        bool knownOperator = true;
        const bool hit = Matches(rule.op, subject, pattern, knownOperator);
        if (!knownOperator) {
            result = false;
            continue;
        }
        if (!hit) continue;
        matched = true;
        result = true;
        // Only the delete action deletes; no action (0) or an unknown one does nothing.
        // The group actions need the sender's contact; the delete action does not, so
        // it also acts on senders without a number (alphanumeric sender names).
        if (rule.action == CInboxRule::kActionDelete)
            deleteRow = true;
        else if (rule.action == CInboxRule::kActionAddToGroup ||
                 rule.action == CInboxRule::kActionRemoveFromGroup)
            RunGroupAction(rule, row.senderNumber);
    }
    return result;
}

void CInboxRules::RunGroupAction(const CInboxRule& rule, const std::string& senderNumber) {
    if (store_ == nullptr) return;
    const std::uint32_t contactId = CContactEntry::CalcContactID(senderNumber);
    if (contactId <= 1) return;  // no usable number
    const bool add = rule.action == CInboxRule::kActionAddToGroup;
    if (!store_->HasContact(contactId)) {
        // Removing an unknown sender from a group has nothing to do; adding one
        // creates the contact first.
        if (!add) return;
        const std::string dialCode = GetSettingsFile().GetCountryCode();
        if (!store_->AddContact(senderNumber, !senderNumber.starts_with(dialCode))) return;
    }
    const auto groupId = static_cast<std::uint32_t>(rule.groupId);
    std::string groupName;
    if (!store_->FindGroup(groupId, groupName)) return;
    store_->UpdateGroupMembership(groupId, contactId, add);
    RunOnViews(views_, [&](IBoxViews& views) { views.MarkGroupViewNotLoaded(groupName); });
}

}  // namespace missivant
