// What the DXE core needs of the machine. This is a link-time seam: standin/board/qemu and
// standin/board/linux each define it.
#pragma once

#include "base/pool.h"
#include "uefi/system_table.h"

namespace standin::board {

// Once there is pool. From here on exceptions are reported and alarms ring.
void Start();

// At ExitBootServices.
void Stop();

// In timer units, from any start.
uint64_t Now();

// Has core::OnAlarm called at that time, or earlier. It replaces the alarm that was set before.
void SetAlarm(uint64_t when);

// Called whenever the priority drops, for a board that has no interrupt to ring the alarm with.
void Poll();

// Called by whoever finds an event not ready, and by a short stall.
void Relax();

// Sleeps until an alarm has rung since the last call.
void Idle();

// The pool: core::AllocateFromPages and FreeToPages, unless the board can do better.
void* AllocateBlock(EFI_MEMORY_TYPE type, size_t size);
bool FreeBlock(void* block);

// The code to run for a loaded and relocated image.
struct IMAGE_CODE {
    EFI_IMAGE_ENTRY_POINT Entry;
    void* Token;
};

Result<IMAGE_CODE> BindImage(Bytes image, size_t entryOffset);
void UnbindImage(const IMAGE_CODE& code);

// The core's own loaded image, where it has one.
Bytes CoreImage();

// Calls the entry point. LeaveImage, given what was put into `way`, makes that call return at once.
EFI_STATUS CallImage(EFI_IMAGE_ENTRY_POINT entry, EFI_HANDLE image, EFI_SYSTEM_TABLE* table,
                     void** way);
[[noreturn]] void LeaveImage(void* way, EFI_STATUS status);

} // namespace standin::board
