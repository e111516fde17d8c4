/*
 * Starts the driver on one network stack, from the decision to stand aside up to a published
 * session. Attempts are loaded first, since they decide whether MPIO is on; then suitable ones log
 * in, and the first session that succeeds is kept. Under MPIO a path already in use is weighed
 * against the new one by the order of gGlobal.AttemptList. The boot table is published only after
 * success.
 */
#include "network/iscsi/start.h"

#include "base/build_setting.h"
#include "network/iscsi/attempt_loading.h"
#include "network/iscsi/boot_table.h"
#include "network/iscsi/driver_data.h"
#include "network/iscsi/form/config_form.h"
#include "network/iscsi/settings/global_data.h"
#include "uefi/protocol/adapter_information.h"

namespace iscsi {
namespace {

// When the driver leaves iSCSI to an adapter's own initiator: one of these, or else a mask of the
// capabilities which that adapter must have.
enum OFFLOAD_POLICY : uint8_t {
    kNeverStandAside = 0,
    kForAnyAdapter = 1,
    kAlwaysStandAside = 0xFF
};

using NETWORK_BOOT = EFI_ADAPTER_INFO_NETWORK_BOOT;

// Ties one bit of the policy mask to the byte of the adapter's information that must then be
// nonzero.
struct CAPABILITY {
    uint8_t Bit;
    uint8_t NETWORK_BOOT::*Field;
};

constexpr CAPABILITY kCapabilities[] = {
    {0x02, &NETWORK_BOOT::iScsiIpv4BootCapablity}, {0x04, &NETWORK_BOOT::iScsiIpv6BootCapablity},
    {0x08, &NETWORK_BOOT::OffloadCapability},      {0x10, &NETWORK_BOOT::iScsiMpioCapability},
    {0x20, &NETWORK_BOOT::iScsiIpv4Boot},          {0x40, &NETWORK_BOOT::iScsiIpv6Boot},
};

constexpr uint8_t kOffloadPolicy = BuildSetting<uint8_t>("OffloadPolicy", 0x08);

bool IsOffloadAdapter(EFI_HANDLE handle)
{
    if (!HasProtocol(handle, gExtScsiPassThruProtocolGuid))
        return false;
    const auto boot =
        ReadAt<NETWORK_BOOT>(AdapterInformation(handle, gAdapterInfoNetworkBootGuid).Span());
    // A policy of 0x0A asks for iScsiIpv4BootCapablity and OffloadCapability. kForAnyAdapter
    // matches no bit in the table, so nothing can be lacking.
    const auto lacks = [&boot](const CAPABILITY& capability) {
        return (kOffloadPolicy & capability.Bit) && !(*boot.*capability.Field);
    };
    return boot && std::none_of(std::begin(kCapabilities), std::end(kCapabilities), lacks);
}

// One match among all the handles is enough; it need not be the adapter being started.
bool OffloadAdapterPresent()
{
    const PoolArray<EFI_HANDLE> adapters = HandlesWith(gAdapterInformationProtocolGuid);
    return std::any_of(adapters.begin(), adapters.end(), IsOffloadAdapter);
}

bool StandsAside()
{
    return kOffloadPolicy == kAlwaysStandAside ||
           (kOffloadPolicy != kNeverStandAside && OffloadAdapterPresent());
}

bool IsToBeTried(const ISCSI_ATTEMPT_RECORD& attempt, const ISCSI_DRIVER_DATA& data)
{
    // The mode must equal the active one, so plain attempts rest while any MPIO attempt exists. An
    // attempt that takes its initiator settings from DHCP is passed over until DHCP has succeeded.
    return attempt.NicIndex == data.NicIndex && attempt.UsesIpv6() == data.Stack.Ipv6 &&
           attempt.IscsiMode == gGlobal.ActiveMode() && !attempt.LoggedIn &&
           (!attempt.InitiatorInfoFromDhcp || attempt.DhcpSucceeded);
}

void NoteLogin(LISTED_ATTEMPT& attempt, const ISCSI_SESSION& session)
{
    // The session's copy comes back first, as it would overwrite flags set earlier. Assigning
    // through Plain() leaves the list link alone.
    attempt.Plain() = session.Attempt;
    attempt.LoggedIn = true;
    attempt.InBootTable = attempt.AuthenticationType != kAuthenticationOmitted;
    attempt.AutoConfigureDone = attempt.IpMode == kAutoconfigure;
    WriteAttempt(attempt);
}

// The adapter keeps its first session. Without MPIO the other attempts log in too, for a moment, to
// earn their places in the boot table.
Result<PoolPtr<ISCSI_SESSION>> LogInWithAttempts(const ISCSI_DRIVER_DATA& data)
{
    PoolPtr<ISCSI_SESSION> kept;
    for (LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        if (!IsToBeTried(attempt, data) || (kept && gGlobal.MpioEnabled()))
            continue;
        // A failed login only moves on to the next attempt, but a failed allocation ends the loop
        // and drops the kept session too.
        auto session = TRY(Allocated(PoolNew<ISCSI_SESSION>(data.Stack, attempt)));
        if (IsError(session->LogIn()))
            continue;
        NoteLogin(attempt, *session);
        if (!kept)
            kept = std::move(session);
    }
    return Require(std::move(kept), EFI_NOT_FOUND);
}

// Under MPIO all attempts lead to one disk, which must appear once. The path in use gives way only
// to one that has logged in and comes before it in the user's order.
EFI_STATUS ImproveOnPath(ISCSI_DRIVER_DATA& data, ISCSI_DRIVER_DATA& previous)
{
    if (previous.Serves(*gGlobal.FirstMpioAttempt()))
        return EFI_SUCCESS;
    Result<PoolPtr<ISCSI_SESSION>> session = LogInWithAttempts(data);
    // When no attempt logs in, the path in use stays, and that counts as success.
    if (!session)
        return session.Status() == EFI_NOT_FOUND ? EFI_SUCCESS : session.Status();

    const uint8_t candidate = (*session)->Attempt.AttemptIndex;
    // Finds whichever of the two paths comes first. In the order 3,1,2 with 1 in use, candidate 3
    // replaces it and candidate 2 does not. The candidate comes from this same list, so there is a
    // match.
    const LISTED_ATTEMPT* first = gGlobal.AttemptList.Find([&](const LISTED_ATTEMPT& attempt) {
        return attempt.AttemptIndex == candidate || previous.Serves(attempt);
    });
    if (first->AttemptIndex != candidate)
        return EFI_SUCCESS;
    // The old path must go before the new one is published, or the disk would appear twice.
    TRY(previous.DestroyDriverData());
    return data.Publish(std::move(*session));
}

EFI_STATUS ConnectToTarget(ISCSI_DRIVER_DATA& data)
{
    TRY(LoadAttemptsForNic(data.Stack, data.NicIndex));
    ISCSI_DRIVER_DATA* previous =
        gStarted.Find([](auto& other) { return other.Channel != nullptr; });
    if (previous && gGlobal.MpioEnabled())
        return ImproveOnPath(data, *previous);
    PoolPtr<ISCSI_SESSION> session = TRY(LogInWithAttempts(data));
    return data.Publish(std::move(session));
}

} // namespace

EFI_STATUS IscsiStartCommon(const NETWORK_STACK& stack)
{
    TRY(Require(!StandsAside(), EFI_ABORTED));
    ISCSI_DRIVER_DATA* data = TRY(ISCSI_DRIVER_DATA::CreateDriverData(stack));
    const EFI_STATUS status = ConnectToTarget(*data);
    RefreshAttemptList();
    if (!IsError(status))
        PublishBootFirmwareTable(BootAttempt());
    return status;
}

} // namespace iscsi
