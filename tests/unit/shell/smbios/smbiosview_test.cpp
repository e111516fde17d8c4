// smbiosview on tables that the test lays out, where QEMU offers no such structures.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "tests/support/firmware/firmware.h"
#include "uefi/smbios.h"

namespace {

using Layout = std::vector<uint8_t>;

constexpr size_t kArenaSize = 64 * 1024;
constexpr uint16_t kEndHandle = 0xFEFF;

// A structure whose formatted area holds `fields` after its header.
Layout Structure(uint8_t type, uint16_t handle, const Layout& fields,
                 const std::vector<std::string>& strings = {})
{
    Layout structure = {type, static_cast<uint8_t>(sizeof(SMBIOS_HEADER) + fields.size()),
                        static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8)};
    structure.insert(structure.end(), fields.begin(), fields.end());
    for (const std::string& text : strings)
        structure.insert(structure.end(), text.c_str(), text.c_str() + text.size() + 1);
    if (strings.empty())
        structure.push_back(0);
    structure.push_back(0);
    return structure;
}

Layout LittleEndian(uint64_t value, size_t size)
{
    Layout bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

Layout operator+(Layout left, const Layout& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The entry points hold 32-bit addresses, so what they point to lies below 4 GiB.
class SmbiosView : public testing::Test, public Firmware {
protected:
    SmbiosView()
    {
        void* arena = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        EXPECT_NE(arena, MAP_FAILED);
        arena_ = static_cast<uint8_t*>(arena);
    }
    ~SmbiosView() override { munmap(arena_, kArenaSize); }

    // Places the bytes in low memory and gives their address.
    uint32_t Place(const Layout& bytes)
    {
        uint8_t* at = arena_ + used_;
        std::copy(bytes.begin(), bytes.end(), at);
        used_ += (bytes.size() + 15) & ~size_t{15};
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at));
    }

    // Publishes the structures behind a 64-bit entry point, closed by an end structure, and
    // claims a maximum size that is `cut` bytes short of the table.
    void Publish3(uint8_t major, uint8_t minor, const std::vector<Layout>& structures,
                  size_t cut = 0)
    {
        Layout table;
        for (const Layout& structure : structures)
            table = table + structure;
        table = table + Structure(SMBIOS_TYPE_END_OF_TABLE, kEndHandle, {});
        entry3_ = {.Anchor = {'_', 'S', 'M', '3', '_'},
                   .Length = sizeof(entry3_),
                   .MajorVersion = major,
                   .MinorVersion = minor,
                   .TableMaximumSize = static_cast<uint32_t>(table.size() - cut),
                   .TableAddress = Place(table)};
        EFI_GUID guid = gSmbios3TableGuid;
        gBootServices->InstallConfigurationTable(&guid, &entry3_);
    }

    // Publishes the bytes as they are behind a 32-bit entry point that claims `count` structures.
    void Publish2(const Layout& table, uint16_t count)
    {
        entry2_ = {.Anchor = {'_', 'S', 'M', '_'},
                   .Length = sizeof(entry2_),
                   .MajorVersion = 2,
                   .MinorVersion = 8,
                   .IntermediateAnchor = {'_', 'D', 'M', 'I', '_'},
                   .TableLength = static_cast<uint16_t>(table.size()),
                   .TableAddress = Place(table),
                   .StructureCount = count};
        EFI_GUID guid = gSmbiosTableGuid;
        gBootServices->InstallConfigurationTable(&guid, &entry2_);
    }

    // What the command printed; the shell ends with the command's status.
    std::string Run(const std::u16string& arguments = u"")
    {
        Status = Start("Shell", u"shell -nonest -nomap -exit smbiosview " + arguments).Status();
        return Console();
    }

    EFI_STATUS Status = EFI_SUCCESS;

private:
    uint8_t* arena_ = nullptr;
    size_t used_ = 0;
    SMBIOS3_ENTRY_POINT entry3_ = {};
    SMBIOS_ENTRY_POINT entry2_ = {};
};

struct GATED_CASE {
    const char* What;
    uint8_t Major, Minor;
    Layout Structure;
    std::vector<std::string> Shown;
    std::vector<std::string> Hidden;
};

