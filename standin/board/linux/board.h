// The Linux board: the stand-in and the modules as one process, under the sanitizers.
//
// It takes its images from build/firmware.rom, or from wherever the firmware finds a PE file, but
// runs a private copy of each one's twin, build/linux/images/<Name>.so.
#pragma once

#include <deque>
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/function_ref.h"
#include "base/text.h"
#include "standin/board/linux/cmos_clock.h"
#include "standin/board/linux/hardware/hardware.h"
#include "standin/board/linux/media.h"

namespace standin::board {

// Fails one of a run of operations.
class Fault {
public:
    // Lets `count` more succeed, and fails the one after them.
    void After(size_t count)
    {
        left_ = count;
        struck_ = false;
    }
    void Never() { After(SIZE_MAX); }
    bool HasStruck() const { return struck_; }

    // Counts one operation.
    bool Strikes() { return left_-- == 0 && (struck_ = true); }

private:
    size_t left_ = SIZE_MAX;
    bool struck_ = false;
};

// A process has one, and starts it once. What differs between a program and a test is virtual.
class Board : public Hardware {
public:
    Board();
    static Board& Instance();

    // Starts the core and the ROM's drivers that are `wanted`. `flash` is all ones when new.
    void PowerOn(MutableBytes flash, FunctionRef<bool(WideView name)> wanted);

    // A virtio disk, as far as its path tells. The bytes must last. Nothing is connected yet.
    EFI_HANDLE AddDisk(MutableBytes contents);

    // The contents of build/firmware/images/<name>.efi.
    static std::vector<uint8_t> ImageFile(const std::string& name);

    Fault AllocationFault;
    Fault WriteFault; // of the disks and the flash

    // The pool blocks of boot-services and loader data. Each is a heap block of its own.
    std::unordered_set<void*> HeapBlocks;

    std::deque<uint8_t> SerialInput;

    virtual uint64_t Now() = 0;
    virtual void Relax() {}

    // Until `time`, or until there is new input.
    virtual void SleepUntil(uint64_t time) = 0;
    virtual void SerialOutput(char character) = 0;
    virtual void Reset(bool powerOff) = 0;

    uint32_t ReadPort(uint16_t port, size_t size) override;
    void WritePort(uint16_t port, size_t size, uint32_t value) override;

private:
    uint8_t ReadUart(uint16_t index);

    uint8_t uart_[8] = {};
    CmosClock cmos_;
    std::optional<Flash> flash_;
    std::list<Disk> disks_;
};

} // namespace standin::board
