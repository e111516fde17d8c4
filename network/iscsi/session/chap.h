// The security stage of a login: agreeing on a method, and CHAP (RFC 1994) in one or both ways.
#pragma once

#include "network/iscsi/session/hashes.h"
#include "network/iscsi/session/login_keys.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

class ChapExchange {
public:
    explicit ChapExchange(const ISCSI_ATTEMPT_RECORD& attempt) : attempt_(attempt) {}

    // The keys of the next request. True when that is to ask for the next stage.
    Result<bool> AddChapKeys(NarrowString& keys);

    // EFI_SECURITY_VIOLATION when the target fails to prove itself.
    EFI_STATUS ProcessChapResponse(KeyValueList& answers);

    bool HasBegun() const { return step_ != STEP::OfferMethod; }
    uint16_t TargetPortalGroupTag() const { return portalGroupTag_; }

private:
    enum class STEP { OfferMethod, OfferAlgorithms, AwaitChallenge, Respond, AwaitProof, Done };

    const char* Method() const { return attempt_.UsesChap() ? "CHAP" : "None"; }
    void AddIntroduction(NarrowString& keys) const;
    EFI_STATUS AddResponse(NarrowString& keys);
    EFI_STATUS AcceptMethod(KeyValueList& answers);
    EFI_STATUS AcceptChallenge(KeyValueList& answers);
    EFI_STATUS VerifyTargetResponse(KeyValueList& answers);
    MutableBytes OwnChallenge() { return {ownChallenge_, algorithm_->DigestSize}; }

    const ISCSI_ATTEMPT_RECORD& attempt_;
    STEP step_ = STEP::OfferMethod;
    uint16_t portalGroupTag_ = 0;
    const CHAP_HASH_ENTRY* algorithm_ = nullptr;
    uint8_t response_[kLongestDigest] = {};
    uint8_t ownIdentifier_ = 0;
    uint8_t ownChallenge_[kLongestDigest] = {};
};

} // namespace iscsi
