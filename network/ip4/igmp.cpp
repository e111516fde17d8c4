#include "network/ip4/igmp.h"

#include "network/ip4/output.h"
#include "network/ip4/service.h"
#include "network/netlib/checksum.h"

namespace ip4 {
namespace {

enum IGMP_TYPE : uint8_t {
    kQuery = 0x11,
    kVersion1Report = 0x12,
    kVersion2Report = 0x16,
    kLeave = 0x17,
};

constexpr uint32_t kAllSystems = Ipv4Value({224, 0, 0, 1});
constexpr uint32_t kAllRouters = Ipv4Value({224, 0, 0, 2});
constexpr uint8_t kRouterAlertOption[] = {0x94, 0x04, 0x00, 0x00};

constexpr uint32_t kSecondReportSeconds = 10;
constexpr uint32_t kVersion1QuerierSeconds = 400;
constexpr uint8_t kVersion1ResponseTime = 100;
constexpr uint32_t kResponseUnitsPerSecond = 10;

struct [[gnu::packed]] IGMP_MESSAGE {
    uint8_t Type;
    uint8_t MaxResponseTime; // 0 in a query of version 1
    uint16_t Checksum;
    Be32 Group;
};
static_assert(sizeof(IGMP_MESSAGE) == 8);

} // namespace

GroupMemberships::MULTICAST_MEMBERSHIP* GroupMemberships::MembershipFind(uint32_t group) const
{
    for (MULTICAST_MEMBERSHIP& membership : memberships_) {
        if (membership.Address == group)
            return &membership;
    }
    return nullptr;
}

EFI_STATUS GroupMemberships::Add(MULTICAST_MEMBERSHIP membership)
{
    membership.Mac = TRY(service_.MulticastMacOf(membership.Address));
    TRY(Allocated(memberships_.Reserve(memberships_.Size() + 1)));
    // A group that someone joins is reported at once; the group of all systems never is.
    if (membership.LastReporter)
        TRY(IgmpReport(membership.Address));
    const EFI_STATUS status = service_.Mnp->Groups(service_.Mnp.Get(), true, &membership.Mac);
    if (status != EFI_ALREADY_STARTED)
        TRY(status);
    return Allocated(memberships_.Insert(0, membership));
}

EFI_STATUS GroupMemberships::IgmpStart()
{
    return Add({.Address = kAllSystems, .RefCount = 1});
}

EFI_STATUS GroupMemberships::IgmpJoin(uint32_t group)
{
    if (MULTICAST_MEMBERSHIP* membership = MembershipFind(group)) {
        membership->RefCount++;
        return EFI_SUCCESS;
    }
    // The tick sends the second report.
    return Add({group, 1, kSecondReportSeconds, true});
}

EFI_STATUS GroupMemberships::IgmpLeave(uint32_t group)
{
    MULTICAST_MEMBERSHIP* membership = TRY(Require(MembershipFind(group), EFI_NOT_FOUND));
    if (membership->RefCount > 1) {
        membership->RefCount--;
        return EFI_SUCCESS;
    }

    // Thirty-two groups share each hardware address.
    const MULTICAST_MEMBERSHIP left = *membership;
    const auto sameMac = [&left](const auto& other) { return other.Mac == left.Mac; };
    if (std::count_if(memberships_.begin(), memberships_.end(), sameMac) == 1) {
        const EFI_STATUS status = service_.Mnp->Groups(service_.Mnp.Get(), false, &left.Mac);
        if (status != EFI_NOT_FOUND)
            TRY(status);
    }
    memberships_.RemoveIf([group](const auto& other) { return other.Address == group; });
    if (left.LastReporter && igmpV1QuerierTimer_ == 0)
        IgmpSend(kAllRouters, kLeave, group);
    return EFI_SUCCESS;
}

void GroupMemberships::IgmpInput(Bytes bytes)
{
    const std::optional<IGMP_MESSAGE> message = ReadAt<IGMP_MESSAGE>(bytes);
    if (!message || InternetChecksum(bytes) != 0)
        return;
    if (message->Type == kQuery)
        return OnQuery(message->Group, message->MaxResponseTime);

    // Another member's report makes ours needless.
    MULTICAST_MEMBERSHIP* membership = MembershipFind(message->Group);
    const bool report = message->Type == kVersion1Report || message->Type == kVersion2Report;
    if (report && membership && membership->ReportDelay > 0) {
        membership->ReportDelay = 0;
        membership->LastReporter = false;
    }
}

void GroupMemberships::OnQuery(uint32_t group, uint8_t maxResponseTime)
{
    if (maxResponseTime == 0) {
        igmpV1QuerierTimer_ = kVersion1QuerierSeconds;
        maxResponseTime = kVersion1ResponseTime;
    }
    if (group == kAllSystems)
        return;
    const uint32_t delay = std::max(maxResponseTime / kResponseUnitsPerSecond, 1u);
    for (MULTICAST_MEMBERSHIP& membership : memberships_) {
        const bool asked = group == 0 || group == membership.Address;
        if (asked && (membership.ReportDelay == 0 || membership.ReportDelay > delay))
            membership.ReportDelay = delay;
    }
}

void GroupMemberships::IgmpTick()
{
    CountDown(igmpV1QuerierTimer_);

    // By index, since sending may run deferred calls that join or leave.
    for (size_t index = 0; index < memberships_.Size(); index++) {
        MULTICAST_MEMBERSHIP& membership = memberships_[index];
        if (CountDown(membership.ReportDelay)) {
            membership.LastReporter = true;
            IgmpReport(membership.Address);
        }
    }
}

EFI_STATUS GroupMemberships::IgmpSend(uint32_t destination, uint8_t type, uint32_t group)
{
    IGMP_MESSAGE message = {.Type = type, .Group = group};
    message.Checksum = InternetChecksum(BytesOf(message));
    auto copy = TRY(Allocated(PoolArray<uint8_t>::CopyOf(BytesOf(message))));
    return SystemMessageSend(
        service_, {.TimeToLive = 1, .Protocol = kProtocolIgmp, .Destination = destination},
        std::move(copy), kRouterAlertOption);
}

EFI_STATUS GroupMemberships::IgmpReport(uint32_t group)
{
    return IgmpSend(group, igmpV1QuerierTimer_ > 0 ? kVersion1Report : kVersion2Report, group);
}

} // namespace ip4
