// The core's view of the Linux board. There are no interrupts: the alarm is polled for.
#include "standin/core/board.h"

#include <csetjmp>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include "base/checksum.h"
#include "base/dxe/tables.h"
#include "base/pdb_path.h"
#include "standin/board/linux/board.h"
#include "standin/core/events.h"
#include "standin/core/memory_map.h"
#include "standin/core/pool.h"

// Each copy of an image has the same symbols.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options()
{
    return "detect_odr_violation=0:allocator_may_return_null=1";
}

namespace standin::board {
namespace {

uint64_t gAlarm = UINT64_MAX;
bool gRang = false;

struct TWIN {
    void* Library;
    int CopyFile;
};

struct WAY_OUT {
    std::jmp_buf Place;
    volatile EFI_STATUS Status;
};

// The loader knows a library by its file, so a second instance needs a file of its own.
TWIN OpenTwin(std::string path)
{
    int copy = -1;
    if (void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(loaded);
        const int original = open(path.c_str(), O_RDONLY);
        copy = memfd_create("image", MFD_CLOEXEC);
        while (sendfile(copy, original, nullptr, kGiB) > 0) {
        }
        close(original);
        path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(copy);
    }
    return {dlopen(path.c_str(), RTLD_NOW), copy};
}

} // namespace

// Pages can be made to fail like the pool, which has been counted by the time it needs any.
void Start()
{
    gBootServices->AllocatePages = [](auto... arguments) {
        return Board::Instance().AllocationFault.Strikes() ? EFI_OUT_OF_RESOURCES
                                                           : core::AllocatePages(arguments...);
    };
    UpdateTableCrc(gBootServices->Hdr);
}

void Stop() {}

uint64_t Now()
{
    return Board::Instance().Now();
}

void SetAlarm(uint64_t when)
{
    gAlarm = when;
}

void Poll()
{
    if (gAlarm == UINT64_MAX || Now() < gAlarm)
        return;
    gAlarm = UINT64_MAX;
    gRang = true;
    core::OnAlarm();
}

void Relax()
{
    Board::Instance().Relax();
}

void Idle()
{
    if (!gRang)
        Board::Instance().SleepUntil(gAlarm);
    Poll();
    gRang = false;
}

void* AllocateBlock(EFI_MEMORY_TYPE type, size_t size)
{
    Board& board = Board::Instance();
    if (board.AllocationFault.Strikes() || size > kGiB)
        return nullptr;
    // Other types must show in the memory map.
    if (type != EfiBootServicesData && type != EfiLoaderData)
        return core::AllocateFromPages(type, size);
    return *board.HeapBlocks.insert(std::malloc(size)).first;
}

bool FreeBlock(void* block)
{
    if (!Board::Instance().HeapBlocks.erase(block))
        return core::FreeToPages(block);
    std::free(block);
    return true;
}

Result<IMAGE_CODE> BindImage(Bytes image, size_t)
{
    NarrowView name = ViewOf(FindImagePdbPath(image));
    const TWIN twin = OpenTwin(TWINS_FOLDER "/" + std::string(TakeField(name, '.')) + ".so");
    if (!twin.Library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return EFI_UNSUPPORTED;
    }
    return IMAGE_CODE{
        reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(dlsym(twin.Library, "ImageEntryPoint")),
        new TWIN(twin)};
}

void UnbindImage(const IMAGE_CODE& code)
{
    const std::unique_ptr<TWIN> twin(static_cast<TWIN*>(code.Token));
    dlclose(twin->Library);
    if (twin->CopyFile >= 0)
        close(twin->CopyFile);
}

Bytes CoreImage()
{
    return {};
}

EFI_STATUS CallImage(EFI_IMAGE_ENTRY_POINT entry, EFI_HANDLE image, EFI_SYSTEM_TABLE* table,
                     void** way)
{
    WAY_OUT out = {};
    *way = &out;
    if (setjmp(out.Place) != 0)
        return out.Status;
    return entry(image, table);
}

void LeaveImage(void* way, EFI_STATUS status)
{
    auto* out = static_cast<WAY_OUT*>(way);
    out->Status = status;
    std::longjmp(out->Place, 1);
}

} // namespace standin::board
