/*
 * Checks port and memory access natively and inside a trust domain. The fixture stands in for the
 * hardware: it logs native port writes and the requests a guest makes of its host, and its two
 * status fields let a test make either kind of call fail.
 */
#include "base/io.h"

#include <gtest/gtest.h>

#include "base/memory.h"
#include "base/serial.h"
#include "base/trust_domain.h"
#include "standin/board/linux/hardware/hardware.h"

namespace {

using LOG = std::vector<std::vector<uint64_t>>;

class Io : public testing::Test, public standin::Hardware {
protected:
    // Information kept from an earlier test would hide the answers this one sets up.
    Io() { TrustDomainForgetInfo(); }

    void WritePort(uint16_t port, size_t, uint32_t value) override
    {
        log_.push_back({port, value});
    }

    uint64_t CallTrustDomain(uint64_t leaf, TRUST_DOMAIN_REGISTERS& registers) override
    {
        if (leaf == 1) {
            // The address width of 48 makes bit 47 the shared bit, which is why address 0x1000 is
            // logged as 0x800000001000.
            registers.Rcx = 48;
            return infoStatus_;
        }
        EXPECT_EQ(registers.Rcx, 0xFFCCU);
        log_.push_back({registers.R11, registers.R12, registers.R13, registers.R14, registers.R15});
        registers.R10 = hostStatus_;
        registers.R11 = 0x1234;
        return 0;
    }

    LOG log_;
    uint64_t infoStatus_ = 0;
    uint64_t hostStatus_ = 0;
};

TEST_F(Io, TheSerialPortIsSetUpInFourWritesAndWidePortsAreIgnored)
{
    SerialPortSetup();
    PortWrite64(0x80, 1);
    EXPECT_EQ(PortRead64(0x80), 0U);
    EXPECT_EQ(log_, (LOG{{0x3FB, 0x87}, {0x3F9, 0}, {0x3F8, 1}, {0x3FB, 0x07}}));
}

TEST_F(Io, ATrustDomainAsksItsHost)
{
    GuestKind = GUEST_KIND::TrustDomain;
    infoStatus_ = 1;
    // A failed query must not be remembered, since the accesses below need the real bit.
    EXPECT_EQ(TrustDomainSharedBit(), 0U);
    infoStatus_ = 0;

    EXPECT_EQ(PortRead16(0x70), 0x1234);
    PortWrite8(0x71, 5);
    MmioStore32(0x1000, 6);
    // Each entry holds the reason, the size, 1 for a write, the address and the value.
    EXPECT_EQ(log_, (LOG{{30, 2, 0, 0x70, 0}, {30, 1, 1, 0x71, 5}, {48, 4, 1, 0x800000001000, 6}}));
}

TEST_F(Io, WhenTheHostRefusesPortsHaltAndMemoryIsReachedNatively)
{
    GuestKind = GUEST_KIND::TrustDomain;
    hostStatus_ = 1;
    uint32_t cell = 0;
    // The address is that of a real variable, so the fallback can truly store there and the load
    // can read it back.
    MmioStore32(AddressOf(&cell), 7);
    EXPECT_EQ(MmioLoad32(AddressOf(&cell)), 7U);
    PortWrite8(0x71, 5);
    EXPECT_EQ(log_.back(), (std::vector<uint64_t>{12, 0, 0, 0, 0}));
}

} // namespace
