// The registers of the PCI Express capability, field by field.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/pci/config_space.h"

namespace shell::debug1 {
namespace {

// Sets of device/port types.
constexpr uint16_t kEndpoint = 1 << 0 | 1 << 1;
// Bit n of a set stands for device/port type n, so a root port, type 4, is 0x10.
// ExplainPcieCapability turns the type it reads into one such bit and tests it with `&`.
constexpr uint16_t kRootPort = 1 << 4;
constexpr uint16_t kUpstreamPort = 1 << 5;
constexpr uint16_t kDownstreamPort = 1 << 6;
constexpr uint16_t kBridgeToPci = 1 << 7;
constexpr uint16_t kIntegratedEndpoint = 1 << 9;
constexpr uint16_t kEventCollector = 1 << 10;
constexpr uint16_t kAnyPort = UINT16_MAX;
constexpr uint16_t kAnyEndpoint = kEndpoint | kIntegratedEndpoint;
// Everything except types 9 and 10. The bits of undefined types stay set, so a function with an
// unexpected type still gets its link registers explained.
constexpr uint16_t kWithLink = kAnyPort & ~(kIntegratedEndpoint | kEventCollector);
// ExplainPcieCapability also compares a row's whole set with this value to know that the slot bit
// must be checked. A slot register given any other set would skip that check.
constexpr uint16_t kWithSlot = kRootPort | kDownstreamPort;

// Four bits give 0 to 15, so `1 << type` fits the 16 bits of a port set.
constexpr REGISTER_BITS kPortType = {.Offset = 2, .Width = 4, .Shift = 4};
constexpr REGISTER_BITS kSlotImplemented = {.Offset = 2, .Width = 1, .Shift = 8};

// The last name of each list also stands for all higher values.
constexpr const char* kPortTypes[] = {
    "PCI Express Endpoint",
    "Legacy PCI Express Endpoint",
    "Unknown Type",
    "Unknonw Type",
    "Root Port of PCI Express Root Complex",
    "Upstream Port of PCI Express Switch",
    "Downstream Port of PCI Express Switch",
    "PCI Express to PCI/PCI-X Bridge",
    "PCI/PCI-X to PCI Express Bridge",
    "Root Complex Integrated Endpoint",
    "Root Complex Event Collector",
    "Unknown Type",
};
// Code n means 128 << n bytes: 2 gives 512 and 5 gives 4096. The field has three bits, so 6 and 7
// both end at "Unknown".
constexpr const char* kSizes[] = {"128 bytes",  "256 bytes",  "512 bytes", "1024 bytes",
                                  "2048 bytes", "4096 bytes", "Unknown"};
constexpr const char* kTagSizes[] = {"5-bit Tag field supported", "8-bit Tag field supported"};
constexpr const char* kAcceptableL0s[] = {
    "Maximum of 64 ns", "Maximum of 128 ns", "Maximum of 256 ns", "Maximum of 512 ns",
    "Maximum of 1 us",  "Maximum of 2 us",   "Maximum of 4 us",   "No limit"};
constexpr const char* kAcceptableL1[] = {"Maximum of 1 us",  "Maximum of 2 us",  "Maximum of 4 us",
                                         "Maximum of 8 us",  "Maximum of 16 us", "Maximum of 32 us",
                                         "Maximum of 64 us", "No limit"};
constexpr const char* kPowerScales[] = {"1.0x", "0.1x", "0.01x", "0.001x"};
// Indexed by a four-bit code, so 7 to 15 all show the last "Reserved".
constexpr const char* kLinkSpeeds[] = {"Reserved",  "2.5 GT/s",  "5.0 GT/s",  "8.0 GT/s",
                                       "16.0 GT/s", "32.0 GT/s", "64.0 GT/s", "Reserved"};
// Bit 0 stands for L0s and bit 1 for L1, which is why 3 names both. kAspmControl follows the same
// pattern.
constexpr const char* kAspmSupport[] = {"Not Supported", "L0s Supported", "L1 Supported",
                                        "L0s and L1 Supported"};
constexpr const char* kAspmControl[] = {"Disabled", "L0s Entry Enabled", "L1 Entry Enabled",
                                        "L0s and L1 Entry Enabled"};
constexpr const char* kL0sExit[] = {"Less than 64ns",
                                    "64ns to less than 128ns",
                                    "128ns to less than 256ns",
                                    "256ns to less than 512ns",
                                    "512ns to less than 1us",
                                    "1us to less than 2us",
                                    "2us-4us",
                                    "More than 4us"};
constexpr const char* kL1Exit[] = {"Less than 1us",
                                   "1us to less than 2us",
                                   "2us to less than 4us",
                                   "4us to less than 8us",
                                   "8us to less than 16us",
                                   "16us to less than 32us",
                                   "32us-64us",
                                   "More than 64us"};
constexpr const char* kBoundaries[] = {"64 byte", "128 byte"};
constexpr const char* kIndicators[] = {"Reserved", "On", "Blink", "Off"};
constexpr const char* kPowerStates[] = {"Power On", "Power Off"};
constexpr const char* kLatchStates[] = {"MRL  Closed", "MRL  Opened"};
constexpr const char* kPresence[] = {"Slot Empty", "Card Present in slot"};
constexpr const char* kInterlockStates[] = {"Electromechanical Interlock Disengaged",
                                            "Electromechanical Interlock Engaged"};

// A number's format, or the names of the values.
struct VALUE_FORM {
    // ExplainField passes a single 32-bit integer, so a format needs exactly one conversion for
    // it. A field written with `{}` as its form keeps this decimal one.
    const char* Number = "%d";
    // A view of one of the constant arrays above, which it does not own. While it is empty, the
    // number is shown.
    std::span<const char* const> Names;

