#include "network/httpboot/boot_attempt.h"

#include "base/dxe/device_path.h"
#include "base/scope.h"
#include "network/httpboot/console_lines.h"
#include "network/httpboot/nic_context.h"
#include "uefi/protocol/tls.h"

namespace httpboot {
namespace {

EFI_STATUS CheckSchemeAloud(EFI_HANDLE controller, NarrowString& uri)
{
    const EFI_STATUS status = CheckBootUriScheme(uri);
    if (status == EFI_INVALID_PARAMETER)
        Say(controller, Msg::InvalidUri);
    else if (status == EFI_ACCESS_DENIED)
        Say(controller, Msg::HttpsOnly);
    return status;
}

} // namespace

BootAttempt::BootAttempt(LOAD_FILE_CHILD& child, BOOT_URI uri)
    : child_(child),
      callback_(child.Controller),
      exchange_{.Callback = callback_, .HaveUri = !uri.IsEmpty()},
      info_{.UsingIpv6 = child.Stack.IsIpv6(), .BootFileUri = std::move(uri)},
      download_(std::in_place, child.Controller, child.Driver, info_, callback_)
{}

BootAttempt::~BootAttempt()
{
    download_.reset(); // the connection goes while its address is still ours
    child_.Stack.StopDhcp();
}

EFI_STATUS BootAttempt::LoadBootFile(MutableBytes buffer)
{
    explained_ = false;
    const EFI_STATUS status = DiscoverAndDownload(buffer);
    const bool isSizeAnswer = status == EFI_BUFFER_TOO_SMALL && !buffer.data();
    // A complaint starts a line of its own, and so ends the progress line.
    if (!IsError(status) || isSizeAnswer)
        callback_.EndProgressLine();
    else if (!explained_)
        ComplainAbout(child_.Controller, status);
    return status;
}

EFI_STATUS BootAttempt::DiscoverAndDownload(MutableBytes buffer)
{
    TRY(callback_.Attach(child_.Handle()));
    const Deferred detach([this] { callback_.Detach(child_.Handle()); });
    if (!discovered_) {
        TRY(SayIfUnsized(DiscoverBootInfo()));
        discovered_ = true;
    }
    TRY(download_->OpenChannel());
    TRY(SayIfUnsized(download_->LearnSize()));
    return download_->DownloadWithRetries(buffer);
}

// Whatever keeps the size from being known is told by that, and then by its cause, unless a line
// has said all.
EFI_STATUS BootAttempt::SayIfUnsized(EFI_STATUS status)
{
    if (IsError(status) && !explained_)
        Say(child_.Controller, Msg::NoSize);
    return status;
}

EFI_STATUS BootAttempt::DiscoverBootInfo()
{
    TRY(child_.Stack.RunDhcpForBoot(exchange_, info_));
    if (!exchange_.HaveUri)
        info_.BootFileUri = TRY(BOOT_URI::Parse(exchange_.Offers.OfferedUri()));
    TRY(CheckSchemeAloud(child_.Controller, info_.BootFileUri.Text));
    TRY(CheckTransport());
    TRY(child_.Stack.ResolveBootInfo(exchange_.Offers.NameServers(), info_));
    return RebuildChildDevicePath();
}

// HTTPS needs TLS, which may be served from any handle, and falls back to plain text never.
EFI_STATUS BootAttempt::CheckTransport()
{
    const bool isHttps = info_.BootFileUri.Text.View().starts_with("https:");
    if (isHttps && !LocateHandles(gTlsServiceBindingGuid))
        return Explain(Msg::NoHttps, EFI_UNSUPPORTED);
    return EFI_SUCCESS;
}

EFI_STATUS BootAttempt::Explain(Msg text, EFI_STATUS status)
{
    Say(child_.Controller, text);
    explained_ = true;
    return status;
}

EFI_STATUS BootAttempt::RebuildChildDevicePath()
{
    DpOwner path = TRY(Allocated(LearnedChildPath(DpOfHandle(child_.Controller), info_)));
    TRY(gBootServices->ReinstallProtocolInterface(child_.Handle(), &gDevicePathProtocolGuid,
                                                  child_.DevicePath.get(), path.get()));
    child_.DevicePath = std::move(path);
    return EFI_SUCCESS;
}

} // namespace httpboot
