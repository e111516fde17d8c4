// One attempt to boot: from the first call of LoadFile, which asks for the size, to the last.
// Everything that it learns goes with it.
#pragma once

#include "base/driver/child_handle.h"
#include "network/httpboot/download.h"
#include "network/httpboot/ip_stack.h"
#include "network/httpboot/texts.h"
#include "uefi/protocol/load_file.h"

namespace httpboot {

struct HTTP_BOOT_NIC_CONTEXT;

// Prints the line that tells a failure of that status, and gives the status.
EFI_STATUS ComplainAbout(EFI_STATUS status);

// The handle through which an adapter boots over one IP version.
struct LOAD_FILE_CHILD {
    Signed<::Signature("HBVN")> Signature;
    HTTP_BOOT_NIC_CONTEXT& Context;
    IpStack& Stack;
    EFI_HANDLE Controller;
    EFI_HANDLE Driver;
    EFI_LOAD_FILE_PROTOCOL LoadFile;
    DpOwner DevicePath;
    ChildHandle Installed;

    EFI_HANDLE Handle() const { return Installed.Handle(); }
};

class BootAttempt {
public:
    // Without a URI, DHCP must name one.
    BootAttempt(LOAD_FILE_CHILD& child, BOOT_URI uri);
    ~BootAttempt();

    // Whether a call for that child and URI, which may be empty, carries this attempt on.
    bool IsContinuedBy(const LOAD_FILE_CHILD& child, NarrowView uri) const
    {
        return &child == &child_ && (uri.empty() || info_.BootFileUri.Text == uri);
    }

    // Prints what went wrong. Size and Kind hold after success, and after EFI_BUFFER_TOO_SMALL.
    EFI_STATUS LoadBootFile(MutableBytes buffer);
    uint64_t Size() const { return download_->Size(); }
    IMAGE_KIND Kind() const { return download_->Kind(); }

private:
    EFI_STATUS DiscoverAndDownload(MutableBytes buffer);
    EFI_STATUS DiscoverBootInfo();
    EFI_STATUS CheckTransport();
    EFI_STATUS RebuildChildDevicePath();

    // Prints the whole reason for a failure, which then needs no general line.
    EFI_STATUS Explain(Msg text, EFI_STATUS status);

    LOAD_FILE_CHILD& child_;
    BootCallback callback_;
    DHCP_EXCHANGE exchange_;
    BOOT_INFO info_;
    bool discovered_ = false;
    bool explained_ = false; // of the current call
    std::optional<Download> download_;
};

} // namespace httpboot
