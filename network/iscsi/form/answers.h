// The form's store: the answers of its pages, and behind them a field for every keyword.
#pragma once

#include "network/iscsi/settings/conversions.h"

namespace iscsi {

constexpr size_t kIsidTextSize = 2 * sizeof(ISID) + 1;
constexpr size_t kIpv4TextSize = 16;
constexpr size_t kListTextSize = 96;

constexpr uint8_t kMostConnectRetries = 16;
constexpr uint16_t kShortestConnectTimeout = 100;
constexpr uint16_t kLongestConnectTimeout = 20000;

struct ISCSI_KEYWORD_BLOCK {
    char16_t Isid[kIsidTextSize];
    char16_t LocalIp[kIpv4TextSize];
    char16_t SubnetMask[kIpv4TextSize];
    char16_t Gateway[kIpv4TextSize];
    char16_t TargetName[kIscsiNameSize];
    char16_t TargetIp[kHostNameSize];
    char16_t BootLun[kLunTextSize];
    char16_t ChapName[kChapNameSize];
    char16_t ChapSecret[kChapSecretSize];
    char16_t ReverseChapName[kChapNameSize];
    char16_t ReverseChapSecret[kChapSecretSize];
};
static_assert(sizeof(ISCSI_KEYWORD_BLOCK) == 1698);

// Element 0 is for attempt 1.
struct ATTEMPT_KEYWORDS {
    char16_t AttemptName[kMaxAttempts][kAttemptNameSize];
    uint8_t IscsiMode[kMaxAttempts];
    uint8_t IpMode[kMaxAttempts];
    uint8_t ConnectRetryCount[kMaxAttempts];
    uint16_t ConnectTimeout[kMaxAttempts];
    uint8_t InitiatorInfoFromDhcp[kMaxAttempts];
    uint8_t TargetInfoFromDhcp[kMaxAttempts];
    uint16_t TargetPort[kMaxAttempts];
    uint8_t AuthenticationType[kMaxAttempts];
    uint8_t ChapType[kMaxAttempts];
    ISCSI_KEYWORD_BLOCK Texts[kMaxAttempts];
};

// Secrets pass through it only on their way in: no stored one is ever put here.
struct ISCSI_CONFIG_IFR_NVDATA {
    char16_t InitiatorName[kIscsiNameSize];

    char16_t AttemptName[kAttemptNameSize];
    ISCSI_MODE IscsiMode;
    IP_MODE IpMode;
    uint8_t ConnectRetryCount;
    uint8_t Reserved1;
    uint16_t ConnectTimeout;
    uint8_t InitiatorInfoFromDhcp;
    uint8_t TargetInfoFromDhcp;
    char16_t LocalIp[kIpv4TextSize];
    char16_t SubnetMask[kIpv4TextSize];
    char16_t Gateway[kIpv4TextSize];
    char16_t TargetName[kIscsiNameSize];
    char16_t TargetIp[kHostNameSize];
    uint16_t TargetPort;
    char16_t BootLun[kLunTextSize];
    AUTHENTICATION AuthenticationType;
    CHAP_TYPE ChapType;
    char16_t ChapName[kChapNameSize];
    char16_t ChapSecret[kChapSecretSize];
    char16_t ReverseChapName[kChapNameSize];
    char16_t ReverseChapSecret[kChapSecretSize];
    uint8_t Reserved2[694];

    uint8_t DynamicOrderedList[kMaxAttempts];
    uint8_t DeleteAttemptList[kMaxAttempts]; // by place in the list
    uint8_t Reserved3[8];
    char16_t Isid[kIsidTextSize];

    char16_t MacSelectionText[kListTextSize];
    char16_t NewAttemptOrderText[kListTextSize];
    char16_t AddAttemptsText[kListTextSize];
    char16_t DeleteAttemptsText[kListTextSize];
    char16_t DisplayAttemptsText[kListTextSize];
    ATTEMPT_KEYWORDS Keywords;
};
using ANSWERS = ISCSI_CONFIG_IFR_NVDATA;
static_assert(sizeof(ANSWERS) == 17724 && offsetof(ANSWERS, MacSelectionText) == 2900);

// A question that is made at run time has this id, plus the offset of its field.
constexpr size_t kFirstFieldQuestion = 0x9000;

} // namespace iscsi
