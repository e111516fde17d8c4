#include "network/iscsi/driver_data.h"

#include "network/iscsi/settings/global_data.h"

namespace iscsi {

constinit OwningList<&ISCSI_DRIVER_DATA::Link> gStarted;

Result<ISCSI_DRIVER_DATA*> ISCSI_DRIVER_DATA::CreateDriverData(const NETWORK_STACK& stack)
{
    PoolPtr<ISCSI_DRIVER_DATA> data = TRY(Allocated(PoolNew<ISCSI_DRIVER_DATA>(stack)));
    data->exitBootServices_ = TRY(
        Event::InGroup(gExitBootServicesGroupGuid,
                       Calling<&ISCSI_DRIVER_DATA::ExitBootServicesNotify>(TPL_CALLBACK, *data)));
    TRY(data->tcpChild_.Create(stack));
    const ISCSI_NIC_INFO* nic = TRY(gGlobal.AddNicInfo(stack.Controller));
    data->NicIndex = nic->NicIndex;

    EFI_HANDLE controller = stack.Controller;
    if (const EFI_STATUS status = InstallProtocols(controller, {{CallerIdOf(stack), data.get()}});
        IsError(status)) {
        data->ForgetAttempts();
        return status;
    }
    return &gStarted.InsertBack(std::move(data));
}

EFI_STATUS ISCSI_DRIVER_DATA::DestroyDriverData()
{
    if (Channel) {
        ReleaseChild();
        if (const EFI_STATUS status = Channel->Uninstall(); IsError(status)) {
            ClaimChild();
            return status;
        }
        Channel.reset();
    }
    TRY(UninstallProtocols(Stack.Controller, {{CallerIdOf(Stack), this}}));
    ForgetAttempts();
    gStarted.Remove(*this);
    return EFI_SUCCESS;
}

// The adapter's other IP version, if that is started, keeps the adapter and what it logged in with.
void ISCSI_DRIVER_DATA::ForgetAttempts() const
{
    if (!gStarted.Find(
            [this](auto& other) { return &other != this && other.NicIndex == NicIndex; }))
        return gGlobal.RemoveNicInfo(NicIndex);
    for (LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        if (attempt.NicIndex == NicIndex && (!attempt.LoggedIn || attempt.UsesIpv6() == Stack.Ipv6))
            gGlobal.AttemptList.Remove(attempt);
    }
}

EFI_STATUS ISCSI_DRIVER_DATA::Publish(PoolPtr<ISCSI_SESSION> session)
{
    PoolPtr<ScsiChannel> channel = TRY(Allocated(PoolNew<ScsiChannel>(std::move(session))));
    TRY(channel->Install());
    Channel = std::move(channel);

    const EFI_STATUS status = ClaimChild();
    if (IsError(status)) {
        ReleaseChild();
        if (!IsError(Channel->Uninstall()))
            Channel.reset();
    }
    return status;
}

EFI_STATUS ISCSI_DRIVER_DATA::ClaimChild()
{
    kinship_ = TRY(OpenedProtocol<void>::ByChild(tcpChild_.Handle(), Stack.BindingHandle,
                                                 Channel->Handle(), Stack.TcpGuid()));
    return Channel->Session().SetChild(Channel->Handle());
}

void ISCSI_DRIVER_DATA::ReleaseChild()
{
    kinship_.Close();
    Channel->Session().SetChild(nullptr);
}

bool ISCSI_DRIVER_DATA::Serves(const ISCSI_ATTEMPT_RECORD& attempt) const
{
    return Channel && attempt.LoggedIn &&
           Channel->Session().Attempt.AttemptIndex == attempt.AttemptIndex;
}

// The target must be free for the operating system's own login.
void ISCSI_DRIVER_DATA::ExitBootServicesNotify()
{
    exitBootServices_.Close();
    if (Channel)
        Channel->Session().AbortSession();
}

const ISCSI_ATTEMPT_RECORD* BootAttempt()
{
    return gGlobal.AttemptList.Find([](const LISTED_ATTEMPT& attempt) {
        return gStarted.Find([&attempt](auto& data) { return data.Serves(attempt); });
    });
}

} // namespace iscsi