    // The constructors are implicit so that a table row can hold just a format string or the name
    // of an array. A literal is an array of char, not of pointers, so it cannot match the template
    // and becomes the number's format.
    constexpr VALUE_FORM() = default;
    constexpr VALUE_FORM(const char* number) : Number(number) {}
    template <size_t Count>
    constexpr VALUE_FORM(const char* const (&names)[Count]) : Names(names)
    {}
};

// High and Low are inclusive and count from bit 0 of the register's own value, not of the
// capability. Bits that no field covers are shown only within the register's raw value.
struct BIT_FIELD {
    uint8_t High;
    uint8_t Low;
    // ExplainField adds the bit numbers and a colon, and the result has to fit in its 64
    // characters.
    const char* Label;
    VALUE_FORM Form;
    // Narrows the set of the register's row: a field is explained only if both sets hold the
    // port's type.
    uint16_t Ports = kAnyPort;
    uint8_t LabelWidth = 0; // if it is not the register's
};

// The type and slot bits here are also read through kPortType and kSlotImplemented, which decide
// what the later registers show. Their positions must agree.
constexpr BIT_FIELD kCapabilities[] = {
    {3, 0, "Capability Version", "0x%04x"},
    {7, 4, "Device/PortType", kPortTypes},
    {8, 8, "Slot Implemented", {}, kWithSlot},
    {13, 9, "Interrupt Message Number", "0x%05x"},
};
constexpr BIT_FIELD kDeviceCapabilities[] = {
    {2, 0, "Max_Payload_Size Supported", kSizes},
    {4, 3, "Phantom Functions Supported"},
    {5, 5, "Extended Tag Field Supported", kTagSizes},
    {8, 6, "Endpoint L0s Acceptable Latency", kAcceptableL0s, kAnyEndpoint},
    {11, 9, "Endpoint L1 Acceptable Latency", kAcceptableL1, kAnyEndpoint},
    {15, 15, "Role-based Error Reporting"},
    {25, 18, "Captured Slot Power Limit Value", "0x%02x", kUpstreamPort},
    {27, 26, "Captured Slot Power Limit Scale", kPowerScales, kUpstreamPort},
    {28, 28, "Function Level Reset Capability", {}, kAnyEndpoint},
};
// Bit 15 has a different meaning on other port types, so it is explained under this name only for
// a bridge to PCI. Its label is padded to 42 columns, not the row's 44.
constexpr BIT_FIELD kDeviceControl[] = {
    {0, 0, "Correctable Error Reporting Enable"},
    {1, 1, "Non-Fatal Error Reporting Enable"},
    {2, 2, "Fatal Error Reporting Enable"},
    {3, 3, "Unsupported Request Reporting Enable"},
    {4, 4, "Enable Relaxed Ordering"},
    {7, 5, "Max_Payload_Size", kSizes},
    {8, 8, "Extended Tag Field Enable"},
    {9, 9, "Phantom Functions Enable"},
    {10, 10, "Auxiliary (AUX) Power PM Enable"},
    {11, 11, "Enable No Snoop"},
    {14, 12, "Max_Read_Request_Size", kSizes},
    {15, 15, "Bridge Configuration Retry Enable", {}, kBridgeToPci, 42},
};
constexpr BIT_FIELD kDeviceStatus[] = {
    {0, 0, "Correctable Error Detected"}, {1, 1, "Non-Fatal Error Detected"},
    {2, 2, "Fatal Error Detected"},       {3, 3, "Unsupported Request Detected"},
    {4, 4, "AUX Power Detected"},         {5, 5, "Transactions Pending"},
};
// A register value of 0x103 gives speed code 3, "8.0 GT/s", and width (0x103 >> 4) & 0x3F = 16,
// shown as "x16".
constexpr BIT_FIELD kLinkCapabilities[] = {
    {3, 0, "Maximum Link Speed", kLinkSpeeds},
    {9, 4, "Maximum Link Width", "x%d"},
    {11, 10, "Active State Power Management Support", kAspmSupport},
    {14, 12, "L0s Exit Latency", kL0sExit},
    {17, 15, "L1 Exit Latency", kL1Exit},
    {18, 18, "Clock Power Management"},
    {19, 19, "Surprise Down Error Reporting Capable"},
    {20, 20, "Data Link Layer Link Active Reporting Capable"},
    {21, 21, "Link Bandwidth Notification Capability"},
    {31, 24, "Port Number", "0x%02x"},
};
// Link Disable also has to pass the row's kWithLink, which leaves types 4, 6 and 8 and the
// undefined ones.
constexpr BIT_FIELD kLinkControl[] = {
    {1, 0, "Active State Power Management Control", kAspmControl},
    {3, 3, "Read Completion Boundary (RCB)", kBoundaries,
     kAnyPort & ~(kUpstreamPort | kDownstreamPort)},
    {4, 4, "Link Disable", {}, kAnyPort & ~(kAnyEndpoint | kUpstreamPort | kBridgeToPci)},
    {6, 6, "Common Clock Configuration"},
    {7, 7, "Extended Synch"},
    {8, 8, "Enable Clock Power Management"},
    {9, 9, "Hardware Autonomous Width Disable"},
    {10, 10, "Link Bandwidth Management Interrupt Enable"},
    {11, 11, "Link Autonomous Bandwidth Interrupt Enable"},
};
// Speed and width use the same codes as kLinkCapabilities, so the two can be compared: a link that
// allows x16 may have settled on x8.
constexpr BIT_FIELD kLinkStatus[] = {
    {3, 0, "Current Link Speed", kLinkSpeeds},
    {9, 4, "Negotiated Link Width", "x%d"},
    {11, 11, "Link Training"},
    {12, 12, "Slot Clock Configuration"},
    {13, 13, "Data Link Layer Link Active"},
    {14, 14, "Link Bandwidth Management Status"},
    {15, 15, "Link Autonomous Bandwidth Status"},
};
constexpr BIT_FIELD kSlotCapabilities[] = {
    {0, 0, "Attention Button Present"},
    {1, 1, "Power Controller Present"},
    {2, 2, "MRL Sensor Present"},
    {3, 3, "Attention Indicator Present"},
    {4, 4, "Power Indicator Present"},
    {5, 5, "Hot-Plug Surprise"},
    {6, 6, "Hot-Plug Capable"},
    {14, 7, "Slot Power Limit Value", "0x%02x"},
    {16, 15, "Slot Power Limit Scale", kPowerScales},
    {17, 17, "Electromechanical Interlock Present"},
    {18, 18, "No Command Completed Support"},
    {31, 19, "Physical Slot Number"},
};
// A set bit 10 means that the slot's power is off, which is why kPowerStates begins with "Power
// On".
constexpr BIT_FIELD kSlotControl[] = {
    {0, 0, "Attention Button Pressed Enable"},
    {1, 1, "Power Fault Detected Enable"},
    {2, 2, "MRL Sensor Changed Enable"},
    {3, 3, "Presence Detect Changed Enable"},
    {4, 4, "Command Completed Interrupt Enable"},
    {5, 5, "Hot-Plug Interrupt Enable"},
    {7, 6, "Attention Indicator Control", kIndicators},
    {9, 8, "Power Indicator Control", kIndicators},
    {10, 10, "Power Controller Control", kPowerStates},
    {11, 11, "Electromechanical Interlock Control"},
    {12, 12, "Data Link Layer State Changed Enable"},
};
constexpr BIT_FIELD kSlotStatus[] = {
    {0, 0, "Attention Button Pressed"},
    {1, 1, "Power Fault Detected"},
    {2, 2, "MRL Sensor Changed"},
    {3, 3, "Presence Detect Changed"},
    {4, 4, "Command Completed"},
    {5, 5, "MRL Sensor State", kLatchStates},
    {6, 6, "Presence Detect State", kPresence},
    {7, 7, "Electromechanical Interlock Status", kInterlockStates},
    {8, 8, "Data Link Layer State Changed"},
};
constexpr BIT_FIELD kRootControl[] = {
    {0, 0, "System Error on Correctable Error Enable"},
    {1, 1, "System Error on Non-Fatal Error Enable"},
    {2, 2, "System Error on Fatal Error Enable"},
    {3, 3, "PME Interrupt Enable"},
    {4, 4, "CRS Software Visibility Enable"},
};
constexpr BIT_FIELD kRootCapabilities[] = {{0, 0, "CRS Software Visibility"}};
// The requester ID packs bus, device and function into 8, 5 and 3 bits: 0x0128 is bus 1, device 5,
// function 0.
constexpr BIT_FIELD kRootStatus[] = {
    {15, 0, "PME Requester ID", "0x%04x"},
    {16, 16, "PME Status"},
    {17, 17, "PME Pending"},
};

struct PCIE_REGISTER_ROW {
    // Receives the register's offset in the capability and its raw value, in that order.
    Msg Text;
    // The whole register, counted from the capability's first byte. The width must be a multiple
    // of 8, because the bounds check divides it into bytes.
    REGISTER_BITS Bits;
    // Empty for a register that needs no more than its one line of text.
    std::span<const BIT_FIELD> Fields;
    uint8_t LabelWidth = 0;
    uint16_t Ports = kAnyPort; // those whose fields mean anything
};

// Keep the rows in ascending order of offset: ExplainPcieCapability stops at the first register
// that does not fit, so a row out of order could hide others that do.
constexpr PCIE_REGISTER_ROW kRegisters[] = {
    {Msg::PcieId, {0x00, 8}},
    {Msg::PcieNext, {0x01, 8}},
    {Msg::PcieCapabilities, {0x02, 16}, kCapabilities, 36},
    {Msg::PcieDeviceCapabilities, {0x04, 32}, kDeviceCapabilities, 44},
    {Msg::PcieDeviceControl, {0x08, 16}, kDeviceControl, 44},
    {Msg::PcieDeviceStatus, {0x0A, 16}, kDeviceStatus, 44},
    {Msg::PcieLinkCapabilities, {0x0C, 32}, kLinkCapabilities, 54, kWithLink},
    {Msg::PcieLinkControl, {0x10, 16}, kLinkControl, 54, kWithLink},
    {Msg::PcieLinkStatus, {0x12, 16}, kLinkStatus, 54, kWithLink},
    {Msg::PcieSlotCapabilities, {0x14, 32}, kSlotCapabilities, 54, kWithSlot},
    {Msg::PcieSlotControl, {0x18, 16}, kSlotControl, 54, kWithSlot},
    {Msg::PcieSlotStatus, {0x1A, 16}, kSlotStatus, 41, kWithSlot},
    {Msg::PcieRootControl, {0x1C, 16}, kRootControl, 48, kRootPort},
    {Msg::PcieRootCapabilities, {0x1E, 16}, kRootCapabilities, 48, kRootPort},
    {Msg::PcieRootStatus, {0x20, 32}, kRootStatus, 48, kRootPort},
};

// Prints one line for a field. With bits = 0x103 and the field {9, 4, "Maximum Link Width",
// "x%d"}, the label becomes "Maximum Link Width(9:4):" and the text "x16". A single-bit field
// shows one bit number instead of a range.
void ExplainField(const BIT_FIELD& field, uint64_t bits, size_t labelWidth)
{
    // Both ends are included, hence the + 1: {7, 4} is four bits wide.
    const uint32_t value = BitField(bits, field.Low, field.High - field.Low + 1);
    char label[64];
    NarrowFormat(label, field.High == field.Low ? "%a(%d):" : "%a(%d:%d):", field.Label, field.High,
                 field.Low);

    // Enough for every format in the tables, as the widest field has 16 bits.
    char number[16];
    NarrowFormat(number, field.Form.Number, value);
    const auto names = field.Form.Names;
    // The value comes from the device and may exceed the list, so it is limited to the last name.
    // Speed code 9 becomes index 7, "Reserved", instead of reading past the array.
    const char* text = names.empty() ? number : names[std::min<size_t>(value, names.size() - 1)];
    Print(u"  %-*a%E%a%N\r\n", field.LabelWidth ? field.LabelWidth : labelWidth, label, text);
}

} // namespace

// `capability` must begin at the capability's ID byte, since all offsets in kRegisters count from
// there. Registers are printed until one does not fit or the user breaks the command.
void ExplainPcieCapability(Bytes capability)
{
    Print(Msg::PciExpressTitle);
    // Type 6 becomes 0x40, which is in kWithSlot but not in kRootPort. Bytes that are missing read
    // as type 0, but then the loop ends before any fields are explained.
    const uint16_t port = 1 << kPortType.In(capability);
    for (const PCIE_REGISTER_ROW& row : kRegisters) {
        // A register that is cut off is not shown at all, as its missing bytes would look like
        // zeros. With 16 bytes left, the link capabilities at 0x0C still fit and the link control
        // at 0x10 ends the list.
        if (CommandWasBroken() ||
            !FitsWithin(row.Bits.Offset, row.Bits.Width / 8, capability.size()))
            return;
        const uint64_t value = row.Bits.In(capability);
        // Comes before the port check, so the raw value is shown even where the fields mean
        // nothing for this port.
        Print(row.Text, row.Bits.Offset, value);
        // Goes on to the next row instead of returning, because later ones may still apply: a root
        // port without a slot skips the slot fields but has its root registers explained.
        if (!(row.Ports & port) || (row.Ports == kWithSlot && !kSlotImplemented.In(capability)))
            continue;
        for (const BIT_FIELD& field : row.Fields) {
            if (field.Ports & port)
                ExplainField(field, value, row.LabelWidth);
        }
    }
}

} // namespace shell::debug1
