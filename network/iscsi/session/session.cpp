#include "network/iscsi/session/session.h"

#include "network/iscsi/discovery/dns.h"
#include "network/iscsi/session/login.h"
#include "network/iscsi/settings/conversions.h"
#include "network/iscsi/settings/nic_info.h"

namespace iscsi {

constexpr uint64_t kPauseBeforeRetry = 3 * kTimerSecond;

void SESSION_STATE::UpdateCmdSnWindow(const TARGET_NUMBERS& numbers)
{
    if (IsNewer(numbers.ExpCmdSN - 1, numbers.MaxCmdSN))
        return;
    if (IsNewer(numbers.MaxCmdSN, MaxCmdSN))
        MaxCmdSN = numbers.MaxCmdSN;
    if (IsNewer(numbers.ExpCmdSN, ExpCmdSN))
        ExpCmdSN = numbers.ExpCmdSN;
}

EFI_STATUS ISCSI_SESSION::LocateTarget(TCP_SOCKET_CONFIG& config)
{
    if (Redirection) {
        if (const NarrowView host = TextOf(Redirection->HostName); !host.empty())
            Redirection->Address = TRY(ResolveTarget(stack_.Controller, Attempt, host));
        config.RemoteAddress = Redirection->Address;
        config.RemotePort = Redirection->Port;
        return EFI_SUCCESS;
    }

    if (Attempt.TargetIsUrl)
        Attempt.TargetIp =
            TRY(ResolveTarget(stack_.Controller, Attempt, TextOf(Attempt.TargetUrl)));
    config.RemoteAddress = Attempt.TargetIp;
    config.RemotePort = Attempt.TargetPort;
    return EFI_SUCCESS;
}

EFI_STATUS ISCSI_SESSION::ConnectionLogin(const TCP_SOCKET_CONFIG& config, uint16_t cid)
{
    State = {};
    PoolPtr<ISCSI_CONNECTION> connection = TRY(Allocated(PoolNew<ISCSI_CONNECTION>()));
    connection->Cid = cid;
    TRY(connection->Create(stack_, config));
    TRY(connection->Connect(Attempt.ConnectTimeout * kTimerMillisecond));
    TRY(NegotiateLogin(*this, *connection));
    if (stack_.Ipv6)
        TRY(connection->ReadBackIpv6Config(Attempt));
    Connection = std::move(connection);
    wasLoggedIn_ = true;
    return SetChild(child_);
}

EFI_STATUS ISCSI_SESSION::SessionLogin()
{
    // However the attempt was stored, no target hears a secret that would prove it too.
    TRY(Require(!Attempt.SharesChapSecrets(), EFI_SECURITY_VIOLATION));
    TRY(RequireMedia(stack_.Controller));
    TCP_SOCKET_CONFIG config = {.LocalAddress = Attempt.LocalIp.v4,
                                .SubnetMask = Attempt.SubnetMask,
                                .Gateway = Attempt.Gateway.v4};
    TRY(LocateTarget(config));

    EFI_STATUS status = EFI_TIMEOUT;
    for (unsigned retry = 0; status == EFI_TIMEOUT && retry <= Attempt.ConnectRetryCount; retry++)
        status = ConnectionLogin(config, retry + 1);
    return status;
}

EFI_STATUS ISCSI_SESSION::LogIn()
{
    AbortSession();
    Redirection.reset();
    const EFI_STATUS status = SessionLogin();
    if (status == EFI_NOT_READY)
        TRY(Pause(kPauseBeforeRetry));
    return status == EFI_NOT_READY || status == EFI_MEDIA_CHANGED ? SessionLogin() : status;
}

EFI_STATUS ISCSI_SESSION::SetChild(EFI_HANDLE handle)
{
    child_ = handle;
    if (!Connection)
        return EFI_SUCCESS;
    Connection->Kinship.Close();
    if (handle) {
        Connection->Kinship = TRY(OpenedProtocol<void>::ByChild(
            Connection->TcpHandle(), stack_.BindingHandle, handle, stack_.TcpGuid()));
    }
    return EFI_SUCCESS;
}

} // namespace iscsi
