#include "shell/commands/diagnostic/debug/smbios/code_tables.h"

namespace shell::debug1 {

// clang-format off
constexpr KeyTexts kSlotWidths = {
    {1, "Other|Unknown|8 bit|16 bit|32 bit|64 bit|128 bit|1x or x1|2x or x2|4x or x4|"
        "8x or x8|12x or x12|16x or x16|32x or x32"},
};
constexpr KeyTexts kProbeStates = {
    {1, "Other|Unknown|OK|Non-critical|Critical|Non-recoverable"},
};
constexpr KeyTexts kProbeLocations = {
    {1, "Other|Unknown|Processor|Disk|Peripheral Bay|System Management Module|Motherboard|"
        "Memory Module|Processor Module|Power Unit|Add-in Card"},
};

constexpr CODE_TABLE kWakeupType = {
  Msg::SmbiosSystemWakeupType, CODE_TABLE::Values, 1, {
    {0, "Reserved|Other|Unknown|APM Timer|Modem Ring|LAN Remote|Power Switch|PCI PME#"},
}};

constexpr CODE_TABLE kBaseBoardFeatureFlags = {
  Msg::SmbiosBaseBoardFeatureFlags, CODE_TABLE::Bits, 1, {
    {0, "Hosting board|Requires a daughter board|Removable|Replaceable|Hot swappable"},
}};

constexpr CODE_TABLE kBaseBoardType = {
  Msg::SmbiosBaseBoardType, CODE_TABLE::Values, 1, {
    {1, "Unknown|Other|Server Blade|Connectivity Switch|System Management Module|"
        "Processor Module|I/O Module|Memory Module|Daughter board|Motherboard|"
        "Processor/Memory Module|Processor/IO Module|Interconnect board"},
}};

constexpr CODE_TABLE kChassisType = {
  Msg::SmbiosChassisType, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Desktop|Low Profile Desktop|Pizza Box|Mini Tower|Tower|Portable|"
        "Laptop|Notebook|Hand Held|Docking Station|All in One|Sub Notebook|Space-saving|"
        "Lunch Box|Main Server Chassis|Expansion Chassis|SubChassis|Bus Expansion Chassis|"
        "Peripheral Chassis|RAID Chassis|Rack Mount Chassis|Sealed-case PC|"
        "Multi-system chassis|Compact PCI|Advanced TCA|Blade|Blade Enclosure|Tablet|"
        "Convertible|Detachable|IoT Gateway|Embedded PC|Mini PC|Stick PC"},
}, 0, 0x7F};

constexpr CODE_TABLE kChassisState = {
  Msg::SmbiosChassisState, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Safe|Warning|Critical|Non-recoverable"},
}};

constexpr CODE_TABLE kChassisSecurityStatus = {
  Msg::SmbiosChassisSecurityStatus, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|None|External interface locked out|External interface enabled"},
}};

constexpr CODE_TABLE kProcessorType = {
  Msg::SmbiosProcessorType, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Central Processor|Math Processor|DSP Processor|Video Processor"},
}};

constexpr CODE_TABLE kProcessorUpgrade = {
  Msg::SmbiosProcessorUpgrade, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|Daughter Board|ZIF Socket|Replaceable Piggy Back|None|LIF Socket|"
        "Slot 1|Slot 2|370-pin socket|Slot A|Slot M|Socket 423|Socket A (Socket 462)|"
        "Socket 478|Socket 754|Socket 940|Socket 939|Socket mPGA604|Socket LGA771|"
        "Socket LGA775|Socket S1|Socket AM2|Socket F (1207)|Socket LGA1366|Socket G34|"
        "Socket AM3|Socket C32|Socket LGA1156|Socket LGA1567|Socket PGA988A|Socket BGA1288|"
        "Socket rPGA988B|Socket BGA1023|Socket BGA1224|Socket LGA1155|Socket LGA1356|"
        "Socket LGA2011|Socket FS1|Socket FS2|Socket FM1|Socket FM2|Socket LGA2011-3|"
        "Socket LGA1356-3|Socket LGA1150|Socket BGA1168|Socket BGA1234|Socket BGA1364|"
        "Socket AM4|Socket LGA1151|Socket BGA1356|Socket BGA1440|Socket BGA1515|"
        "Socket LGA3647-1|Socket SP3|Socket SP3r2|Socket LGA2066|Socket BGA1392|"
        "Socket BGA1510|Socket BGA1528|Socket LGA4189|Socket LGA1200|Socket LGA4677|"
        "Socket LGA1700|Socket BGA1744|Socket BGA1781|Socket BGA1211|Socket BGA2422|"
        "Socket LGA1211|Socket LGA2422|Socket LGA5773|Socket BGA5773|Socket AM5|Socket SP5|"
        "Socket SP6|Socket BGA883|Socket BGA1190|Socket BGA4129|Socket LGA4710|"
        "Socket LGA7529|Socket BGA1964|Socket BGA1792|Socket BGA2049|Socket BGA2551|"
        "Socket LGA1851|Socket BGA2114|Socket BGA2833"},
}};

