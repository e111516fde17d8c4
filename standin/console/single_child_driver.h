// A bus driver for one controller, which has one child.
#pragma once

#include <array>

#include "base/device_path.h"
#include "base/driver/child_handle.h"
#include "base/driver/driver_model.h"
#include "base/record.h"

namespace standin::console {

struct CHILD_DEVICE {
    // What marks the controller.
    const EFI_GUID& ParentProtocol;
    const void* ParentInterface;

    LANGUAGE_STRING_ENTRY ParentName;
    LANGUAGE_STRING_ENTRY Name;
    std::array<PROTOCOL_INTERFACE, 4> Protocols;

    // Whether a node can describe the child.
    bool (*Accepts)(DpView node);

    // Takes its settings from the node, if there is one. A child that is running is started again
    // when a caller asks for it with other settings.
    EFI_STATUS (*Start)(DpView node);
    void (*Stop)();
};

class SingleChildDriver {
public:
    constexpr explicit SingleChildDriver(const CHILD_DEVICE& device);

    EFI_DRIVER_BINDING_PROTOCOL& Binding() { return binding_; }
    Result<LanguageStrings> NameOf(EFI_HANDLE controller, EFI_HANDLE child) const;

private:
    static constexpr uint32_t kVersion = 0x10;

    EFI_STATUS Supported(EFI_HANDLE controller, DpView remainingPath);
    EFI_STATUS Start(EFI_HANDLE controller, DpView remainingPath);
    EFI_STATUS Stop(EFI_HANDLE controller, size_t childCount, const EFI_HANDLE* children);

    Result<OpenedProtocol<void>> Claim(EFI_HANDLE controller) const;
    EFI_STATUS AddChild();
    EFI_STATUS RemoveChild();

    EFI_DRIVER_BINDING_PROTOCOL binding_;
    const CHILD_DEVICE& device_;
    OpenedProtocol<void> claim_;
    ChildHandle child_;
};

constexpr SingleChildDriver::SingleChildDriver(const CHILD_DEVICE& device)
    : binding_{
          .Supported = Forward<&SingleChildDriver::binding_, &SingleChildDriver::Supported>,
          .Start = Forward<&SingleChildDriver::binding_, &SingleChildDriver::Start>,
          .Stop = Forward<&SingleChildDriver::binding_, &SingleChildDriver::Stop>,
          .Version = kVersion,
      },
      device_(device)
{}

} // namespace standin::console
