// New device paths and their texts, made by the firmware's protocols. A result is null or missing
// without memory, without the protocol, or when a given path is not valid.
#pragma once

#include "base/device_path.h"
#include "base/dxe/protocol.h"
#include "base/pool_string.h"

// Null when the handle has none.
inline DpView DpOfHandle(EFI_HANDLE handle)
{
    return ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(handle);
}

DpOwner DpClone(DpView path);

// In these three a null path counts as empty.
DpOwner DpConcat(DpView first, DpView second);
DpOwner DpAppendNode(DpView path, DpView node);
DpOwner DpAppendInstance(DpView path, DpView instance);

// A copy of the first instance. `path` moves on to the next one, or becomes null.
DpOwner DpNextInstance(DpView& path);

// The path of `device`, which may be null, and a file node.
DpOwner DpForFileName(EFI_HANDLE device, const char16_t* fileName);

WideString DpToText(DpView path, bool displayOnly = false, bool allowShortcuts = false);
DpOwner TextToDp(const char16_t* text);