constexpr CODE_TABLE kProcessorCharacteristics = {
  Msg::SmbiosProcessorCharacteristics, CODE_TABLE::Bits, 1, {
    {1, "Unknown|64-bit Capable|Multi-Core|Hardware Thread|Execute Protection|"
        "Enhanced Virtualization|Power/Performance Control|128-bit Capable|Arm64 SoC ID"},
}};

constexpr CODE_TABLE kMemoryErrorDetectMethod = {
  Msg::SmbiosErrorDetectMethod, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|None|8-bit Parity|32-bit ECC|64-bit ECC|128-bit ECC|CRC"},
}};

constexpr CODE_TABLE kMemoryErrorCorrectCapability = {
  Msg::SmbiosErrorCorrectCapability, CODE_TABLE::Bits, 0, {
    {0, "Other|Unknown|None|Single-Bit Error Correcting|Double-Bit Error Correcting|"
        "Error Scrubbing"},
}};

constexpr CODE_TABLE kMemoryInterleave = {
  Msg::SmbiosInterleaveSupport, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|One-Way Interleave|Two-Way Interleave|Four-Way Interleave|"
        "Eight-Way Interleave|Sixteen-Way Interleave"},
}};

constexpr CODE_TABLE kMemorySpeeds = {
  Msg::SmbiosControllerSpeeds, CODE_TABLE::Bits, 1, {
    {0, "Other|Unknown|70ns|60ns|50ns"},
}};

constexpr CODE_TABLE kModuleVoltages = {
  Msg::SmbiosModuleVoltages, CODE_TABLE::Bits, 1, {
    {0, "5V|3.3V|2.9V"},
}};

constexpr CODE_TABLE kMemoryModuleTypes = {
  Msg::SmbiosMemoryModuleTypes, CODE_TABLE::Bits, 1, {
    {0, "Other|Unknown|Standard|Fast Page Mode|EDO|Parity|ECC|SIMM|DIMM|Burst EDO|SDRAM"},
}};

constexpr CODE_TABLE kModuleErrorStatus = {
  Msg::SmbiosModuleErrorStatus, CODE_TABLE::Bits, 1, {
    {0, "Uncorrectable errors received|Correctable errors received|"
        "Error status is in the event log"},
}};

constexpr CODE_TABLE kCacheSramType = {
  Msg::SmbiosCacheSramType, CODE_TABLE::Bits, 1, {
    {0, "Other|Unknown|Non-Burst|Burst|Pipeline Burst|Synchronous|Asynchronous"},
}, 0, 0xFF};

constexpr CODE_TABLE kCacheErrorCorrection = {
  Msg::SmbiosCacheErrorCorrection, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|None|Parity|Single-bit ECC|Multi-bit ECC"},
}};

constexpr CODE_TABLE kCacheSystemType = {
  Msg::SmbiosCacheSystemType, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|Instruction|Data|Unified"},
}};

constexpr CODE_TABLE kCacheAssociativity = {
  Msg::SmbiosCacheAssociativity, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|Direct Mapped|2-way Set-Associative|4-way Set-Associative|"
        "Fully Associative|8-way Set-Associative|16-way Set-Associative|"
        "12-way Set-Associative|24-way Set-Associative|32-way Set-Associative|"
        "48-way Set-Associative|64-way Set-Associative|20-way Set-Associative"},
}};

constexpr CODE_TABLE kConnectorType = {
  Msg::SmbiosPortConnectorType, CODE_TABLE::Values, 0, {
    {0, "None|Centronics|Mini Centronics|Proprietary|DB-25 pin male|DB-25 pin female|"
        "DB-15 pin male|DB-15 pin female|DB-9 pin male|DB-9 pin female|RJ-11|RJ-45|"
        "50-pin MiniSCSI|Mini-DIN|Micro-DIN|PS/2|Infrared|HP-HIL|Access Bus (USB)|SSA SCSI|"
        "Circular DIN-8 male|Circular DIN-8 female|On Board IDE|On Board Floppy|"
        "9-pin Dual Inline (pin 10 cut)|25-pin Dual Inline (pin 26 cut)|50-pin Dual Inline|"
        "68-pin Dual Inline|On Board Sound Input from CD-ROM|Mini-Centronics Type-14|"
        "Mini-Centronics Type-26|Mini-jack (headphones)|BNC|1394|SAS/SATA Plug Receptacle|"
        "USB Type-C Receptacle"},
    {0xA0, "PC-98|PC-98Hireso|PC-H98|PC-98Note|PC-98Full"},
    {0xFF, "Other"},
}};

