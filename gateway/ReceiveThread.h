// The receive thread: fetches what the service holds for the account. New
// incoming messages come page by page from the last message id already
// received (LastInboxMessageID, raised by the inbox manager as rows are
// stored) and the answers to rich-page messages page by page from
// LastResponseID; both become Inbox rows, stored as they arrive (the inbox rules
// run only when the user starts them). On the way out it runs the day's
// housekeeping: the sender-ID list, the silent update check, the one-time
// registration of this version and the credit balance. Runs on the inbox
// manager's thread (CThreadManager::StartThread with ReceiveInboxThreadRoutine).
//
// Paging ends at the last page, at the first failure (one event, the receive
// schedule stopped), at a page that cannot be read or stores no new row, and at
// the first row that cannot be stored (a kind-4 event; the last id stays at the
// last row stored, so the service sends the rest again next time).
#pragma once

#include <cstdint>

#include "gateway/HttpClient.h"

namespace missivant {

class CInboxManager;

inline constexpr int kMaxInboxPages = 200;
inline constexpr int kMaxAnswerPages = 11;
inline constexpr int kAnswersPerPage = 24;
// The id asked from when no message was ever received.
inline constexpr std::int32_t kRegionalInboxStartId = 155355159;
inline constexpr std::int32_t kInboxStartId = 45637656;
// The value of `RegisteredVerHash` once this version has been registered.
inline constexpr std::int32_t kRegisteredVersionHash = 7503;
inline constexpr int kVersionStatusFirstRun = 17;
// Users of this dialling code get no sender-ID list.
inline constexpr int kNoSenderIdDiallingCode = 27;

// Worker-thread entry; returns 0.
int ReceiveInboxThreadProc(CInboxManager* inbox);
// The same as a CThreadManager routine (parameter: the CInboxManager).
void ReceiveInboxThreadRoutine(void* inbox);

// The first id asked from on a new account: the regional start id on the regional
// API host of dialling code 27 and on the first community host, else the
// international one.
std::int32_t InboxStartId(const CInternetSettings& settings);

// Whether two time stamps fall on the same calendar day in local time.
bool IsSameLocalDate(std::int64_t a, std::int64_t b);

}  // namespace missivant