Layout BiosInformation(uint8_t romSize, uint16_t extendedSize)
{
    return Structure(0, 0x10,
                     Layout{1, 2} + LittleEndian(0xE800, 2) + Layout{3, romSize} +
                         LittleEndian(0, 8) + Layout{0, 0, 1, 2, 0xFF, 0xFF} +
                         LittleEndian(extendedSize, 2),
                     {"Vendor", "1.0", "01/01/2026"});
}

// Family 0xFE sends the reader on to the wider field at 0x28.
Layout Processor(uint16_t family2)
{
    Layout fields(0x30 - sizeof(SMBIOS_HEADER));
    fields[0x06 - 4] = 0xFE;
    fields[0x28 - 4] = static_cast<uint8_t>(family2);
    fields[0x29 - 4] = static_cast<uint8_t>(family2 >> 8);
    return Structure(4, 0x20, fields);
}

TEST_F(SmbiosView, FieldsFollowTheVersionAndTheStructure)
{
    const Layout enclosure = Structure(3, 0x30,
                                       Layout{1, 0x83, 0, 0, 0, 3, 3, 3, 3} + LittleEndian(0, 4) +
                                           Layout{0, 0, 2, 3} + Layout{1, 2, 3, 4, 5, 6, 2},
                                       {"Maker", "SKU9"});
    const Layout controller =
        Structure(5, 0x50,
                  Layout{3, 4, 3, 3, 0xFF} + LittleEndian(4, 2) + LittleEndian(0x100, 2) +
                      Layout{1, 1} + LittleEndian(0x51, 2) + Layout{0x08});
    const auto slot = [](uint8_t type, uint8_t characteristics) {
        return Structure(
            9, 0x90, Layout{1, type, 0x0D, 3, 3} + LittleEndian(3, 2) + Layout{characteristics, 0},
            {"J1"});
    };
    // clang-format off
    const GATED_CASE cases[] = {
        {"no ROM size byte from 3.1", 3, 1, BiosInformation(0xFF, 0x4010),
         {"Extended BIOS ROM Size:  16 GB\n"}, {"\nBIOS ROM Size:"}},
        {"the ROM size byte before 3.1", 3, 0, BiosInformation(0xFF, 0x0010),
         {"BIOS ROM Size:  16384 KB\n", "System BIOS Minor Release: 2\n"}, {"Extended"}},
        {"contained elements", 2, 7, enclosure,
         {"Contained Element 1: 01 02 03 \nContained Element 2: 04 05 06 \n", "SKUNumber: SKU9\n",
          "Types:  Desktop\nChassis Lock present\n"}, {}},
        {"a narrow family 2", 3, 0, Processor(0x0030),
         {"Processor Family: Indicator to obtain", "Processor Family 2: Alpha Family\n"}, {}},
        {"a wide family 2", 3, 0, Processor(0x0100), {"Processor Family 2: ARMv7\n"}, {}},
        {"family 2 before 2.6", 2, 5, Processor(0x0100),
         {"Thread Count: 0\n"}, {"Processor Family 2:"}},
        {"a module size beyond any number", 3, 0, controller,
         {"(per slot): 0 MB\n", "Handle1: 0x0051\n", "Capability:\nSingle-Bit Error Correcting\n"},
         {}},
        {"a slot in the PCI routing table", 2, 1, slot(0xA5, 0x04),
         {"Slot Id: the slot number in the PCI interrupt routing table is: 3\n",
          "Slot characteristics 1:  Provides 3.3 volts\n"}, {}},
        {"a slot outside it", 2, 1, slot(0x14, 0), {"Slot Id: undefined Slot Id\n"}, {}},
        {"strings beyond the set", 3, 0, Structure(1, 0x60, Layout{1, 9, 0, 0}, {"Acme"}),
         {"Manufacturer: Acme\nProductName: \nVersion: \n"}, {}},
    };
    // clang-format on
    for (const GATED_CASE& test : cases) {
        Publish3(test.Major, test.Minor, {test.Structure});
        const std::string shown = Run();
        EXPECT_EQ(Status, EFI_SUCCESS) << test.What;
        for (const std::string& text : test.Shown)
            EXPECT_NE(shown.find(text), std::string::npos) << test.What << ": " << text << shown;
        for (const std::string& text : test.Hidden)
            EXPECT_EQ(shown.find(text), std::string::npos) << test.What << ": " << text << shown;
    }
}