constexpr CODE_TABLE kPortType = {
  Msg::SmbiosPortType, CODE_TABLE::Values, 0, {
    {0, "None|Parallel Port XT/AT Compatible|Parallel Port PS/2|Parallel Port ECP|"
        "Parallel Port EPP|Parallel Port ECP/EPP|Serial Port XT/AT Compatible|"
        "Serial Port 16450 Compatible|Serial Port 16550 Compatible|"
        "Serial Port 16550A Compatible|SCSI Port|MIDI Port|Joy Stick Port|Keyboard Port|"
        "Mouse Port|SSA SCSI|USB|FireWire (IEEE P1394)|PCMCIA Type I|PCMCIA Type II|"
        "PCMCIA Type III|Cardbus|Access Bus Port|SCSI II|SCSI Wide|PC-98|PC-98-Hireso|PC-H98|"
        "Video Port|Audio Port|Modem Port|Network Port|SATA|SAS|"
        "MFDP (Multi-Function Display Port)|Thunderbolt"},
    {0xA0, "8251 Compatible|8251 FIFO Compatible"},
    {0xFF, "Other"},
}};

constexpr CODE_TABLE kSlotType = {
  Msg::SmbiosSystemSlotType, CODE_TABLE::Values, 0, {
    {1, "Other|Unknown|ISA|MCA|EISA|PCI|PC Card (PCMCIA)|VL-VESA|Proprietary|"
        "Processor Card Slot|Proprietary Memory Card Slot|I/O Riser Card Slot|NuBus|"
        "PCI - 66MHz Capable|AGP|AGP 2X|AGP 4X|PCI-X|AGP 8X|"
        "M.2 Socket 1-DP (Mechanical Key A)|M.2 Socket 1-SD (Mechanical Key E)|"
        "M.2 Socket 2 (Mechanical Key B)|M.2 Socket 3 (Mechanical Key M)|MXM Type I|"
        "MXM Type II|MXM Type III (standard connector)|MXM Type III (HE connector)|"
        "MXM Type IV|MXM 3.0 Type A|MXM 3.0 Type B|PCI Express Gen 2 SFF-8639 (U.2)|"
        "PCI Express Gen 3 SFF-8639 (U.2)|PCI Express Mini 52-pin with bottom-side keep-outs|"
        "PCI Express Mini 52-pin without bottom-side keep-outs|PCI Express Mini 76-pin|"
        "PCI Express Gen 4 SFF-8639 (U.2)|PCI Express Gen 5 SFF-8639 (U.2)|"
        "OCP NIC 3.0 Small Form Factor (SFF)|OCP NIC 3.0 Large Form Factor (LFF)|"
        "OCP NIC Prior to 3.0"},
    {0x30, "CXL Flexbus 1.0"},
    {0xA0, "PC-98/C20|PC-98/C24|PC-98/E|PC-98/Local Bus|PC-98/Card|PCI Express|PCI Express x1|"
           "PCI Express x2|PCI Express x4|PCI Express x8|PCI Express x16|PCI Express Gen 2|"
           "PCI Express Gen 2 x1|PCI Express Gen 2 x2|PCI Express Gen 2 x4|PCI Express Gen 2 x8|"
           "PCI Express Gen 2 x16|PCI Express Gen 3|PCI Express Gen 3 x1|PCI Express Gen 3 x2|"
           "PCI Express Gen 3 x4|PCI Express Gen 3 x8|PCI Express Gen 3 x16"},
    {0xB8, "PCI Express Gen 4|PCI Express Gen 4 x1|PCI Express Gen 4 x2|PCI Express Gen 4 x4|"
           "PCI Express Gen 4 x8|PCI Express Gen 4 x16|PCI Express Gen 5|PCI Express Gen 5 x1|"
           "PCI Express Gen 5 x2|PCI Express Gen 5 x4|PCI Express Gen 5 x8|"
           "PCI Express Gen 5 x16|PCI Express Gen 6 and Beyond|EDSFF E1 Form Factor Slot|"
           "EDSFF E3 Form Factor Slot"},
}};

constexpr CODE_TABLE kSlotDataBusWidth = {
  Msg::SmbiosSlotDataBusWidth, CODE_TABLE::Values, 1, kSlotWidths};

