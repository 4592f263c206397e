// What the update check takes from the program's configuration rather than from
// its code: the token sent with every version call, and the publisher that a
// downloaded installer must be signed by. The values live in the "Updates" group
// of the user's configuration file (missivant.conf):
//
//   [Updates]
//   SecurityToken=0
//   PublisherOrganisation=Example Software Ltd
//   PublisherCommonName=Example Software Ltd
//   PublisherFingerprints=AB:CD:...,0123...
//
// With no publisher configured no downloaded file is ever accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "account/SignerInfo.h"

namespace missivant {

inline constexpr char kUpdatesGroup[] = "Updates";
inline constexpr char kSecurityTokenValue[] = "SecurityToken";
inline constexpr char kPublisherOrganisationValue[] = "PublisherOrganisation";
inline constexpr char kPublisherCommonNameValue[] = "PublisherCommonName";
inline constexpr char kPublisherFingerprintsValue[] = "PublisherFingerprints";
// The token sent when the configuration names none. It is no secret (every copy
// of the program sends it) and grants nothing.
inline constexpr char kDefaultSecurityToken[] = "0";

struct CUpdateSettings {
    std::string securityToken = kDefaultSecurityToken;
    CPublisherRule publisher;
};

// Splits a list of fingerprints at commas, semicolons and blanks; empty items
// are dropped.
std::vector<std::string> SplitFingerprints(std::string_view list);

}  // namespace missivant
