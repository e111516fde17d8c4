// A bus driver's child: the handle with its protocols, and the open that makes it a child of its
// controller. Each step that fails halfway undoes itself, so a child is whole or absent.
#pragma once

#include "base/dxe/protocol.h"

class ChildHandle {
public:
    EFI_HANDLE Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Installs the protocols on a new handle, which then opens `parentProtocol` of `controller`
    // for `driver`. Nothing stays installed when that open fails.
    EFI_STATUS Install(EFI_HANDLE controller, EFI_HANDLE driver, const EFI_GUID& parentProtocol,
                       std::initializer_list<PROTOCOL_INTERFACE> protocols);

    // The same protocols. When they cannot go, the child stays as it was.
    EFI_STATUS Uninstall(std::initializer_list<PROTOCOL_INTERFACE> protocols);

private:
    EFI_STATUS OpenParent();

    EFI_HANDLE handle_ = nullptr;
    OpenRecord kinship_;
    EFI_HANDLE controller_ = nullptr;
    EFI_HANDLE driver_ = nullptr;
    const EFI_GUID* parentProtocol_ = nullptr;
};
