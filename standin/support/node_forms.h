// UEFI's text forms of device path nodes, as one table that serves both directions.
#pragma once

#include <array>

#include "standin/support/node_field.h"

namespace standin::support {

// The nodes that a form describes.
struct NODE_KIND {
    std::optional<uint8_t> Type; // absent where it is an argument
    std::optional<uint8_t> SubType;
    uint8_t FixedSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);
};

// Bytes that a form's name stands for: "PciRoot" is an ACPI node with a certain id.
struct IMPLIED_BYTES {
    uint8_t Offset = 0;
    uint8_t Size = 0;
    std::array<uint8_t, sizeof(EFI_GUID)> Value = {};
    bool IsShortcut = false; // written only where the caller allows shortcuts

    Bytes Span() const { return Bytes(Value).first(Size); }
};

struct NODE_FORM {
    WideView Name;
    NODE_KIND Kind;
    std::initializer_list<FIELD> Fields = {};
    IMPLIED_BYTES Implied = {};
};

// From the most specific to the last, which describes any node.
extern const std::span<const NODE_FORM> kNodeForms;

} // namespace standin::support
