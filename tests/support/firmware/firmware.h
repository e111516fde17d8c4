// The stand-in on the Linux board, inside a test or a fuzzer. It needs `make firmware` too.
//
//     class RamDisks : public testing::Test, public Firmware {};
//     TEST_F(RamDisks, ...) { Load("RamDiskDriver"); LocateProtocolOrNull<...>()->... }
//
// The test's own code is an image like any other: gBootServices and all of base/dxe work. Time
// passes only when the firmware waits or polls, or the test says so, and then at once.
#pragma once

#include "base/dxe/event.h"
#include "base/dxe/protocol.h"
#include "standin/board/linux/board.h"

// A process powers on only once, so a program that runs several such tests gives each its own.
bool RunsEachTestInAProcessOfItsOwn();

class Firmware : public standin::board::Board {
public:
    // Starts the core, the variables, the console, the settings, HII and the device-path services.
    // A process can have only one.
    Firmware();

    // Starts an image by its name, from the ROM if it is there. Load insists on success.
    Result<EFI_HANDLE> Start(const std::string& name, std::u16string_view options = {});
    EFI_HANDLE Load(const std::string& name);

    void Advance(uint64_t units);

    // What the terminal sends: "text\r", "\x1b[A".
    void Type(std::string_view keys)
    {
        SerialInput.insert(SerialInput.end(), keys.begin(), keys.end());
    }

    // What was printed since the last call, without escape sequences and carriage returns.
    std::string Console();

    // Runs `work` again and again, failing its first operation of that kind, then its second, and
    // so on, until it gets through: Sweep(AllocationFault, [&] { ... }).
    void Sweep(standin::board::Fault& fault, FunctionRef<void()> work);

    // Runs `work` with its operation number `count` of that kind failing, then no more, and gives
    // whether the failure came: for sweeps that judge each run with the fault gone.
    static bool Strikes(standin::board::Fault& fault, size_t count, FunctionRef<void()> work);

    uint64_t Now() override { return now_; }
    void Relax() override;
    void SleepUntil(uint64_t time) override;
    void SerialOutput(char character) override { output_ += character; }
    void Reset(bool powerOff) override;
    void Halt() override;

private:
    std::vector<uint8_t> flash_;
    std::string output_;
    uint64_t now_ = 0;
};