// A record: type, length with the read flag, and the BCD time from the year on.
Layout Record(uint8_t type, uint8_t lengthByte, uint8_t year, const Layout& data)
{
    return Layout{type, lengthByte, year, 0x12, 0x31, 0x23, 0x59, 0x58} + data;
}

Layout EventLogStructure(uint8_t accessMethod, uint32_t address, uint16_t areaLength)
{
    constexpr uint16_t kDataOffset = 16;
    return Structure(15, 0x70,
                     LittleEndian(areaLength, 2) + LittleEndian(0, 2) +
                         LittleEndian(kDataOffset, 2) + Layout{accessMethod, 0x01} +
                         LittleEndian(0, 4) + LittleEndian(address, 4) +
                         Layout{1, 2, 2, 0x01, 0x03, 0x17, 0x00});
}

TEST_F(SmbiosView, EventLogRecordsAreReadWithinTheirLengths)
{
    const Layout header = {1, 2, 3, 4, 5, 0x10, 0x20, 0x70, 0x02, 0x40, 0x30, 0x50, 0, 0, 0, 1};
    // The third record reaches past the end of its log.
    const Layout log =
        header +
        Record(0x01, 0x90, 0x99,
               Layout{3} + LittleEndian(0x1234, 2) + LittleEndian(7, 4) + Layout{0}) +
        Record(0x17, 0x08, 0x05, {}) + Record(0x02, 0x30, 0x05, Layout{0});
    // A record too short for its own header ends the log.
    const Layout stuck = header + Record(0x04, 0x00, 0x05, {}) + Record(0x05, 0x08, 0x05, {});
    Publish3(3, 0,
             {EventLogStructure(3, Place(log), log.size()),
              EventLogStructure(3, Place(stuck), stuck.size()),
              EventLogStructure(0, Place(log), log.size())});
    const std::string shown = Run();

    for (const char* text : {
             "HeaderRevision: 0x1\n",
             " Single-bit ECC memory error\nLog Header Len:  16\nThis record has been read\n"
             "Date/Time: 1999/12/31, 23:59:58\n",
             "Structure handle = 0x1234\nmultiple-event counter: 0x7\n",
             " System boot\nLog Header Len:  8\nThis record has not been read\n"
             "Date/Time: 2005/12/31, 23:59:58\n",
             "Access Method 0 has not supported\n",
         })
        EXPECT_NE(shown.find(text), std::string::npos) << text << shown;
    for (const char* text : {" Multi-bit ECC memory error", " Bus time-out", " I/O Channel Check"})
        EXPECT_EQ(shown.find(text), std::string::npos) << text << shown;
}

TEST_F(SmbiosView, StructuresAreWalkedByTheirPlaceInTheTable)
{
    const Layout system = Structure(1, 0x01, Layout{1, 0, 0, 0}, {"A"});
    const Layout board = Structure(2, 0x01, Layout{1, 0, 0, 0}, {"B"});
    Publish3(3, 0, {system, board});
    const std::string listed = Run(u"-s");
    EXPECT_NE(listed.find("Index=0001   Type=001   Handle=0x0001   Offset=0x0000"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("Index=0002   Type=002   Handle=0x0001   Offset=0x000B"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("Index=0003   Type=127   Handle=0xFEFF"), std::string::npos) << listed;

    const std::string first = Run(u"-h 1");
    EXPECT_NE(first.find("Type=1, Handle=0x1\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("Type=2,"), std::string::npos) << first;

    // The end structure must lie within the maximum size, though its strings' end need not.
    Publish3(3, 0, {system, board}, 2);
    EXPECT_NE(Run(u"-s").find("Type=127"), std::string::npos);
    Publish3(3, 0, {system, board}, 3);
    EXPECT_EQ(Run().find("Type="), std::string::npos);
    EXPECT_EQ(Status, EFI_NOT_FOUND);

    // A structure shorter than its header ends the walk, however many the entry point counts.
    EFI_GUID guid = gSmbios3TableGuid;
    gBootServices->InstallConfigurationTable(&guid, nullptr);
    Publish2(system + Layout{7, 2, 0, 0, 0, 0} + board, 3);
    const std::string damaged = Run();
    EXPECT_NE(damaged.find("Type=1,"), std::string::npos) << damaged;
    EXPECT_EQ(damaged.find("Type=2,"), std::string::npos) << damaged;
}

} // namespace
