/*
 * Decides from the stored attempts which services an adapter's stack needs, and later loads those
 * attempts into the global list. Loading walks the stored order: an attempt not yet listed is read
 * and matched to the adapter by its MAC text, while one already listed for this adapter is renewed
 * for the current stack. Both ways settle autoconfiguration first and then run DHCP if the attempt
 * wants it. The list is sorted at the end, since new attempts are appended.
 */
#include "network/iscsi/attempt_loading.h"

#include "base/dxe/console.h"
#include "network/iscsi/discovery/dhcp.h"
#include "network/iscsi/form/texts.h"
#include "network/iscsi/settings/conversions.h"
#include "network/iscsi/settings/global_data.h"
#include "network/iscsi/settings/initiator_name.h"
#include "network/iscsi/settings/nic_info.h"

namespace iscsi {
namespace {

// An autoconfigured attempt takes everything from DHCP, on each stack until one has logged in.
void Autoconfigure(ISCSI_ATTEMPT_RECORD& attempt, const NETWORK_STACK& stack)
{
    attempt.InitiatorInfoFromDhcp = true;
    attempt.TargetInfoFromDhcp = true;
    attempt.AutoConfigureMode = stack.Ipv6 ? kAutoconfigureIp6 : kAutoconfigureIp4;
    attempt.AutoConfigureDone = false;
}

// DHCP would wait in vain for an adapter without a link.
bool RunDhcpOnLink(ISCSI_ATTEMPT_RECORD& attempt, const NETWORK_STACK& stack)
{
    if (IsError(RequireMedia(stack.Controller))) {
        ConsolePrint(FetchHiiString(Msg::NoLink));
        return false;
    }
    return !IsError(RunDhcpForAttempt(stack.Controller, attempt));
}

// Must follow Autoconfigure, which sets InitiatorInfoFromDhcp. An attempt for the other IP version
// gets DhcpSucceeded = false without a DHCP run, and the outcome is written back either way.
void RunDhcpIfWanted(ISCSI_ATTEMPT_RECORD& attempt, const NETWORK_STACK& stack)
{
    if (attempt.IscsiMode == kDisabled || !attempt.InitiatorInfoFromDhcp)
        return;
    attempt.DhcpSucceeded = attempt.UsesIpv6() == stack.Ipv6 && RunDhcpOnLink(attempt, stack);
    WriteAttempt(attempt);
}

// For one that the adapter's other IP version has loaded.
void RenewAttempt(ISCSI_ATTEMPT_RECORD& attempt, const NETWORK_STACK& stack)
{
    // A logged-in attempt keeps the addresses and the mode that its session was made with.
    if (attempt.IscsiMode == kDisabled || attempt.LoggedIn)
        return;
    if (attempt.IpMode == kAutoconfigure)
        Autoconfigure(attempt, stack);
    RunDhcpIfWanted(attempt, stack);
}

// One that cannot be read, or is not this adapter's, is passed over.
EFI_STATUS LoadAttempt(uint8_t index, const ISCSI_NIC_INFO& nic, const NETWORK_STACK& stack)
{
    const Result<AttemptCopy> stored = ReadAttempt(index);
    // Success here lets the caller go on to the next index. Only a failed allocation ends the
    // loading.
    if (!stored || !stored->InUse || !nic.HasMacText(TextOf(stored->MacText)))
        return EFI_SUCCESS;

    PoolPtr<LISTED_ATTEMPT> attempt = TRY(Allocated(PoolNew<LISTED_ATTEMPT>()));
    attempt->Plain() = *stored;
    // The stored copy may hold the state of an earlier run, so the index and the flags are set
    // anew.
    attempt->NicIndex = nic.NicIndex;
    attempt->DhcpSucceeded = false;
    attempt->LoggedIn = false;

    // The operating system is told of a further path even if we never needed it.
    attempt->InBootTable = gGlobal.MpioEnabled();
    if (attempt->IpMode == kAutoconfigure)
        Autoconfigure(*attempt, stack);
    RunDhcpIfWanted(*attempt, stack);
    gGlobal.AttemptList.InsertBack(std::move(attempt));
    return EFI_SUCCESS;
}

} // namespace

NEEDED_SERVICES ServicesNeededForNic(const NETWORK_STACK& stack)
{
    NEEDED_SERVICES needed;
    const AttemptOrder order = ReadOrderVariable(kAttemptOrder).ValueOr({});
    const Result<ISCSI_NIC_INFO> nic =
        order.IsEmpty() ? EFI_NOT_FOUND : DescribeNic(stack.Controller);
    if (!nic)
        return needed;

    for (const uint8_t index : order) {
        const Result<AttemptCopy> attempt = ReadAttempt(index);
        if (!attempt || attempt->IscsiMode == kDisabled ||
            !nic->HasMacText(TextOf(attempt->MacText)))
            continue;
        const bool asksDhcp = attempt->InitiatorInfoFromDhcp || attempt->TargetInfoFromDhcp;
        // An autoconfigured attempt needs DHCP on both stacks. Any other needs it only on its own:
        // an IPv4 attempt that asks DHCP asks nothing of the IPv6 stack.
        needed.Dhcp |= attempt->InUse && (attempt->IpMode == kAutoconfigure ||
                                          (asksDhcp && attempt->UsesIpv6() == stack.Ipv6));
        // A target given by DHCP counts as well, because its address is not known yet.
        needed.Dns |= attempt->TargetIsUrl || attempt->TargetInfoFromDhcp;
    }
    return needed;
}

EFI_STATUS LoadAttemptsForNic(const NETWORK_STACK& stack, uint8_t nicIndex)
{
    const AttemptOrder order = TRY(ReadOrderVariable(kAttemptOrder));
    TRY(Require(!order.IsEmpty(), EFI_NOT_FOUND));
    TRY(ReadInitiatorName(gGlobal.InitiatorName));

    for (const uint8_t index : order) {
        LISTED_ATTEMPT* listed = gGlobal.FindAttempt(index);
        // The adapter must already have its NIC record, as the result of FindNicInfo is used
        // unchecked.
        if (!listed)
            TRY(LoadAttempt(index, *gGlobal.FindNicInfo(nicIndex), stack));
        else if (listed->NicIndex == nicIndex)
            RenewAttempt(*listed, stack);
    }
    gGlobal.SortAttempts(order);

    // Looks through the whole list, so an enabled attempt of another adapter is enough for
    // success.
    const auto isEnabled = [](const auto& attempt) { return attempt.IscsiMode != kDisabled; };
    return Require(gGlobal.AttemptList.Find(isEnabled) != nullptr, EFI_NOT_FOUND);
}

} // namespace iscsi
