// Claiming credits (the "Claim Credits" dialog, CDlgRedeemCredits) without a
// window: which codes are claim codes, which are vouchers and which are refused,
// the calls that claim a code and read the new balance (run on a worker), what
// the user is told, and how a new balance is stored.
#pragma once

#include <string>
#include <string_view>

#include "gateway/HttpClient.h"

namespace missivant {

enum class ClaimCodeKind {
    Empty,       // refused: kNeedClaimCodeText
    ClaimCode,   // 1 to 15 characters
    Voucher,     // 22 or 23 characters holding exactly three '-'
    BadVoucher,  // refused: kBadVoucherText
    Invalid,     // 31 characters or more: kInvalidClaimCodeText
};

inline constexpr const char* kNeedClaimCodeText = "Please enter your claim code to claim your credits.";
inline constexpr const char* kBadVoucherText =
    "Incorrect voucher format.\n\nPlease enter your claim code in the exact format that is was sent to you, "
    "including any special characters such as # - + ! & etc.";
inline constexpr const char* kInvalidClaimCodeText = "Invalid claim code.";
inline constexpr const char* kClaimedText = "Congratulations. Your credits have been successfully claimed.";
inline constexpr const char* kClaimingText = "Claiming your credits, please wait...";
inline constexpr const char* kClaimTimedOutText =
    "The service did not answer in time. Your credits may not have been claimed.\n\nPlease check your "
    "connection and try again.";
// The code edit takes at most this many characters.
inline constexpr std::size_t kMaxClaimCodeChars = 30;

// The kind of a code by its length in characters and its '-' characters.
ClaimCodeKind ClassifyClaimCode(std::string_view code);
// The refusal text of a kind (empty for a code that is sent).
std::string ClaimCodeRefusal(ClaimCodeKind kind);

// What the worker brings back.
struct ClaimReply {
    int httpStatus = 0;
    std::string reply;          // the reply text, or the call's error text
    bool balanceKnown = false;  // the balance call answered with code 0
    float balance = 0;
};

// Claims `code` (a voucher through the voucher call, any other accepted code
// through the claim call) and, when the service accepted it, asks for the new
// balance. Blocking: run it on a worker.
ClaimReply RunClaim(CInternetSettings settings, const std::string& userName, const std::string& password,
                    const std::string& code, ClaimCodeKind kind);

// What the dialog does with a reply.
struct ClaimOutcome {
    bool claimed = false;  // information box, the dialog ends with OK
    std::string message;   // claimed: information; otherwise a warning
};
// Reads the reply; a claim with a known balance stores it (ApplyNewBalance).
ClaimOutcome ReadClaimReply(const ClaimReply& reply);

// A new balance: re-arms the low-credit warning when it rose, stores it as the
// available credits and raises the upper credit level to it (a whole number).
void ApplyNewBalance(float balance);

}  // namespace missivant
