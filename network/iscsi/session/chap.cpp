#include "network/iscsi/session/chap.h"

#include "network/iscsi/session/pdu.h"
#include "network/iscsi/settings/conversions.h"
#include "network/iscsi/settings/global_data.h"
#include "network/netlib/random.h"

namespace iscsi {
namespace {

constexpr size_t kLongestChallenge = 1024;

Result<Bytes> ComputeChapResponse(uint8_t identifier, NarrowView secret, Bytes challenge,
                                  const CHAP_HASH_ENTRY& algorithm,
                                  std::span<uint8_t, kLongestDigest> response)
{
    TRY(Expect(secret.size() >= kShortestSecret));
    return Digest(algorithm, {BytesOf(identifier), BytesOf(secret), challenge}, response);
}

Result<uint64_t> TakeNumber(KeyValueList& answers, NarrowView key, uint64_t most)
{
    const NarrowView text = TRY(Expect(answers.TakeKeyValue(key)));
    const uint64_t number = TextToNumber(text);
    TRY(Expect(number <= most));
    return number;
}

Result<Bytes> TakeBytes(KeyValueList& answers, NarrowView key, MutableBytes buffer)
{
    const NarrowView text = TRY(Expect(answers.TakeKeyValue(key)));
    const Result<Bytes> bytes = HexTextToBin(text, buffer);
    return bytes ? bytes : EFI_PROTOCOL_ERROR;
}

EFI_STATUS AddBytes(NarrowString& keys, NarrowView key, Bytes bytes)
{
    const NarrowString text = TRY(Allocated(BinToHexText(bytes)));
    AddLoginKey(keys, key, text);
    return EFI_SUCCESS;
}

void AddAlgorithms(NarrowString& keys)
{
    const char* before = "CHAP_A=";
    for (const CHAP_HASH_ENTRY& hash : gChapHashTable)
        AppendFormat(keys, "%a%d", std::exchange(before, ","), hash.Algorithm);
    keys.Append('\0');
}

} // namespace

void ChapExchange::AddIntroduction(NarrowString& keys) const
{
    AddLoginKey(keys, "InitiatorName", gGlobal.InitiatorName);
    AddLoginKey(keys, "SessionType", "Normal");
    AddLoginKey(keys, "TargetName", attempt_.TargetName);
    AddLoginKey(keys, "AuthMethod", Method());
}

EFI_STATUS ChapExchange::AddResponse(NarrowString& keys)
{
    AddLoginKey(keys, "CHAP_N", attempt_.ChapName);
    TRY(AddBytes(keys, "CHAP_R", {response_, algorithm_->DigestSize}));
    if (!attempt_.UsesMutualChap())
        return EFI_SUCCESS;

    TRY(FillRandomFromRng(MutableBytesOf(ownIdentifier_)));
    TRY(FillRandomFromRng(OwnChallenge()));
    AddLoginKey(keys, "CHAP_I", ownIdentifier_);
    return AddBytes(keys, "CHAP_C", OwnChallenge());
}

Result<bool> ChapExchange::AddChapKeys(NarrowString& keys)
{
    switch (step_) {
    case STEP::OfferMethod:
        AddIntroduction(keys);
        return !attempt_.UsesChap();
    case STEP::OfferAlgorithms:
        AddAlgorithms(keys);
        step_ = STEP::AwaitChallenge;
        return false;
    case STEP::Respond:
        TRY(AddResponse(keys));
        step_ = attempt_.UsesMutualChap() ? STEP::AwaitProof : STEP::Done;
        return true;
    case STEP::Done:
        return true;
    default:
        return EFI_PROTOCOL_ERROR;
    }
}

EFI_STATUS ChapExchange::AcceptMethod(KeyValueList& answers)
{
    portalGroupTag_ = TRY(TakeNumber(answers, "TargetPortalGroupTag", UINT16_MAX));
    TRY(Expect(answers.TakeKeyValue("AuthMethod") == Method()));
    step_ = attempt_.UsesChap() ? STEP::OfferAlgorithms : STEP::Done;
    return EFI_SUCCESS;
}

EFI_STATUS ChapExchange::AcceptChallenge(KeyValueList& answers)
{
    const uint64_t number = TRY(TakeNumber(answers, "CHAP_A", UINT32_MAX));
    algorithm_ = std::find_if(gChapHashTable.begin(), gChapHashTable.end(),
                              [number](const auto& hash) { return hash.Algorithm == number; });
    TRY(Expect(algorithm_ != gChapHashTable.end()));

    const uint8_t identifier = TRY(TakeNumber(answers, "CHAP_I", UINT8_MAX));
    uint8_t buffer[kLongestChallenge];
    const Bytes challenge = TRY(TakeBytes(answers, "CHAP_C", buffer));
    TRY(ComputeChapResponse(identifier, TextOf(attempt_.ChapSecret), challenge, *algorithm_,
                            response_));
    step_ = STEP::Respond;
    return EFI_SUCCESS;
}

EFI_STATUS ChapExchange::VerifyTargetResponse(KeyValueList& answers)
{
    const NarrowView name = TRY(Expect(answers.TakeKeyValue("CHAP_N")));
    TRY(Require(name == TextOf(attempt_.ReverseChapName), EFI_SECURITY_VIOLATION));
    uint8_t buffer[kLongestDigest];
    const Bytes given = TRY(TakeBytes(answers, "CHAP_R", buffer));
    TRY(Expect(given.size() == algorithm_->DigestSize));

    const Bytes right = TRY(ComputeChapResponse(ownIdentifier_, TextOf(attempt_.ReverseChapSecret),
                                                OwnChallenge(), *algorithm_, response_));
    TRY(Require(BytesEqualInConstantTime(given, right), EFI_SECURITY_VIOLATION));
    step_ = STEP::Done;
    return EFI_SUCCESS;
}

EFI_STATUS ChapExchange::ProcessChapResponse(KeyValueList& answers)
{
    switch (step_) {
    case STEP::OfferMethod:
        return AcceptMethod(answers);
    case STEP::AwaitChallenge:
        return AcceptChallenge(answers);
    case STEP::AwaitProof:
        return VerifyTargetResponse(answers);
    default:
        return Expect(step_ == STEP::Done);
    }
}

} // namespace iscsi
