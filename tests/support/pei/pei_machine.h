// The real PEI foundation on a pretended machine, with functions of the test for PEIMs.
#pragma once

#include <csetjmp>
#include <deque>
#include <functional>

#include "pei/foundation/settings.h"
#include "pei/lib/services.h"
#include "standin/board/linux/hardware/hardware.h"
#include "tests/support/pei/volume_builder.h"

class PeiMachine : public standin::Hardware {
public:
    static constexpr size_t kHoleSize = 0x1000;
    static constexpr size_t kHeapSize = 0x8000;
    static constexpr size_t kStackSize = 0x8000;

    PeiMachine();
    ~PeiMachine() override;

    // The section that makes a file run `body`, and a PEIM's file made of it.
    Blob Code(std::function<void()> body);
    Blob Peim(std::function<void()> body, const std::vector<EFI_GUID>& needs = {});

    // A PEIM that installs permanent memory.
    Blob MemoryPeim();

    // Runs the foundation until it halts. Says whether it came to the DXE loader, as which
    // `atHandOff` runs; without one there is no loader.
    bool Boot(
        const Blob& bootVolume, std::function<void()> atHandOff = [] {});

    // For PEIMs.
    void Install(const EFI_GUID& guid, const void* ppi = nullptr);
    EFI_PEI_FILE_HANDLE CurrentFile() const { return currentFile_; }
    double Seconds() const;

    pei::FOUNDATION_SETTINGS Settings = {
        .ShadowOnBoot = true, .SearchTeFirst = true, .MaxPeiStackSize = 0x20000};
    std::vector<EFI_PEI_PPI_DESCRIPTOR> SecPpis;
    std::vector<uint32_t> Errors; // the values of the error codes reported

    // Temporary RAM is a hole, the heap and the stack. It is poisoned when it is given up.
    MutableBytes TemporaryRam;
    MutableBytes Memory;

    // The machine is a q35 whose PM timer goes on by a millisecond whenever it is read.
    uint32_t ReadPort(uint16_t port, size_t size) override;
    void WritePort(uint16_t port, size_t size, uint32_t value) override;
    void Halt() override;

private:
    std::vector<EFI_PEI_PPI_DESCRIPTOR> OwnPpis() const;

    std::deque<std::function<void()>> bodies_;
    std::deque<EFI_PEI_PPI_DESCRIPTOR> descriptors_;
    std::deque<EFI_GUID> guids_;
    std::function<void()> atHandOff_;
    bool handedOff_ = false;
    EFI_PEI_FILE_HANDLE currentFile_ = nullptr;
    uint32_t configAddress_ = 0;
    uint64_t ticks_ = 0;
    std::jmp_buf halted_ = {};
};

// The machine that the code under test runs on.
PeiMachine& ThePeiMachine();
