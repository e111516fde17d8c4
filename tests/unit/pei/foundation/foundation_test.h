// The fixture of the PEI foundation's tests.
#pragma once

#include <gtest/gtest.h>

#include "pei/lib/hob_builder.h"
#include "tests/support/pei/pei_machine.h"
#include "uefi/ppi/milestones.h"

class PeiFoundation : public testing::Test, public PeiMachine {
public:
    // A PEIM's body that notes that it ran, and installs the PPI named after the same letter.
    std::function<void()> Says(char letter)
    {
        return [this, letter] {
            Trace += letter;
            Install(NameOf(letter));
        };
    }

    void Run(
        const std::vector<Blob>& files, std::function<void()> atHandOff = [] {})
    {
        BootVolume = Volume(files);
        EXPECT_TRUE(Boot(BootVolume, std::move(atHandOff)));
    }

    bool InMemory(const void* address) const
    {
        return AddressOf(address) - AddressOf(Memory.data()) < Memory.size();
    }

    static const EFI_PEI_SERVICES& Services() { return **FetchPeiServices(); }
    static PeiFoundation& Self() { return static_cast<PeiFoundation&>(ThePeiMachine()); }

    Blob BootVolume;
    std::string Trace;
};

inline Blob VolumeFile(uint32_t name, const Blob& volume)
{
    return FfsFile(NameOf(name), EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                   {Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, volume)});
}