constexpr CODE_TABLE kSlotUsage = {
  Msg::SmbiosSlotUsage, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Available|In use|Unavailable"},
}};

constexpr CODE_TABLE kSlotLength = {
  Msg::SmbiosSlotLength, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Short Length|Long Length"},
}};

constexpr CODE_TABLE kSlotCharacteristics1 = {
  Msg::SmbiosSlotCharacteristics1, CODE_TABLE::Bits, 1, {
    {0, "Characteristics unknown|Provides 5.0 volts|Provides 3.3 volts|"
        "Opening is shared with another slot|Supports PC Card-16|Supports CardBus|"
        "Supports Zoom Video|Supports Modem Ring Resume"},
}};

constexpr CODE_TABLE kSlotCharacteristics2 = {
  Msg::SmbiosSlotCharacteristics2, CODE_TABLE::Bits, 1, {
    {0, "Supports the PME# signal|Supports hot-plug devices|Supports the SMBus signal|"
        "Supports bifurcation|Supports async/surprise removal|Flexbus slot, CXL 1.0 capable|"
        "Flexbus slot, CXL 2.0 capable|Flexbus slot, CXL 3.0 capable"},
}};

constexpr CODE_TABLE kSlotInformation = {
  Msg::SmbiosSlotInformation, CODE_TABLE::Values, 1, {
    {0, "Others|Gen 1|Gen 2|Gen 3|Gen 4|Gen 5|Gen 6"},
}};

constexpr CODE_TABLE kSlotPhysicalWidth = {
  Msg::SmbiosSlotPhysicalWidth, CODE_TABLE::Values, 1, kSlotWidths};

constexpr CODE_TABLE kSlotHeight = {
  Msg::SmbiosSlotHeight, CODE_TABLE::Values, 1, {
    {0, "Not applicable|Other|Unknown|Full height|Low-profile"},
}};

constexpr CODE_TABLE kOnboardDeviceType = {
  Msg::SmbiosOnboardDeviceType, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Video|SCSI Controller|Ethernet|Token Ring|Sound|PATA Controller|"
        "SATA Controller|SAS Controller|Wireless LAN|Bluetooth|WWAN|eMMC|NVMe Controller|"
        "UFS Controller"},
}, 0, 0x7F};

constexpr CODE_TABLE kEventLogType = {
  Msg::SmbiosEventLogType, CODE_TABLE::Values, 1, {
    {0, "Reserved.|Single-bit ECC memory error|Multi-bit ECC memory error|"
        "Parity memory error|Bus time-out|I/O Channel Check|Software NMI|POST Memory Resize|"
        "POST Error|PCI Parity Error|PCI System Error|CPU Failure|"
        "EISA FailSafe Timer time-out|Correctable memory log disabled|"
        "Logging disabled for a specific Event Type|Reserved|System Limit Exceeded|"
        "Asynchronous hardware timer expired and issued a system reset|"
        "System configuration information|Hard-disk information|System reconfigured|"
        "Uncorrectable CPU-complex error|Log Area Reset/Cleared|System boot"},
    {24, "Unused by SMBIOS specification", 127},
    {128, "System and OEM specified", 254},
    {255, "End-of-log"},
}};

constexpr CODE_TABLE kEventLogDataFormat = {
  Msg::SmbiosEventDataFormat, CODE_TABLE::Values, 1, {
    {0, "None |Handle |Multiple-Event |Multiple-Event Handle |POST Results Bitmap |"
        "System Management Type|Multiple-Event System Management Type "},
    {7, "Unused ", 127},
    {128, "OEM assigned ", 255},
}};

constexpr CODE_TABLE kPostResults1 = {
  Msg::SmbiosPostResults1, CODE_TABLE::Bits, 1, {
    {0, "Channel 2 Timer error|Primary PIC (8259 #1) error|Secondary PIC (8259 #2) error|"
        "CMOS RAM Battery Failure|CMOS RAM System Options Not Set|CMOS RAM Checksum Error|"
        "CMOS RAM Configuration Error|Mouse and Keyboard Swapped|Keyboard Locked|"
        "Keyboard Not Functional|Keyboard Controller Not Functional|"
        "CMOS Memory Size Different|Memory Decreased in Size|Cache Memory Error|"
        "Floppy Drive 0 Error|Floppy Drive 1 Error|Floppy Controller Failure|"
        "Number of ATA Drives Reduced Error|RTC Time Not Set|"
        "DDC Monitor Configuration Change|Reserved|Reserved|Reserved|Reserved|"
        "Second DWORD has valid data|Reserved|Reserved|Reserved|Available for OEM assignment|"
        "Available for OEM assignment|Available for OEM assignment|"
        "Available for OEM assignment"},
}};

