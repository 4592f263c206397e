/*
 * Sorts a typed code by its length and hyphens, sends it through the claim or the voucher call,
 * and turns the reply into a message for the user and new stored credit figures. RunClaim makes
 * the blocking calls and hands a ClaimReply to whoever runs it; ReadClaimReply then judges that
 * reply and stores a known balance through ApplyNewBalance. Both take the service status from the
 * first line of the reply alone.
 */
#include "account/ClaimCredits.h"

#include <algorithm>

#include "gateway/ServerStatus.h"
#include "gateway/ServiceApi.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é", stored as C3 A9, counts
// as 1.
std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// With no line break, find_first_of gives npos and substr keeps the whole reply.
CServerStatus FirstLine(const std::string& reply) {
    return CServerStatus(std::string_view(reply).substr(0, reply.find_first_of("\r\n")));
}

}  // namespace

ClaimCodeKind ClassifyClaimCode(std::string_view code) {
    const std::size_t length = CharCount(code);
    if (length == 0) return ClaimCodeKind::Empty;
    if (length <= 15) return ClaimCodeKind::ClaimCode;
    if (length >= 31) return ClaimCodeKind::Invalid;
    // The other lengths from 16 to 30 end as BadVoucher, as does a 22-character code with only two
    // hyphens.
    if (length == 22 || length == 23)
        return std::count(code.begin(), code.end(), '-') == 3 ? ClaimCodeKind::Voucher
                                                              : ClaimCodeKind::BadVoucher;
    return ClaimCodeKind::BadVoucher;
}

std::string ClaimCodeRefusal(ClaimCodeKind kind) {
    switch (kind) {
        case ClaimCodeKind::Empty:
            return kNeedClaimCodeText;
        case ClaimCodeKind::BadVoucher:
            return kBadVoucherText;
        case ClaimCodeKind::Invalid:
            return kInvalidClaimCodeText;
        case ClaimCodeKind::ClaimCode:
        case ClaimCodeKind::Voucher:
            break;
    }
    return {};
}

ClaimReply RunClaim(CInternetSettings settings, const std::string& userName, const std::string& password,
                    const std::string& code, ClaimCodeKind kind) {
    ClaimReply out;
    out.httpStatus = kind == ClaimCodeKind::Voucher
                         ? ApiClaimVoucher(settings, userName, password, code, out.reply)
                         : ApiClaimCredits(settings, userName, password, code, out.reply);
    // The balance is asked for only after an accepted claim; if that second call fails,
    // balanceKnown stays false and the claim still counts.
    if (out.httpStatus != 200 || FirstLine(out.reply).GetCode() != 0) return out;
    float balance = 0;
    const CServerStatus credits = ApiGetCredits(std::move(settings), userName, password, balance);
    if (credits.GetCode() == 0) {
        out.balanceKnown = true;
        out.balance = balance;
    }
    return out;
}

ClaimOutcome ReadClaimReply(const ClaimReply& reply) {
    ClaimOutcome outcome;
    if (reply.httpStatus != 200) {
        outcome.message = reply.reply;
        return outcome;
    }
    const CServerStatus status = FirstLine(reply.reply);
    if (status.GetCode() != 0) {
        outcome.message = status.GetText();
        return outcome;
    }
    outcome.claimed = true;
    outcome.message = kClaimedText;
    if (reply.balanceKnown) {
        outcome.message += " You now have " + FormatAmount(reply.balance) + " credits available.";
        ApplyNewBalance(reply.balance);
    }
    return outcome;
}

void ApplyNewBalance(float balance) {
    CSettingsFile& settings = GetSettingsFile();
    auto lock = settings.Lock();
    // Compared before SetAvailableCredits overwrites the old balance: a rise from 5 to 40 sets the
    // lower level back to the warning level, a fall leaves it alone.
    if (balance > settings.GetAvailableCredits())
        settings.SetLowerCreditLevel(settings.GetLowCreditWarnLevel());
    settings.SetAvailableCredits(balance);
    // The cast drops the fraction: 120.75 over an upper level of 100 stores 120.
    if (balance > static_cast<float>(settings.GetUpperCreditLevel()))
        settings.SetUpperCreditLevel(static_cast<std::int32_t>(balance));
}

}  // namespace missivant
