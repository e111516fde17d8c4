// An attempt: one configured way to reach one target from one adapter, as its variable holds it.
#pragma once

#include <array>

#include "base/memory.h"
#include "base/text.h"
#include "network/iscsi/settings/wiped.h"

namespace iscsi {

constexpr uint8_t kMaxAttempts = 8;
constexpr uint16_t kWellKnownPort = 3260;
constexpr uint16_t kDefaultConnectTimeout = 1000;
constexpr size_t kShortestSecret = 12;
constexpr size_t kLongestSecret = 16;

// Sizes of texts, with their NUL.
constexpr size_t kAttemptNameSize = 12;
constexpr size_t kMacTextSize = 96;
constexpr size_t kIscsiNameSize = 224;
constexpr size_t kHostNameSize = 255;
constexpr size_t kChapNameSize = 127;
constexpr size_t kChapSecretSize = kLongestSecret + 1;

enum ISCSI_MODE : uint8_t { kDisabled, kEnabled, kEnabledForMpio };
enum IP_MODE : uint8_t { kIp4, kIp6, kAutoconfigure, kAutoconfigureIp4, kAutoconfigureIp6 };
enum AUTHENTICATION : uint8_t { kAuthenticationNone, kAuthenticationChap, kAuthenticationOmitted };
enum CHAP_TYPE : uint8_t { kChapOneWay, kChapMutual };

// Unlike EFI_IP_ADDRESS it may lie at any offset.
union IP_ADDRESS {
    EFI_IPv6_ADDRESS v6;
    EFI_IPv4_ADDRESS v4;
};

using LUN = std::array<uint8_t, 8>; // in SCSI's byte order
using ISID = std::array<uint8_t, 6>;

struct [[gnu::packed]] ISCSI_ATTEMPT_RECORD {
    uint8_t Reserved[16];
    uint8_t NicIndex;
    uint8_t AttemptIndex;
    uint8_t DhcpSucceeded;
    uint8_t InBootTable;
    uint8_t LoggedIn;
    IP_MODE AutoConfigureMode;
    uint16_t TitleStringId;
    uint16_t HelpStringId;
    char AttemptName[kAttemptNameSize];
    char MacText[kMacTextSize];
    IP_ADDRESS PrimaryDns;
    IP_ADDRESS SecondaryDns;
    IP_ADDRESS DhcpServer;
    uint16_t TargetPort;
    ISCSI_MODE IscsiMode;
    IP_MODE IpMode;
    IP_ADDRESS LocalIp;
    EFI_IPv4_ADDRESS SubnetMask;
    IP_ADDRESS Gateway;
    uint8_t InitiatorInfoFromDhcp;
    uint8_t TargetInfoFromDhcp;
    char TargetName[kIscsiNameSize];
    IP_ADDRESS TargetIp;
    uint8_t PrefixLength;
    LUN BootLun;
    uint16_t ConnectTimeout; // in milliseconds
    uint8_t ConnectRetryCount;
    ISID Isid;

    // These three only keep their places: a redirection is the session's affair, and never stored.
    uint8_t Redirected;
    uint16_t SavedTargetPort;
    IP_ADDRESS SavedTargetIp;

    uint8_t TargetIsUrl;
    char TargetUrl[kHostNameSize];
    AUTHENTICATION AuthenticationType;
    CHAP_TYPE ChapType;
    char ChapName[kChapNameSize];
    char ChapSecret[kChapSecretSize];
    char ReverseChapName[kChapNameSize];
    char ReverseChapSecret[kChapSecretSize];
    uint8_t AutoConfigureDone;
    uint8_t InUse;

    // For an autoconfigured attempt, the stack that is being tried.
    bool UsesIpv6() const
    {
        return IpMode == kAutoconfigure ? AutoConfigureMode == kAutoconfigureIp6 : IpMode == kIp6;
    }
    bool UsesChap() const { return AuthenticationType == kAuthenticationChap; }
    bool UsesMutualChap() const { return UsesChap() && ChapType == kChapMutual; }

    // With one secret for both ends, a target that knows it not could pass the initiator's
    // challenge back to it on another connection, and hand over the answer (RFC 7143, 12.1.3).
    bool SharesChapSecrets() const
    {
        return UsesMutualChap() && BytesEqualInConstantTime(BytesOf(TextOf(ChapSecret)),
                                                            BytesOf(TextOf(ReverseChapSecret)));
    }
};
static_assert(sizeof(ISCSI_ATTEMPT_RECORD) == 1049);
static_assert(offsetof(ISCSI_ATTEMPT_RECORD, TargetPort) == 182);
static_assert(offsetof(ISCSI_ATTEMPT_RECORD, AuthenticationType) == 757);

using AttemptCopy = Wiped<ISCSI_ATTEMPT_RECORD>;

} // namespace iscsi