constexpr CODE_TABLE kPostResults2 = {
  Msg::SmbiosPostResults2, CODE_TABLE::Bits, 1, {
    {0, "Available for OEM assignment", 6},
    {7, "PCI Memory Conflict|PCI I/O Conflict|PCI IRQ Conflict|PNP Memory Conflict|"
        "PNP 32 bit Memory Conflict|PNP I/O Conflict|PNP IRQ Conflict|PNP DMA Conflict|"
        "Bad PNP Serial ID Checksum|Bad PNP Resource Data Checksum|Static Resource Conflict|"
        "NVRAM Checksum Error, NVRAM Cleared|System Board Device Resource Conflict|"
        "Primary Output Device Not Found|Primary Input Device Not Found|"
        "Primary Boot Device Not Found|NVRAM Cleared By Jumper|"
        "NVRAM Data Invalid, NVRAM Cleared|FDC Resource Conflict|"
        "Primary ATA Controller Resource Conflict|Secondary ATA Controller Resource Conflict|"
        "Parallel Port Resource Conflict|Serial Port 1 Resource Conflict|"
        "Serial Port 2 Resource Conflict|Audio Resource Conflict"},
}};

constexpr CODE_TABLE kSystemManagementType = {
  Msg::SmbiosSystemManagementTypes, CODE_TABLE::Values, 1, {
    {1, "+2.5V Out of range, #2 |+3.3V Out of range |+5V Out of range |-5V Out of range |"
        "+12V Out of range |-12V Out of range "},
    {7, "Reserved for future out-of-range voltage levels ", 15},
    {16, "System board temperature out of range |Processor #1 temperature out of range |"
         "Processor #2 temperature out of range |Processor #3 temperature out of range |"
         "Processor #4 temperature out of range "},
    {21, "Reserved for future out-of-range temperatures", 31},
    {32, "Fan n (n = 0 to 7) Out of range ", 39},
    {40, "Reserved for future assignment via this specification ", 47},
    {48, "Chassis secure switch activated "},
}};

constexpr CODE_TABLE kMemoryArrayLocation = {
  Msg::SmbiosMemoryArrayLocation, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|System board or motherboard|ISA add-on card|EISA add-on card|"
        "PCI add-on card|MCA add-on card|PCMCIA add-on card|Proprietary add-on card|NuBus"},
    {0xA0, "PC-98/C20 add-on card|PC-98/C24 add-on card|PC-98/E add-on card|"
           "PC-98/Local bus add-on card|CXL add-on card"},
}};

constexpr CODE_TABLE kMemoryArrayUse = {
  Msg::SmbiosMemoryArrayUse, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|System memory|Video memory|Flash memory|Non-volatile RAM|Cache memory"},
}};

constexpr CODE_TABLE kMemoryArrayErrorCorrection = {
  Msg::SmbiosMemoryArrayErrorCorrection, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|None|Parity|Single-bit ECC|Multi-bit ECC|CRC"},
}};

constexpr CODE_TABLE kMemoryFormFactor = {
  Msg::SmbiosMemoryFormFactor, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|SIMM|SIP|Chip|DIP|ZIP|Proprietary Card|DIMM|TSOP|Row of chips|RIMM|"
        "SODIMM|SRIMM|FB-DIMM|Die"},
}};

constexpr CODE_TABLE kMemoryDeviceType = {
  Msg::SmbiosMemoryDeviceType, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|DRAM|EDRAM|VRAM|SRAM|RAM|ROM|FLASH|EEPROM|FEPROM|EPROM|CDRAM|3DRAM|"
        "SDRAM|SGRAM|RDRAM|DDR|DDR2|DDR2 FB-DIMM"},
    {24, "DDR3|FBD2|DDR4|LPDDR|LPDDR2|LPDDR3|LPDDR4|Logical non-volatile device|HBM|HBM2|DDR5|"
         "LPDDR5"},
}};

constexpr CODE_TABLE kMemoryTypeDetail = {
  Msg::SmbiosMemoryTypeDetail, CODE_TABLE::Bits, 1, {
    {1, "Other|Unknown|Fast-paged|Static column|Pseudo-static|RAMBUS|Synchronous|CMOS|EDO|"
        "Window DRAM|Cache DRAM|Non-volatile|Registered (Buffered)|Unbuffered (Unregistered)"},
}};

constexpr CODE_TABLE kMemoryTechnology = {
  Msg::SmbiosMemoryTechnology, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|DRAM|NVDIMM-N|NVDIMM-F|NVDIMM-P|Intel Optane persistent memory"},
}};

