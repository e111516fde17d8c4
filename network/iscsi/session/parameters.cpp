/*
 * Writes the offer of operational parameters and settles it against the target's answers. The
 * yes-or-no keys are settled in code, the numeric ones by a table that gives the field, range and
 * rule of each. ProcessOperationalResponse takes the pairs it knows out of the list and refuses a
 * response that has others. ParamNegotiated tells the first response, which must answer the offer,
 * from later ones.
 */
#include "network/iscsi/session/parameters.h"

#include "network/iscsi/session/pdu.h"
#include "network/iscsi/settings/conversions.h"

namespace iscsi {
namespace {

using PARAMETERS = OPERATIONAL_PARAMETERS;

enum class OUTCOME { Smaller, LargerUnlessZero, Declared };

struct NUMERIC_KEY {
    NarrowView Name;
    uint32_t PARAMETERS::*Field;
    uint64_t Least = 0;
    uint64_t Most = UINT64_MAX;
    OUTCOME Outcome = OUTCOME::Smaller;
};

constexpr uint64_t kLongestTime = 3600;
constexpr uint64_t kShortestSegment = 512;
// The largest length that the 24 bits of DataSegmentLength can hold.
constexpr uint64_t kLongestSegment = 16 * kMiB - 1;

constexpr NUMERIC_KEY kNumericKeys[] = {
    {"ErrorRecoveryLevel", &PARAMETERS::ErrorRecoveryLevel, 0, 2},
    {"MaxRecvDataSegmentLength", &PARAMETERS::TargetMaxRecvDataSegmentLength, kShortestSegment,
     kLongestSegment, OUTCOME::Declared},
    {"MaxBurstLength", &PARAMETERS::MaxBurstLength},
    {"FirstBurstLength", &PARAMETERS::FirstBurstLength},
    {"MaxConnections", &PARAMETERS::MaxConnections, 1, UINT16_MAX},
    {"DefaultTime2Wait", &PARAMETERS::DefaultTime2Wait, 0, kLongestTime, OUTCOME::LargerUnlessZero},
    {"DefaultTime2Retain", &PARAMETERS::DefaultTime2Retain, 0, kLongestTime},
    {"MaxOutstandingR2T", &PARAMETERS::MaxOutstandingR2T, 1, UINT16_MAX},
};

constexpr NarrowView kDigestKeys[] = {"HeaderDigest", "DataDigest"};

// What a target says of these changes nothing.
constexpr NarrowView kIgnoredKeys[] = {"SessionType", "TargetAlias", "TargetPortalGroupTag",
                                       "DataPDUInOrder", "DataSequenceInOrder"};

const char* YesOrNo(bool value)
{
    return value ? "Yes" : "No";
}

// FirstBurstLength limits data sent unasked, of which there is none with InitialR2T on and
// ImmediateData off, so a target may then leave it out. A declared value answers nothing and may
// be missing too.
bool NeedsAnswer(const PARAMETERS& parameters, const NUMERIC_KEY& key)
{
    if (key.Field == &PARAMETERS::FirstBurstLength)
        return !parameters.InitialR2T || parameters.ImmediateData;
    return key.Outcome != OUTCOME::Declared;
}

// Under Smaller, our 262144 against 65536 gives 65536. Under LargerUnlessZero, our 2 against 5
// gives 5, against 1 stays 2, and against 0 gives 0. A declared answer is taken as it is.
EFI_STATUS Settle(const NUMERIC_KEY& key, uint64_t answer, uint32_t& value)
{
    TRY(Expect(answer >= key.Least && answer <= key.Most));
    const bool ownWins =
        key.Outcome == OUTCOME::Smaller
            ? value < answer
            : key.Outcome == OUTCOME::LargerUnlessZero && answer != 0 && value > answer;
    // Nothing is cut off here: under Smaller, an answer beyond 32 bits loses to our value, and the
    // keys with other rules have far lower limits.
    value = ownWins ? value : answer;
    return EFI_SUCCESS;
}

} // namespace

void OPERATIONAL_PARAMETERS::AddOperationalKeys(NarrowString& keys) const
{
    for (const NarrowView digest : kDigestKeys)
        AddLoginKey(keys, digest, "None");
    AddLoginKey(keys, "ErrorRecoveryLevel", ErrorRecoveryLevel);
    AddLoginKey(keys, "InitialR2T", YesOrNo(InitialR2T));
    AddLoginKey(keys, "ImmediateData", YesOrNo(ImmediateData));
    // Each side declares its own limit under this key, so the field, which holds the target's, is
    // not sent.
    AddLoginKey(keys, "MaxRecvDataSegmentLength", kOwnMaxRecvDataSegmentLength);
    AddLoginKey(keys, "MaxBurstLength", MaxBurstLength);
    AddLoginKey(keys, "FirstBurstLength", FirstBurstLength);
    AddLoginKey(keys, "MaxConnections", MaxConnections);
    AddLoginKey(keys, "DataPDUInOrder", "Yes");
    AddLoginKey(keys, "DataSequenceInOrder", "Yes");
    AddLoginKey(keys, "DefaultTime2Wait", DefaultTime2Wait);
    AddLoginKey(keys, "DefaultTime2Retain", DefaultTime2Retain);
    AddLoginKey(keys, "MaxOutstandingR2T", MaxOutstandingR2T);
}

EFI_STATUS OPERATIONAL_PARAMETERS::ProcessOperationalResponse(KeyValueList& answers)
{
    for (const NarrowView key : kDigestKeys) {
        const auto digest = answers.TakeKeyValue(key);
        TRY(Expect(digest ? digest == "None" : ParamNegotiated));
    }

    const auto initialR2T = answers.TakeKeyValue("InitialR2T");
    const auto immediateData = answers.TakeKeyValue("ImmediateData");
    TRY(Expect(ParamNegotiated || (initialR2T && immediateData)));
    // InitialR2T is on if either side wants it, ImmediateData only if both do. They are settled
    // before the numbers because NeedsAnswer looks at the results.
    InitialR2T = InitialR2T || initialR2T == "Yes";
    ImmediateData = ImmediateData && immediateData.value_or("Yes") == "Yes";

    for (const NUMERIC_KEY& key : kNumericKeys) {
        if (const auto answer = answers.TakeKeyValue(key.Name))
            TRY(Settle(key, TextToNumber(*answer), this->*key.Field));
        else
            TRY(Expect(ParamNegotiated || !NeedsAnswer(*this, key)));
    }

    for (const NarrowView key : kIgnoredKeys)
        answers.TakeKeyValue(key);
    // A known key sent twice fails here too, since only its first pair was taken.
    TRY(Expect(answers.IsEmpty()));
    ParamNegotiated = true;
    return EFI_SUCCESS;
}

} // namespace iscsi
