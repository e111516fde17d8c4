// The whole firmware as a program, with its serial line on standard input and output:
//
//     kestry-linux [--variables FILE] [--disk FILE]...
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/dxe/event.h"
#include "base/serial.h"
#include "standin/board/linux/board.h"
#include "standin/core/core.h"
#include "standin/reset/rom_layout.h"

const IMAGE_IDENTITY gThisImage = {.Name = "kestry-linux",
                                   .FileGuid = "3a9d6e40-71c2-4b8f-a5d3-0e64f8b92c17"_guid,
                                   .ConsolePrintMaxChars = 320};

namespace {

using Units = std::chrono::duration<uint64_t, std::ratio<1, kTimerSecond>>;

class Program : public standin::board::Board {
public:
    explicit Program(char** arguments) : arguments_(arguments) {}

    // Counts from the making of the object, so it starts again near zero after a reset, and
    // changes to the host's wall clock do not disturb it.
    uint64_t Now() override
    {
        return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now() - start_).count();
    }

    // A time already past gives no wait, not a wrapped one. The cap of one second keeps even
    // UINT64_MAX within poll's int, so callers must expect to wake early. Rounding up makes 1.2 ms
    // into 2; 1 would end before the time.
    void SleepUntil(uint64_t time) override
    {
        TakeInput(DivideRoundingUp(std::min(time - std::min(time, Now()), kTimerSecond),
                                   kTimerMillisecond));
    }

    uint32_t ReadPort(uint16_t port, size_t size) override
    {
        // Output asks for the line's state with every character, which need not cost a system call.
        if (port == kSerialPortBase + kUartLineStatus && Now() - lastLook_ > kTimerMillisecond)
            TakeInput(0);
        return Board::ReadPort(port, size);
    }

    void SerialOutput(char character) override { std::putchar(character); }

    // HaltForever aborts next, and an abort need not write out what stdout still holds.
    void Halt() override { std::fflush(stdout); }

    void Reset(bool powerOff) override
    {
        std::fflush(stdout);
        // execv comes back only if it fails, and then the process ends as for a power-off.
        if (!powerOff)
            execv("/proc/self/exe", arguments_);
        _exit(0);
    }

private:
    // One byte at a time, so that a reset loses none.
    void TakeInput(int milliseconds)
    {
        std::fflush(stdout);
        lastLook_ = Now();
        // poll ignores a negative descriptor, so with input pending or ended this is a plain wait.
        // Ended input would otherwise be ready each time and turn the wait into a spin.
        pollfd input = {inputEnded_ || !SerialInput.empty() ? -1 : STDIN_FILENO, POLLIN};
        if (poll(&input, 1, milliseconds) <= 0)
            return;
        uint8_t byte = 0;
        inputEnded_ = read(STDIN_FILENO, &byte, 1) != 1;
        if (!inputEnded_)
            SerialInput.push_back(byte);
        // Lets the next status read look again without waiting out the millisecond, so pasted text
        // flows.
        lastLook_ = 0;
    }

    char** arguments_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    uint64_t lastLook_ = 0;
    bool inputEnded_ = false;
};

MutableBytes MapFile(const char* path)
{
    const int file = open(path, O_RDWR | O_CLOEXEC);
    // Failures are left for mmap to show: a file that did not open gives a size of -1, and both
    // that and an empty file end in MAP_FAILED.
    const off_t size = lseek(file, 0, SEEK_END);
    // Shared, so that what the firmware writes reaches the file and outlasts the execv of a reset.
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        std::fprintf(stderr, "kestry-linux: cannot use %s\n", path);
        std::exit(EXIT_FAILURE);
    }
    return MutableBytesAt(memory, size);
}

} // namespace

int main(int count, char** arguments)
{
    // Used without --variables: erased flash that each reset loses, since the new process makes
    // its own.
    std::vector<uint8_t> forgetful(standin::kVariableFlashSize, UINT8_MAX);
    MutableBytes flash = forgetful;
    std::vector<MutableBytes> disks;
    for (int index = 1; index < count; index += 2) {
        const NarrowView option = index + 1 < count ? arguments[index] : "";
        if (option == "--variables") {
            flash = MapFile(arguments[index + 1]);
        } else if (option == "--disk") {
            disks.push_back(MapFile(arguments[index + 1]));
        } else {
            std::fputs("usage: kestry-linux [--variables FILE] [--disk FILE]...\n", stderr);
            return EXIT_FAILURE;
        }
    }

    Program program(arguments);
    program.PowerOn(flash, [](WideView) { return true; });
    for (const MutableBytes disk : disks)
        program.AddDisk(disk);
    standin::core::EnterBootSelection();
}