constexpr CODE_TABLE kMemoryOperatingMode = {
  Msg::SmbiosMemoryOperatingMode, CODE_TABLE::Bits, 1, {
    {1, "Other|Unknown|Volatile memory|Byte-accessible persistent memory|"
        "Block-accessible persistent memory"},
}};

constexpr CODE_TABLE kMemoryErrorType = {
  Msg::SmbiosMemoryErrorType, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|OK|Bad read|Parity error|Single-bit error|Double-bit error|"
        "Multi-bit error|Nibble error|Checksum error|CRC error|Corrected single-bit error|"
        "Corrected error|Uncorrectable error"},
}};

constexpr CODE_TABLE kMemoryErrorGranularity = {
  Msg::SmbiosMemoryErrorGranularity, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Device level|Memory partition level"},
}};

constexpr CODE_TABLE kMemoryErrorOperation = {
  Msg::SmbiosMemoryErrorOperation, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Read|Write|Partial write"},
}};

constexpr CODE_TABLE kPointingDeviceType = {
  Msg::SmbiosPointingDeviceType, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Mouse|Track Ball|Track Point|Glide Point|Touch Pad"},
}};

constexpr CODE_TABLE kPointingDeviceInterface = {
  Msg::SmbiosPointingDeviceInterface, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Serial|PS/2|Infrared|HP-HIL|Bus mouse|ADB (Apple Desktop Bus)"},
    {0xA0, "Bus mouse DB-9|Bus mouse micro-DIN|USB"},
}};

constexpr CODE_TABLE kBatteryChemistry = {
  Msg::SmbiosBatteryChemistry, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Lead Acid|Nickel Cadmium|Nickel metal hydride|Lithium-ion|Zinc air|"
        "Lithium Polymer"},
}};

constexpr CODE_TABLE kVoltageProbeStatus = {
  Msg::SmbiosVoltageProbeStatus, CODE_TABLE::Values, 1, kProbeStates, 5};

constexpr CODE_TABLE kVoltageProbeLocation = {
  Msg::SmbiosVoltageProbeLocation, CODE_TABLE::Values, 1, kProbeLocations, 0, 0x1F};

constexpr CODE_TABLE kCoolingDeviceStatus = {
  Msg::SmbiosCoolingDeviceStatus, CODE_TABLE::Values, 1, kProbeStates, 5};

constexpr CODE_TABLE kCoolingDeviceType = {
  Msg::SmbiosCoolingDeviceType, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|Fan|Centrifugal Blower|Chip Fan|Cabinet Fan|Power Supply Fan|"
        "Heat Pipe|Integrated Refrigeration"},
    {0x10, "Active Cooling|Passive Cooling"},
}, 0, 0x1F};

constexpr CODE_TABLE kTemperatureProbeStatus = {
  Msg::SmbiosTemperatureProbeStatus, CODE_TABLE::Values, 1, kProbeStates, 5};

constexpr CODE_TABLE kCurrentProbeStatus = {
  Msg::SmbiosCurrentProbeStatus, CODE_TABLE::Values, 1, kProbeStates, 5};

constexpr CODE_TABLE kCurrentProbeLocation = {
  Msg::SmbiosCurrentProbeLocation, CODE_TABLE::Values, 1, kProbeLocations, 0, 0x1F};

constexpr CODE_TABLE kManagementDeviceType = {
  Msg::SmbiosManagementDeviceType, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|National Semiconductor LM75|National Semiconductor LM78|"
        "National Semiconductor LM79|National Semiconductor LM80|National Semiconductor LM81|"
        "Analog Devices ADM9240|Dallas Semiconductor DS1780|Maxim 1617|Genesys GL518SM|"
        "Winbond W83781D|Holtek HT82H791"},
}};

constexpr CODE_TABLE kManagementDeviceAddressType = {
  Msg::SmbiosManagementAddressType, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|I/O Port|Memory|SM Bus"},
}};

constexpr CODE_TABLE kMemoryChannelType = {
  Msg::SmbiosMemoryChannelType, CODE_TABLE::Values, 1, {
    {1, "Other|Unknown|RamBus|SyncLink"},
}};

constexpr CODE_TABLE kIpmiInterfaceType = {
  Msg::SmbiosIpmiInterfaceType, CODE_TABLE::Values, 1, {
    {0, "Unknown |KCS: Keyboard Controller Style |SMIC: Server Management Interface Chip |"
        "BT: Block Transfer |SSIF: SMBus System Interface "},
    {5, "Reserved for future assignment by this specification ", 255},
}};

