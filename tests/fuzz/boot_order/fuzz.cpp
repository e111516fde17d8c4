// Any bytes as QEMU's "bootorder" file, ranking boot options for disks, a NIC, the shell and short
// forms. Each option must still be there, once.
#include "base/dxe/device_path.h"
#include "standin/boot/device_order.h"
#include "tests/support/firmware/firmware.h"

namespace {

constexpr const char16_t* kPaths[] = {
    u"PciRoot(0x0)/Pci(0x1,0x0)",
    u"PciRoot(0x0)/Pci(0x2,0x0)/HD(1,MBR,0x1234,0x800,0x1000)/\\EFI\\my.efi",
    u"PciRoot(0x0)/Pci(0x2,0x0)/Scsi(0x1,0x0)",
    u"PciRoot(0x0)/Pci(0x5,0x0)",
    u"PciRoot(0x0)/Pci(0x5,0x2)",
    u"PciRoot(0x0)/Pci(0x4,0x0)/Pci(0x3,0x0)",
    u"PciRoot(0x0)/Pci(0x1,0x0)/Pci(0x0,0x0)",
    u"PciRoot(0x0)/Pci(0x1,0x0)/Pci(0x3,0x0)/Scsi(0x0,0x0)",
    u"PciRoot(0x0)/Pci(0x3,0x0)/Pci(0x0,0x0)/Scsi(0x0,0x0)",
    u"PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)/Uri()",
    u"Fv(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)/FvFile(7c04a583-9e3e-4f1c-ad65-e05268d0b4d1)",
    // Short forms, which are looked up among the devices (of which there are none here).
    u"HD(1,GPT,0d2b4a8e-6f1c-4e0b-9a57-3c8e1f2d4b61,0x800,0x8000)/\\EFI\\other\\hello.efi",
    u"\\EFI\\BOOT\\BOOTX64.EFI",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Firmware firmware;
    boot::LoadOptions options;
    for (size_t number = 0; number < std::size(kPaths); number++) {
        const DpOwner path = TextToDp(kPaths[number]);
        auto option = boot::InitLoadOptionRecord(
            {.OptionNumber = number, .Description = u"option", .FilePath = path.get()});
        if (!path || !option || !options.Append(std::move(*option)))
            __builtin_trap();
    }

    standin::selection::RankByDeviceOrder(options.Span(), {data, size});
    uint32_t seen = 0;
    for (const boot::LOAD_OPTION_RECORD& option : options)
        seen |= 1u << option.OptionNumber;
    if (seen != (1u << std::size(kPaths)) - 1)
        __builtin_trap();
    return 0;
}
