// The children of service bindings, from the side of those who use them.
#pragma once

#include "base/dxe/protocol.h"
#include "uefi/protocol/service_binding.h"

Result<EFI_HANDLE> ServiceBindingCreateChild(EFI_HANDLE controller, const EFI_GUID& service);
EFI_STATUS ServiceBindingDestroyChild(EFI_HANDLE controller, const EFI_GUID& service,
                                      EFI_HANDLE child);

// The controller for which a driver has `protocol` of `child` open; null when none has. It leads
// from the handle that a driver's Stop is given back to the adapter.
EFI_HANDLE ControllerOfChild(EFI_HANDLE child, const EFI_GUID& protocol);

// Owns a child of PROTOCOL's service, and its open protocol.
template <typename PROTOCOL>
class ServiceChild {
public:
    constexpr ServiceChild() = default;
    ServiceChild(ServiceChild&&) = default;
    ServiceChild& operator=(ServiceChild&& other)
    {
        Destroy();
        controller_ = other.controller_;
        protocol_ = std::move(other.protocol_);
        return *this;
    }
    ~ServiceChild() { Destroy(); }

    // Opened by `driver`, whose Stop is then called with the child's handle when the service goes.
    static Result<ServiceChild> ForDriver(EFI_HANDLE controller, EFI_HANDLE driver)
    {
        return Create(controller, driver, EFI_OPEN_PROTOCOL_BY_DRIVER);
    }

    // For use during one call, in which the service cannot go away.
    static Result<ServiceChild> Temporary(EFI_HANDLE controller)
    {
        return Create(controller, gImageHandle, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
    }

    explicit operator bool() const { return static_cast<bool>(protocol_); }
    EFI_HANDLE Handle() const { return protocol_.Handle(); }
    PROTOCOL* Get() const { return protocol_.Get(); }
    PROTOCOL* operator->() const { return Get(); }

    void Destroy()
    {
        if (EFI_HANDLE child = Handle()) {
            protocol_.Close();
            ServiceBindingDestroyChild(controller_, PROTOCOL::kServiceBindingGuid, child);
        }
    }

private:
    static Result<ServiceChild> Create(EFI_HANDLE controller, EFI_HANDLE agent, uint32_t attributes)
    {
        EFI_HANDLE handle =
            TRY(ServiceBindingCreateChild(controller, PROTOCOL::kServiceBindingGuid));
        auto opened = OpenedProtocol<PROTOCOL>::Open(handle, agent, controller, attributes);
        if (!opened) {
            ServiceBindingDestroyChild(controller, PROTOCOL::kServiceBindingGuid, handle);
            return opened.Status();
        }
        ServiceChild child;
        child.controller_ = controller;
        child.protocol_ = std::move(*opened);
        return child;
    }

    EFI_HANDLE controller_ = nullptr;
    OpenedProtocol<PROTOCOL> protocol_;
};