constexpr CODE_TABLE kHostInterfaceType = {
  Msg::SmbiosHostInterfaceType, CODE_TABLE::Values, 1, {
    {0, "MCTP Host Interface ", 63},
    {64, "Network Host Interface "},
    {240, "OEM defined "},
}};

constexpr CODE_TABLE kProcessorArchitecture = {
  Msg::SmbiosProcessorArchitecture, CODE_TABLE::Values, 1, {
    {0, "Reserved|IA32 (x86)|X64 (x86-64, Intel64, AMD64, EM64T)|Intel Itanium architecture|"
        "32-bit ARM (Aarch32)|64-bit ARM (Aarch64)|32-bit RISC-V (RV32)|64-bit RISC-V (RV64)|"
        "128-bit RISC-V (RV128)|32-bit LoongArch (LoongArch32)|64-bit LoongArch (LoongArch64)"},
}};

constexpr CODE_TABLE kFirmwareCharacteristics = {
  Msg::SmbiosFirmwareCharacteristics, CODE_TABLE::Bits, 0, {
    {0, "Updatable|Write-Protect"},
}};

constexpr CODE_TABLE kFirmwareState = {
  Msg::SmbiosFirmwareState, CODE_TABLE::Values, 2, {
    {1, "Other|Unknown|Disabled|Enabled|Absent|StandbyOffline|StandbySpare|UnavailableOffline"},
}};

constexpr CODE_TABLE kStructureType = {
  Msg::SmbiosStructureType, CODE_TABLE::Values, 1, {
    {0, "BIOS Information|System Information|Base Board Information|System Enclosure|"
        "Processor Information|Memory Controller Information |Memory Module Information |"
        "Cache Information |Port Connector Information |System Slots |"
        "On Board Devices Information  |OEM Strings|System Configuration Options |"
        "BIOS Language Information  |Group Associations |System Event Log |"
        "Physical Memory Array |Memory Device |32-bit Memory Error Information |"
        "Memory Array Mapped Address |Memory Device Mapped Address  |"
        "Built-in Pointing Device |Portable Battery |System Reset |Hardware Security |"
        "System Power Controls |Voltage Probe |Cooling Device |Temperature Probe |"
        "Electrical Current Probe |Out-of-Band Remote Access  |"
        "Boot Integrity Services (BIS) Entry Point|System Boot Information |"
        "64-bit Memory Error Information |Management Device |Management Device Component |"
        "Management Device Threshold Data |Memory Channel |IPMI Device Information |"
        "System Power Supply|Additional Information|Onboard Devices Extended Information|"
        "Management Controller Host Interface|TPM Device|Processor Additional Information"},
    {126, "Inactive|End-of-Table "},
}};

