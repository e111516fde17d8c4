// The class codes of the PCI Code and ID Assignment Specification.
#include "shell/commands/diagnostic/debug/pci/config_space.h"
#include "shell/support/print.h"

namespace shell::debug1 {
namespace {

struct PCI_CLASS_ENTRY;

// A span, which could not be made of a type that is still incomplete.
struct CLASS_LEVEL {
    const PCI_CLASS_ENTRY* Entries = nullptr;
    size_t Count = 0;

    constexpr CLASS_LEVEL() = default;
    template <size_t Size>
    constexpr CLASS_LEVEL(const PCI_CLASS_ENTRY (&entries)[Size]) : Entries(entries), Count(Size)
    {}
};

extern const PCI_CLASS_ENTRY kOnlyInterface[1];

struct PCI_CLASS_ENTRY {
    uint8_t Code;
    const char* Name;
    CLASS_LEVEL Below = kOnlyInterface;
};

constexpr PCI_CLASS_ENTRY kOnlyInterface[1] = {{0x00, "", {}}};
constexpr PCI_CLASS_ENTRY kUndefined = {0, "UNDEFINED", {}};

constexpr PCI_CLASS_ENTRY kPre20Subclasses[] = {
    {0x00, "Other than VGA"},
    {0x01, "VGA-compatible"},
};

constexpr PCI_CLASS_ENTRY kScsiInterfaces[] = {
    {0x00, "Vendor-specific"},
    {0x11, "Storage device using SOP and PQI"},
    {0x12, "Host bus adapter using SOP and PQI"},
    {0x13, "Device and adapter using SOP and PQI"},
    {0x21, "Storage device using SOP and NVMe"},
};
constexpr PCI_CLASS_ENTRY kIdeInterfaces[] = {
    {0x00, "Compatibility mode"},
    {0x05, "Native mode"},
    {0x0A, "Compatibility mode, switchable"},
    {0x0F, "Native mode, switchable"},
    {0x80, "Compatibility mode, bus master"},
    {0x85, "Native mode, bus master"},
    {0x8A, "Compatibility mode, switchable, bus master"},
    {0x8F, "Native mode, switchable, bus master"},
};
constexpr PCI_CLASS_ENTRY kAtaInterfaces[] = {
    {0x20, "ADMA, single stepping"},
    {0x30, "ADMA, continuous"},
};
constexpr PCI_CLASS_ENTRY kSerialAtaInterfaces[] = {
    {0x00, "Vendor-specific"},
    {0x01, "AHCI"},
    {0x02, "Serial Storage Bus"},
};
constexpr PCI_CLASS_ENTRY kSerialAttachedScsiInterfaces[] = {
    {0x00, ""},
    {0x01, "Serial Storage Bus"},
};
constexpr PCI_CLASS_ENTRY kNonVolatileMemoryInterfaces[] = {
    {0x00, "Vendor-specific"},
    {0x01, "NVMHCI"},
    {0x02, "NVM Express I/O"},
    {0x03, "NVM Express administrative"},
};
constexpr PCI_CLASS_ENTRY kUniversalFlashStorageInterfaces[] = {
    {0x00, "Vendor-specific"},
    {0x01, "UFSHCI"},
};
constexpr PCI_CLASS_ENTRY kMassStorageSubclasses[] = {
    {0x00, "SCSI", kScsiInterfaces},
    {0x01, "IDE", kIdeInterfaces},
    {0x02, "Floppy disk"},
    {0x03, "IPI bus"},
    {0x04, "RAID"},
    {0x05, "ATA", kAtaInterfaces},
    {0x06, "Serial ATA", kSerialAtaInterfaces},
    {0x07, "Serial Attached SCSI", kSerialAttachedScsiInterfaces},
    {0x08, "Non-volatile memory", kNonVolatileMemoryInterfaces},
    {0x09, "Universal Flash Storage", kUniversalFlashStorageInterfaces},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kNetworkSubclasses[] = {
    {0x00, "Ethernet"},
    {0x01, "Token Ring"},
    {0x02, "FDDI"},
    {0x03, "ATM"},
    {0x04, "ISDN"},
    {0x05, "WorldFip"},
    {0x06, "PICMG 2.14 multi computing"},
    {0x07, "InfiniBand"},
    {0x08, "Host fabric"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kVga8514Interfaces[] = {
    {0x00, "VGA-compatible"},
    {0x01, "8514-compatible"},
};
constexpr PCI_CLASS_ENTRY kDisplaySubclasses[] = {
    {0x00, "VGA/8514", kVga8514Interfaces},
    {0x01, "XGA"},
    {0x02, "3D"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kHighDefinitionAudioInterfaces[] = {
    {0x00, "HD Audio 1.0"},
    {0x80, "HD Audio 1.0 with vendor extensions"},
};
constexpr PCI_CLASS_ENTRY kMultimediaSubclasses[] = {
    {0x00, "Video"},
    {0x01, "Audio"},
    {0x02, "Computer telephony"},
    {0x03, "High Definition Audio", kHighDefinitionAudioInterfaces},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kCxlMemoryDeviceInterfaces[] = {
    {0x00, "Vendor-specific"},
    {0x10, "CXL 2.0 or later"},
};
constexpr PCI_CLASS_ENTRY kMemorySubclasses[] = {
    {0x00, "RAM"},
    {0x01, "Flash"},
    {0x02, "CXL memory device", kCxlMemoryDeviceInterfaces},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kPciToPciInterfaces[] = {
    {0x00, "Normal decode"},
    {0x01, "Subtractive decode"},
};
constexpr PCI_CLASS_ENTRY kRacewayBridgeInterfaces[] = {
    {0x00, "Transparent mode"},
    {0x01, "Endpoint mode"},
};
constexpr PCI_CLASS_ENTRY kSemiTransparentBridgeInterfaces[] = {
    {0x40, "Primary side to the host"},
    {0x80, "Secondary side to the host"},
};
constexpr PCI_CLASS_ENTRY kAdvancedSwitchingBridgeInterfaces[] = {
    {0x00, "Custom"},
    {0x01, "ASI-SIG portal"},
};
constexpr PCI_CLASS_ENTRY kBridgeSubclasses[] = {
    {0x00, "Host bridge"},
    {0x01, "ISA bridge"},
    {0x02, "EISA bridge"},
    {0x03, "MCA bridge"},
    {0x04, "PCI-to-PCI bridge", kPciToPciInterfaces},
    {0x05, "PCMCIA bridge"},
    {0x06, "NuBus bridge"},
    {0x07, "CardBus bridge"},
    {0x08, "RACEway bridge", kRacewayBridgeInterfaces},
    {0x09, "Semi-transparent bridge", kSemiTransparentBridgeInterfaces},
    {0x0A, "InfiniBand-to-PCI bridge"},
    {0x0B, "Advanced Switching bridge", kAdvancedSwitchingBridgeInterfaces},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kSerialInterfaces[] = {
    {0x00, "XT-compatible"},    {0x01, "16450-compatible"}, {0x02, "16550-compatible"},
    {0x03, "16650-compatible"}, {0x04, "16750-compatible"}, {0x05, "16850-compatible"},
    {0x06, "16950-compatible"},
};
constexpr PCI_CLASS_ENTRY kParallelPortInterfaces[] = {
    {0x00, "Standard"},         {0x01, "Bi-directional"},
    {0x02, "ECP 1.X"},          {0x03, "IEEE 1284 controller"},
    {0xFE, "IEEE 1284 target"},
};
constexpr PCI_CLASS_ENTRY kModemInterfaces[] = {
    {0x00, "Generic"},
    {0x01, "Hayes, 16450-compatible"},
    {0x02, "Hayes, 16550-compatible"},
    {0x03, "Hayes, 16650-compatible"},
    {0x04, "Hayes, 16750-compatible"},
};
constexpr PCI_CLASS_ENTRY kSimpleCommunicationSubclasses[] = {
    {0x00, "Serial", kSerialInterfaces},
    {0x01, "Parallel port", kParallelPortInterfaces},
    {0x02, "Multiport serial"},
    {0x03, "Modem", kModemInterfaces},
    {0x04, "GPIB (IEEE 488.1/2)"},
    {0x05, "Smart card"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kInterruptControllerInterfaces[] = {
    {0x00, "Generic 8259"}, {0x01, "ISA"},         {0x02, "EISA"},
    {0x10, "I/O APIC"},     {0x20, "I/O(x) APIC"},
};
constexpr PCI_CLASS_ENTRY kDmaControllerInterfaces[] = {
    {0x00, "Generic 8237"},
    {0x01, "ISA"},
    {0x02, "EISA"},
};
constexpr PCI_CLASS_ENTRY kSystemTimerInterfaces[] = {
    {0x00, "Generic 8254"},
    {0x01, "ISA"},
    {0x02, "EISA"},
    {0x03, "High Performance Event Timer"},
};
constexpr PCI_CLASS_ENTRY kRealTimeClockInterfaces[] = {
    {0x00, "Generic"},
    {0x01, "ISA"},
};
constexpr PCI_CLASS_ENTRY kBaseSystemPeripheralSubclasses[] = {
    {0x00, "Interrupt controller", kInterruptControllerInterfaces},
    {0x01, "DMA controller", kDmaControllerInterfaces},
    {0x02, "System timer", kSystemTimerInterfaces},
    {0x03, "Real-time clock", kRealTimeClockInterfaces},
    {0x04, "PCI hot-plug controller"},
    {0x05, "SD host controller"},
    {0x06, "IOMMU"},
    {0x07, "Root complex event collector"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kGameportInterfaces[] = {
    {0x00, "Generic"},
    {0x10, "Legacy"},
};
constexpr PCI_CLASS_ENTRY kInputSubclasses[] = {
    {0x00, "Keyboard"},
    {0x01, "Digitizer (pen)"},
    {0x02, "Mouse"},
    {0x03, "Scanner"},
    {0x04, "Gameport", kGameportInterfaces},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kDockingStationSubclasses[] = {
    {0x00, "Generic"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kProcessorSubclasses[] = {
    {0x00, "386"},     {0x01, "486"},  {0x02, "Pentium"},      {0x10, "Alpha"},
    {0x20, "PowerPC"}, {0x30, "MIPS"}, {0x40, "Co-processor"}, {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kIeee1394Interfaces[] = {
    {0x00, "FireWire"},
    {0x10, "OpenHCI"},
};
constexpr PCI_CLASS_ENTRY kUsbInterfaces[] = {
    {0x00, "UHCI"},
    {0x10, "OHCI"},
    {0x20, "EHCI"},
    {0x30, "xHCI"},
    {0x40, "USB4 host interface"},
    {0x80, "No specific interface"},
    {0xFE, "Device"},
};
constexpr PCI_CLASS_ENTRY kIpmiInterfaces[] = {
    {0x00, "SMIC"},
    {0x01, "Keyboard controller style"},
    {0x02, "Block transfer"},
};
constexpr PCI_CLASS_ENTRY kSerialBusSubclasses[] = {
    {0x00, "IEEE 1394", kIeee1394Interfaces},
    {0x01, "ACCESS.bus"},
    {0x02, "SSA"},
    {0x03, "USB", kUsbInterfaces},
    {0x04, "Fibre Channel"},
    {0x05, "SMBus"},
    {0x06, "InfiniBand"},
    {0x07, "IPMI", kIpmiInterfaces},
    {0x08, "SERCOS"},
    {0x09, "CANbus"},
    {0x0A, "MIPI I3C"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kConsumerIrInterfaces[] = {
    {0x00, "Infrared"},
    {0x10, "UWB radio"},
};
constexpr PCI_CLASS_ENTRY kWirelessSubclasses[] = {
    {0x00, "IrDA"},
    {0x01, "Consumer IR", kConsumerIrInterfaces},
    {0x10, "RF"},
    {0x11, "Bluetooth"},
    {0x12, "Broadband"},
    {0x20, "Ethernet (802.11a)"},
    {0x21, "Ethernet (802.11b)"},
    {0x40, "Cellular"},
    {0x41, "Cellular with Ethernet (802.11)"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kI2oInterfaces[] = {
    {0x00, "Message FIFO at offset 40h"},
};
constexpr PCI_CLASS_ENTRY kIntelligentIOSubclasses[] = {
    {0x00, "I2O", kI2oInterfaces},
};

constexpr PCI_CLASS_ENTRY kSatelliteCommunicationSubclasses[] = {
    {0x01, "TV"}, {0x02, "Audio"}, {0x03, "Voice"}, {0x04, "Data"}, {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kEncryptionDecryptionSubclasses[] = {
    {0x00, "Network and computing"},
    {0x10, "Entertainment"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kDataAcquisitionAndSubclasses[] = {
    {0x00, "DPIO module"},
    {0x01, "Performance counters"},
    {0x10, "Communication synchronization"},
    {0x20, "Management card"},
    {0x80, "Other"},
};

constexpr PCI_CLASS_ENTRY kProcessingAcceleratorSubclasses[] = {
    {0x00, "Vendor-specific"},
    {0x01, "SDXI"},
};

constexpr PCI_CLASS_ENTRY kNonEssentialInstrumentationSubclasses[] = {
    {0x00, "Vendor-specific"},
};

constexpr PCI_CLASS_ENTRY kBaseClasses[] = {
    {0x00, "Pre-2.0 Device", kPre20Subclasses},
    {0x01, "Mass Storage Controller", kMassStorageSubclasses},
    {0x02, "Network Controller", kNetworkSubclasses},
    {0x03, "Display Controller", kDisplaySubclasses},
    {0x04, "Multimedia Device", kMultimediaSubclasses},
    {0x05, "Memory Controller", kMemorySubclasses},
    {0x06, "Bridge Device", kBridgeSubclasses},
    {0x07, "Simple Communication Controller", kSimpleCommunicationSubclasses},
    {0x08, "Base System Peripheral", kBaseSystemPeripheralSubclasses},
    {0x09, "Input Device", kInputSubclasses},
    {0x0A, "Docking Station", kDockingStationSubclasses},
    {0x0B, "Processor", kProcessorSubclasses},
    {0x0C, "Serial Bus Controller", kSerialBusSubclasses},
    {0x0D, "Wireless Controller", kWirelessSubclasses},
    {0x0E, "Intelligent I/O Controller", kIntelligentIOSubclasses},
    {0x0F, "Satellite Communication Controller", kSatelliteCommunicationSubclasses},
    {0x10, "Encryption/Decryption Controller", kEncryptionDecryptionSubclasses},
    {0x11, "Data Acquisition and Signal Processing Controller", kDataAcquisitionAndSubclasses},
    {0x12, "Processing Accelerator", kProcessingAcceleratorSubclasses},
    {0x13, "Non-Essential Instrumentation", kNonEssentialInstrumentationSubclasses},
    {0xFF, "Device of no defined class", {}},
};

const PCI_CLASS_ENTRY& Find(CLASS_LEVEL level, uint8_t code)
{
    for (const PCI_CLASS_ENTRY& entry : std::span(level.Entries, level.Count)) {
        if (entry.Code == code)
            return entry;
    }
    return kUndefined;
}

} // namespace

void PrintClassNames(const PCI_COMMON_HEADER& header, bool withProgrammingInterface)
{
    const PCI_CLASS_ENTRY& base = Find(kBaseClasses, header.BaseClass);
    const PCI_CLASS_ENTRY& subclass = Find(base.Below, header.Subclass);
    Print(u"%a - %a", base.Name, subclass.Name);
    if (withProgrammingInterface)
        Print(u" - %a", Find(subclass.Below, header.ProgrammingInterface).Name);
}

} // namespace shell::debug1
