#include "network/httpboot/console_lines.h"

#include "network/httpboot/nic_context.h"

namespace httpboot {
namespace {

constexpr struct {
    EFI_STATUS Status;
    Msg Text;
} kComplaints[] = {
    {EFI_ACCESS_DENIED, Msg::NoConnection}, {EFI_BUFFER_TOO_SMALL, Msg::BufferTooSmall},
    {EFI_OUT_OF_RESOURCES, Msg::NoBuffers}, {EFI_DEVICE_ERROR, Msg::DeviceError},
    {EFI_TIMEOUT, Msg::ServerTimeout},      {EFI_ABORTED, Msg::Cancelled},
};

Msg ComplaintFor(EFI_STATUS status)
{
    for (const auto& complaint : kComplaints) {
        if (complaint.Status == status)
            return complaint.Text;
    }
    return Msg::UnexpectedError;
}

} // namespace

WideString TextFor(EFI_HANDLE controller, Msg text)
{
    const HTTP_BOOT_NIC_CONTEXT* context = HTTP_BOOT_NIC_CONTEXT::Of(controller);
    return context ? FetchHiiString({context->Form.HiiHandle(), text}) : WideString();
}

EFI_STATUS ComplainAbout(EFI_HANDLE controller, EFI_STATUS status)
{
    Say(controller, ComplaintFor(status));
    return status;
}

} // namespace httpboot
