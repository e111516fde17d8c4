#include "network/httpboot/boot_attempt.h"

#include "base/dxe/console.h"
#include "base/dxe/device_path.h"
#include "base/scope.h"
#include "network/httpboot/nic_context.h"
#include "uefi/protocol/tls.h"

namespace httpboot {
namespace {

constexpr struct {
    EFI_STATUS Status;
    const char* Text;
} kComplaints[] = {
    {EFI_ACCESS_DENIED, "Could not establish connection with HTTP server."},
    {EFI_BUFFER_TOO_SMALL, "Buffer size is smaller than the requested file."},
    {EFI_OUT_OF_RESOURCES, "Could not allocate I/O buffers."},
    {EFI_DEVICE_ERROR, "Network device error."},
    {EFI_TIMEOUT, "Server response timeout."},
    {EFI_ABORTED, "Remote boot cancelled."},
};

const char* ComplaintFor(EFI_STATUS status)
{
    for (const auto& complaint : kComplaints) {
        if (complaint.Status == status)
            return complaint.Text;
    }
    return "Unexpected network error.";
}

EFI_STATUS CheckSchemeAloud(NarrowString& uri)
{
    const EFI_STATUS status = CheckBootUriScheme(uri);
    if (status == EFI_INVALID_PARAMETER)
        ConsolePrint("\n  Error: Invalid URI address.\n");
    else if (status == EFI_ACCESS_DENIED)
        ConsolePrint("\n  Error: Access forbidden, only HTTPS connection is allowed.\n");
    return status;
}

} // namespace

EFI_STATUS ComplainAbout(EFI_STATUS status)
{
    ConsolePrint("\n  Error: %a\n", ComplaintFor(status));
    return status;
}

BootAttempt::BootAttempt(LOAD_FILE_CHILD& child, BOOT_URI uri)
    : child_(child),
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
    if (IsError(status) && !isSizeAnswer && !explained_)
        ComplainAbout(status);
    return status;
}

EFI_STATUS BootAttempt::DiscoverAndDownload(MutableBytes buffer)
{
    TRY(callback_.Attach(child_.Handle()));
    const Deferred detach([this] { callback_.Detach(child_.Handle()); });
    if (!discovered_) {
        if (const EFI_STATUS status = DiscoverBootInfo(); IsError(status)) {
            if (explained_)
                return status;
            ConsolePrint("\n  Error: Could not retrieve NBP file size from HTTP server.\n");
            return status;
        }
        discovered_ = true;
    }
    return download_->DownloadWithRetries(buffer);
}

EFI_STATUS BootAttempt::DiscoverBootInfo()
{
    TRY(child_.Stack.RunDhcpForBoot(exchange_, info_));
    if (!exchange_.HaveUri)
        info_.BootFileUri = TRY(BOOT_URI::Parse(exchange_.Offers.OfferedUri()));
    TRY(CheckSchemeAloud(info_.BootFileUri.Text));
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
    ConsolePrint(FetchHiiString({child_.Context.Form.HiiHandle(), text}));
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
