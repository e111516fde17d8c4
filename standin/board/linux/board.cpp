#include "standin/board/linux/board.h"

#include <fstream>
#include <sys/mman.h>

#include "base/byte_reader.h"
#include "base/cmos.h"
#include "base/dxe/protocol.h"
#include "base/firmware_volume.h"
#include "base/serial.h"
#include "platform/pcd/database/format.h"
#include "standin/core/core.h"
#include "standin/core/volumes.h"
#include "standin/reset/rom_layout.h"
#include "standin/runtime/reset.h"

namespace standin::board {
namespace {

// Below 4 GiB, as firmware expects, and clear of AddressSanitizer's shadow.
constexpr uint64_t kRamBase = 256 * kMiB;
constexpr uint64_t kRamSize = 512 * kMiB;

using runtime::kResetControlPort;
constexpr uint16_t kPowerControlPort = runtime::kQ35PowerControlPort;

Board* gBoard = nullptr;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        Fatal("the firmware is not built");
    std::vector<uint8_t> contents(file.tellg());
    file.seekg(0).read(reinterpret_cast<char*>(contents.data()), contents.size());
    return contents;
}

// Gives the length that the volume claims, which is more than the ROM holds of it.
uint64_t CopyDxeVolume(MutableBytes ram)
{
    const std::vector<uint8_t> rom = ReadFile(BUILD_FOLDER "/firmware.rom");
    const auto trailer = *ReadAt<ROM_TRAILER>(rom, rom.size() - sizeof(ROM_TRAILER));
    const Bytes stored = Bytes(rom).last(kRomEnd - trailer.DxeVolume);
    CopyBytes(ram, stored);
    const FirmwareVolume volume = FirmwareVolume::At(ram.data());
    const size_t used = volume.UsedSize().value_or(stored.size());
    FillBytes(ram.data() + used, sizeof(EFI_FFS_FILE_HEADER) + sizeof(uint64_t),
              volume.EraseByte());
    return volume.Span().size();
}

template <typename HOB>
HOB WithHeader(HOB hob)
{
    hob.Header = {HOB::kType, sizeof(HOB)};
    return hob;
}

// What the PEI phase would have left: memory, with the volume at its start, and its settings.
EFI_HOB_GENERIC_HEADER* BuildHobList()
{
    void* memory = mmap(PointerTo(kRamBase), kRamSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (memory == MAP_FAILED)
        Fatal("a process can power on only once: run each test by itself, as ctest does");
    const MutableBytes ram = MutableBytesAt(memory, kRamSize);
    const uint64_t volumeSize = CopyDxeVolume(ram);

    const std::vector<uint8_t> settings =
        ReadFile(BUILD_FOLDER "/firmware/generated/PcdPeim.pei.bin");
    const auto settingsSize = static_cast<uint16_t>(sizeof(EFI_HOB_GUID_TYPE) + settings.size());
    const MutableBytes list = ram.subspan(volumeSize, EFI_PAGE_SIZE);
    ByteWriter(list)
        .Write(WithHeader(EFI_HOB_HANDOFF_INFO_TABLE{.Version = EFI_HOB_HANDOFF_TABLE_VERSION,
                                                     .EfiFreeMemoryBottom =
                                                         AddressOf(list.data()) + list.size()}))
        .Write(WithHeader(
            EFI_HOB_RESOURCE_DESCRIPTOR{.PhysicalStart = kRamBase, .ResourceLength = kRamSize}))
        .Write(WithHeader(EFI_HOB_FIRMWARE_VOLUME{.BaseAddress = kRamBase, .Length = volumeSize}))
        .Write(
            EFI_HOB_GUID_TYPE{{EFI_HOB_GUID_TYPE::kType, settingsSize}, pcd::gPeiDatabaseHobGuid})
        .Write(settings)
        .Write(
            EFI_HOB_GENERIC_HEADER{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER)});
    return OverlayAt<EFI_HOB_GENERIC_HEADER>(list);
}

} // namespace

Board::Board()
{
    gBoard = this;
}

Board& Board::Instance()
{
    return *gBoard;
}

void Board::PowerOn(MutableBytes flash, FunctionRef<bool(WideView name)> wanted)
{
    core::Start(BuildHobList());
    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {&flash_.emplace(flash).Protocol});
    core::DispatchDrivers(wanted);
}

EFI_HANDLE Board::AddDisk(MutableBytes contents)
{
    Disk& disk = disks_.emplace_back(contents, disks_.size() + 1);
    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {&disk.Path.Root.Header, &disk.Protocol});
    return handle;
}

std::vector<uint8_t> Board::ImageFile(const std::string& name)
{
    return ReadFile(BUILD_FOLDER "/firmware/images/" + name + ".efi");
}

uint8_t Board::ReadUart(uint16_t index)
{
    constexpr uint8_t kAllSent = kUartTransmitterEmpty | 0x40;
    if (index == kUartLineStatus)
        return kAllSent | (SerialInput.empty() ? 0 : kUartDataReady);
    if (index != kUartData || SerialInput.empty())
        return uart_[index];
    const uint8_t byte = SerialInput.front();
    SerialInput.pop_front();
    return byte;
}

uint32_t Board::ReadPort(uint16_t port, size_t size)
{
    if (const uint16_t index = port - kSerialPortBase; index < std::size(uart_))
        return ReadUart(index);
    return port == kCmosDataPort ? cmos_.Read(Now()) : Hardware::ReadPort(port, size);
}

void Board::WritePort(uint16_t port, size_t, uint32_t value)
{
    const uint16_t index = port - kSerialPortBase;
    if (index == kUartData && !(uart_[kUartLineControl] & kUartDivisorLatch))
        SerialOutput(static_cast<char>(value));
    else if (index < std::size(uart_))
        uart_[index] = value;
    else if (port == kCmosIndexPort)
        cmos_.Select(value);
    else if (port == kCmosDataPort)
        cmos_.Write(value, Now());
    else if (port == kResetControlPort || port == kPowerControlPort)
        Reset(port == kPowerControlPort);
}

} // namespace standin::board