constexpr KeyTexts kProcessorFamilies = {
    {1, "Other|Unknown|8086|80286|Intel386|Intel486|8087|80287|80387|80487|Pentium|"
        "Pentium Pro|Pentium II|Pentium with MMX technology|Celeron|Pentium II Xeon|"
        "Pentium III|M1 Family|M2 Family|Celeron M|Pentium 4 HT|Intel Processor"},
    {0x18, "AMD Duron|K5 Family|K6 Family|K6-2|K6-3|AMD Athlon|AMD29000 Family|K6-2+|"
           "Power PC Family|Power PC 601|Power PC 603|Power PC 603+|Power PC 604|Power PC 620|"
           "Power PC x704|Power PC 750|Core Duo|Core Duo mobile|Core Solo mobile|Atom|Core M|"
           "Core m3|Core m5|Core m7|Alpha Family|Alpha 21064|Alpha 21066|Alpha 21164|"
           "Alpha 21164PC|Alpha 21164a|Alpha 21264|Alpha 21364|"
           "AMD Turion II Ultra Dual-Core Mobile M|AMD Turion II Dual-Core Mobile M|"
           "AMD Athlon II Dual-Core M|AMD Opteron 6100|AMD Opteron 4100|AMD Opteron 6200|"
           "AMD Opteron 4200|AMD FX|MIPS Family|MIPS R4000|MIPS R4200|MIPS R4400|MIPS R4600|"
           "MIPS R10000|AMD C-Series|AMD E-Series|AMD A-Series|AMD G-Series|AMD Z-Series|"
           "AMD R-Series|AMD Opteron 4300|AMD Opteron 6300|AMD Opteron 3300|AMD FirePro|"
           "SPARC Family|SuperSPARC|microSPARC II|microSPARC IIep|UltraSPARC|UltraSPARC II|"
           "UltraSPARC IIi|UltraSPARC III|UltraSPARC IIIi"},
    {0x60, "68040 Family|68xxx|68000|68010|68020|68030|AMD Athlon X4 Quad-Core|"
           "AMD Opteron X1000|AMD Opteron X2000|AMD Opteron A-Series|AMD Opteron X3000|AMD Zen"},
    {0x70, "Hobbit Family"},
    {0x78, "Crusoe TM5000|Crusoe TM3000|Efficeon TM8000"},
    {0x80, "Weitek"},
    {0x82, "Itanium|AMD Athlon 64|AMD Opteron|AMD Sempron|AMD Turion 64 Mobile|"
           "Dual-Core AMD Opteron|AMD Athlon 64 X2 Dual-Core|AMD Turion 64 X2 Mobile|"
           "Quad-Core AMD Opteron|Third-Generation AMD Opteron|AMD Phenom FX Quad-Core|"
           "AMD Phenom X4 Quad-Core|AMD Phenom X2 Dual-Core|AMD Athlon X2 Dual-Core|"
           "PA-RISC Family|PA-RISC 8500|PA-RISC 8000|PA-RISC 7300LC|PA-RISC 7200|PA-RISC 7100LC|"
           "PA-RISC 7100"},
    {0xA0, "V30 Family|Quad-Core Xeon 3200|Dual-Core Xeon 3000|Quad-Core Xeon 5300|"
           "Dual-Core Xeon 5100|Dual-Core Xeon 5000|Dual-Core Xeon LV|Dual-Core Xeon ULV|"
           "Dual-Core Xeon 7100|Quad-Core Xeon 5400|Quad-Core Xeon|Dual-Core Xeon 5200|"
           "Dual-Core Xeon 7200|Quad-Core Xeon 7300|Quad-Core Xeon 7400|Multi-Core Xeon 7400|"
           "Pentium III Xeon|Pentium III with SpeedStep|Pentium 4|Xeon|AS400 Family|Xeon MP|"
           "AMD Athlon XP|AMD Athlon MP|Itanium 2|Pentium M|Celeron D|Pentium D|"
           "Pentium Extreme Edition|Core Solo"},
    {0xBF, "Core 2 Duo|Core 2 Solo|Core 2 Extreme|Core 2 Quad|Core 2 Extreme mobile|"
           "Core 2 Duo mobile|Core 2 Solo mobile|Core i7|Dual-Core Celeron|IBM390 Family|G4|G5|"
           "ESA/390 G6|z/Architecture|Core i5|Core i3|Core i9|Xeon D"},
    {0xD2, "VIA C7-M|VIA C7-D|VIA C7|VIA Eden|Multi-Core Xeon|Dual-Core Xeon 3xxx|"
           "Quad-Core Xeon 3xxx|VIA Nano|Dual-Core Xeon 5xxx|Quad-Core Xeon 5xxx"},
    {0xDD, "Dual-Core Xeon 7xxx|Quad-Core Xeon 7xxx|Multi-Core Xeon 7xxx|Multi-Core Xeon 3400"},
    {0xE4, "AMD Opteron 3000|AMD Sempron II|Embedded AMD Opteron Quad-Core|"
           "AMD Phenom Triple-Core|AMD Turion Ultra Dual-Core Mobile|"
           "AMD Turion Dual-Core Mobile|AMD Athlon Dual-Core|AMD Sempron SI|AMD Phenom II|"
           "AMD Athlon II|Six-Core AMD Opteron|AMD Sempron M"},
    {0xFA, "i860|i960"},
    {0xFE, "Indicator to obtain the processor family from the Processor Family 2 field"},
    {0x100, "ARMv7|ARMv8|ARMv9"},
    {0x104, "SH-3|SH-4"},
    {0x118, "ARM|StrongARM"},
    {0x12C, "6x86|MediaGX|MII"},
    {0x140, "WinChip"},
    {0x15E, "DSP"},
    {0x1F4, "Video Processor"},
    {0x200, "RISC-V RV32|RISC-V RV64|RISC-V RV128"},
    {0x258, "LoongArch|Loongson 1|Loongson 2|Loongson 3|Loongson 2K|Loongson 3A|Loongson 3B|"
            "Loongson 3C|Loongson 3D|Loongson 3E|Dual-Core Loongson 2K 2xxx"},
    {0x26C, "Quad-Core Loongson 3A 5xxx|Multi-Core Loongson 3A 5xxx|Quad-Core Loongson 3B 5xxx|"
            "Multi-Core Loongson 3B 5xxx|Multi-Core Loongson 3C 5xxx|Multi-Core Loongson 3D 5xxx"},
    {0x300, "Core 3|Core 5|Core 7|Core 9|Core Ultra 3|Core Ultra 5|Core Ultra 7|Core Ultra 9"},
};
// clang-format on

} // namespace shell::debug1
