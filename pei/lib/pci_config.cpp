#include "pei/lib/pci_config.h"

#include "base/io.h"
#include "base/machine.h"

namespace pei {
namespace {

constexpr uint16_t kAddressPort = 0xCF8;
constexpr uint16_t kDataPort = 0xCFC;
constexpr uint32_t kAddressEnable = 0x80000000;
constexpr uint32_t kFunctionBits = 0xFFFF00;
constexpr uint32_t kRegisterBits = 0xFC;

// Points the data port at a register, and keeps interrupt handlers from pointing it elsewhere.
class SelectedRegister {
public:
    explicit SelectedRegister(uint64_t address) : port_(kDataPort + address % sizeof(uint32_t))
    {
        PortWrite32(kAddressPort,
                    kAddressEnable | (address >> 4 & kFunctionBits) | (address & kRegisterBits));
    }
    SelectedRegister(const SelectedRegister&) = delete;
    ~SelectedRegister() { PortWrite32(kAddressPort, previous_); }

    uint16_t Port() const { return port_; }

private:
    InterruptsDisabled interrupts_;
    uint32_t previous_ = PortRead32(kAddressPort);
    uint16_t port_;
};

} // namespace

uint8_t PciConfigRead8(uint64_t address)
{
    return PortRead8(SelectedRegister(address).Port());
}

uint8_t PciConfigOr8(uint64_t address, uint8_t value)
{
    const SelectedRegister selected(address);
    value |= PortRead8(selected.Port());
    PortWrite8(selected.Port(), value);
    return value;
}

uint16_t PciConfigRead16(uint64_t address)
{
    return PortRead16(SelectedRegister(address).Port());
}

uint32_t PciConfigWrite32(uint64_t address, uint32_t value)
{
    PortWrite32(SelectedRegister(address).Port(), value);
    return value;
}

uint32_t PciConfigAndOr32(uint64_t address, uint32_t andValue, uint32_t orValue)
{
    const SelectedRegister selected(address);
    const uint32_t value = (PortRead32(selected.Port()) & andValue) | orValue;
    PortWrite32(selected.Port(), value);
    return value;
}

} // namespace pei
