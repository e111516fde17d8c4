#include "network/iscsi/pass_thru.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "network/iscsi/settings/conversions.h"

namespace iscsi {
namespace {

// Only the first byte of a target's id counts.
constexpr uint8_t kOnlyTarget = 0;
constexpr uint8_t kBeforeFirstTarget = 0xFF;

constexpr uint16_t kLoginWithoutAuthentication = 0x0800;
constexpr uint16_t kLoginWithOneWayChap = 0x1000;

constexpr uint8_t kUsualIpv6PrefixLength = 64;

uint16_t LoginOptionOf(const ISCSI_ATTEMPT_RECORD& attempt)
{
    if (attempt.AuthenticationType == kAuthenticationNone)
        return kLoginWithoutAuthentication;
    return attempt.UsesChap() && !attempt.UsesMutualChap() ? kLoginWithOneWayChap : 0;
}

// The local port differs with each connection, and a boot option's path must not. Older firmware
// has nodes that end before the gateway.
void AdaptNode(IPv4_DEVICE_PATH& node, const ISCSI_ATTEMPT_RECORD& attempt)
{
    if (node.Header.Length < offsetof(IPv4_DEVICE_PATH, GatewayIpAddress))
        return;
    node.LocalPort = 0;
    node.StaticIpAddress = !attempt.InitiatorInfoFromDhcp;
    if (node.Header.Length == sizeof(node)) {
        node.GatewayIpAddress = attempt.Gateway.v4;
        node.SubnetMask = attempt.SubnetMask;
    }
}

void AdaptNode(IPv6_DEVICE_PATH& node, const ISCSI_ATTEMPT_RECORD& attempt)
{
    if (node.Header.Length < offsetof(IPv6_DEVICE_PATH, PrefixLength))
        return;
    node.LocalPort = 0;
    node.IpAddressOrigin = !attempt.InitiatorInfoFromDhcp;
    if (node.Header.Length == sizeof(node)) {
        node.IpAddressOrigin = 0;
        node.PrefixLength = kUsualIpv6PrefixLength;
        node.GatewayIpAddress = {};
    }
}

template <typename NODE>
void AdaptFirstNode(EFI_DEVICE_PATH_PROTOCOL* path, const ISCSI_ATTEMPT_RECORD& attempt)
{
    for (DpView node : DpNodes(path)) {
        if (DpNodeIs<NODE>(node))
            return AdaptNode(*PointerTo<NODE>(AddressOf(node)), attempt);
    }
}

} // namespace

DpOwner ScsiChannel::BuildPassThruDevicePath() const
{
    DpOwner path = DpClone(DpOfHandle(session_->Connection->TcpHandle()));
    if (session_->Attempt.UsesIpv6())
        AdaptFirstNode<IPv6_DEVICE_PATH>(path.get(), session_->Attempt);
    else
        AdaptFirstNode<IPv4_DEVICE_PATH>(path.get(), session_->Attempt);
    return path;
}

EFI_STATUS ScsiChannel::Install()
{
    path_ = TRY(Require(BuildPassThruDevicePath(), EFI_DEVICE_ERROR));
    return InstallProtocols(handle_, {&protocol_, path_.get()});
}

EFI_STATUS ScsiChannel::Uninstall()
{
    return UninstallProtocols(handle_, {&protocol_, path_.get()});
}

// It always blocks.
EFI_STATUS ScsiChannel::PassThru(const uint8_t* target, uint64_t lun, SCSI_REQUEST* request,
                                 EFI_EVENT)
{
    TRY(Require(target && target[0] == kOnlyTarget && request && request->Cdb,
                EFI_INVALID_PARAMETER));
    const SCSI_REQUEST asked = *request;
    const EFI_STATUS status = ExecuteScsiCommand(*session_, *request, std::bit_cast<LUN>(lun));
    if (status == EFI_SUCCESS || status == EFI_NOT_READY || status == EFI_BAD_BUFFER_SIZE)
        return status;

    *request = asked;
    TRY(Require(!IsError(session_->LogIn()), EFI_DEVICE_ERROR));
    return ExecuteScsiCommand(*session_, *request, std::bit_cast<LUN>(lun));
}

EFI_STATUS ScsiChannel::GetNextTarget(uint8_t** target)
{
    TRY(Require(target && *target, EFI_INVALID_PARAMETER));
    const MutableBytes id(*target, TARGET_MAX_BYTES);
    if (std::count(id.begin(), id.end(), kBeforeFirstTarget) != std::ssize(id))
        return id[0] == kOnlyTarget ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
    id[0] = kOnlyTarget;
    return EFI_SUCCESS;
}

EFI_STATUS ScsiChannel::GetNextTargetLun(uint8_t** target, uint64_t* lun)
{
    TRY(Require(lun, EFI_INVALID_PARAMETER));
    const EFI_STATUS status = GetNextTarget(target);
    if (IsError(status))
        return *lun == BootLun() ? status : EFI_INVALID_PARAMETER;
    *lun = BootLun();
    return EFI_SUCCESS;
}

EFI_STATUS ScsiChannel::BuildDevicePath(const uint8_t* target, uint64_t lun,
                                        EFI_DEVICE_PATH_PROTOCOL** node)
{
    TRY(Require(target && node, EFI_INVALID_PARAMETER));
    TRY(Require(target[0] == kOnlyTarget && lun == BootLun(), EFI_NOT_FOUND));
    const ISCSI_ATTEMPT_RECORD& attempt = session_->Attempt;
    ISCSI_DEVICE_PATH fixed = {.Header = DpHeaderOf<ISCSI_DEVICE_PATH>(),
                               .LoginOption = LoginOptionOf(attempt),
                               .TargetPortalGroupTag = session_->State.TargetPortalGroupTag};
    CopyBytes(fixed.Lun, attempt.BootLun);
    const Bytes name = BytesAt(attempt.TargetName, NarrowSize(attempt.TargetName));
    *node = DpOfNode(BytesOf(fixed), name).release();
    return Allocated(*node != nullptr);
}

EFI_STATUS ScsiChannel::GetTargetLun(DpView node, uint8_t** target, uint64_t* lun)
{
    TRY(Require(node && target && *target && lun, EFI_INVALID_PARAMETER));
    const auto* named = DpNodeAs<ISCSI_DEVICE_PATH>(node);
    const Bytes name = named ? DpNodeData(*named) : Bytes();
    TRY(Require(!name.empty() && TextIn<char>(name) == TextOf(session_->Attempt.TargetName),
                EFI_UNSUPPORTED));
    FillBytes(*target, TARGET_MAX_BYTES, kBeforeFirstTarget);
    return GetNextTargetLun(target, lun);
}

} // namespace iscsi
