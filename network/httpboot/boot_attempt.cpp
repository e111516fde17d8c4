#include "network/httpboot/boot_attempt.h"

#include "base/dxe/console.h"
#include "base/dxe/device_path.h"
#include "base/scope.h"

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
    const EFI_STATUS status = DiscoverAndDownload(buffer);
    const bool isSizeAnswer = status == EFI_BUFFER_TOO_SMALL && !buffer.data();
    if (IsError(status) && !isSizeAnswer)
        ConsolePrint("\n  Error: %a\n", ComplaintFor(status));
    return status;
}

EFI_STATUS BootAttempt::DiscoverAndDownload(MutableBytes buffer)
{
    TRY(callback_.Attach(child_.Handle()));
    const Deferred detach([this] { callback_.Detach(child_.Handle()); });
    if (!discovered_) {
        if (const EFI_STATUS status = DiscoverBootInfo(); IsError(status)) {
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
    TRY(child_.Stack.ResolveBootInfo(exchange_.Offers.NameServers(), info_));
    return RebuildChildDevicePath();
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
