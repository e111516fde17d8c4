// The string tables that the build packs, unpacked as they are registered.
#include <gtest/gtest.h>

#include "base/hii/package_list.h"
#include "base/hii/strings.h"
#include "tests/apps/sample_form/texts.h"
#include "tests/support/forms/hii_firmware.h"

namespace {

constexpr uint8_t kPacked = 0xE0;
constexpr size_t kHeader = 8; // the package header and the unpacked size
constexpr EFI_GUID kListGuid = "5a0e4c4e-7bb1-4c39-9d7f-1c0e2f3a4b5c"_guid;

struct PACKED_TABLE {
    std::vector<uint8_t> Data;

    uint32_t Field(size_t at) const
    {
        uint32_t value;
        memcpy(&value, &Data[at], sizeof(value));
        return value;
    }
    void SetField(size_t at, uint32_t value) { memcpy(&Data[at], &value, sizeof(value)); }
    void SetLength(size_t length) { SetField(0, static_cast<uint32_t>(length) | kPacked << 24); }

    // Where the first repeat's distance lies.
    size_t FirstDistance() const
    {
        size_t at = kHeader;
        while (Data[at] < 0x80)
            at += Data[at] + 2;
        return at + 1;
    }
};

EFI_HII_HANDLE Register(const PACKED_TABLE& table)
{
    return RegisterHiiPackageList(kListGuid, nullptr, {Bytes(table.Data)});
}

TEST(PackedStrings, UnpackIntoTheTextsBesideAPlainPart)
{
    HiiFirmware firmware;
    const Bytes packages = sample::gStrings.Packages;
    ASSERT_EQ(packages[3], kPacked);
    struct [[gnu::packed]] {
        EFI_HII_PACKAGE_HEADER Header = EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_TYPE_GUID, 20);
        EFI_GUID Guid = {};
    } plain;
    const EFI_HII_HANDLE handle =
        RegisterHiiPackageList(kListGuid, nullptr, {BytesOf(plain), packages});
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(FetchHiiString({handle, sample::Msg::Title}, "fr").View(), u"Exemple");
    EXPECT_EQ(FetchHiiString({handle, sample::Msg::Title}, "en-US").View(), u"Sample");
}

TEST(PackedStrings, ADamagedTableIsRefusedAndReadOnlyWithinItsBounds)
{
    HiiFirmware firmware;
    const std::vector<uint8_t> whole(sample::gStrings.Packages.begin(),
                                     sample::gStrings.Packages.end());
    const std::function<void(PACKED_TABLE&)> damages[] = {
        [](PACKED_TABLE& table) { table.Data.pop_back(); },
        [](PACKED_TABLE& table) {
            table.Data.pop_back();
            table.SetLength(table.Data.size());
        },
        [](PACKED_TABLE& table) { table.SetField(4, table.Field(4) + 1); },
        [](PACKED_TABLE& table) { table.SetField(4, table.Field(4) - 1); },
        [](PACKED_TABLE& table) { table.SetField(4, UINT32_MAX); },
        [](PACKED_TABLE& table) {
            table.Data[table.FirstDistance()] = 0xFF;
            table.Data[table.FirstDistance() + 1] = 0xFF;
        },
        [](PACKED_TABLE& table) {
            table.Data[table.FirstDistance()] = 0;
            table.Data[table.FirstDistance() + 1] = 0;
        },
        [](PACKED_TABLE& table) {
            table.Data.resize(table.FirstDistance() + 1);
            table.SetLength(table.Data.size());
        },
    };
    for (size_t index = 0; index < std::size(damages); ++index) {
        PACKED_TABLE table{whole};
        damages[index](table);
        EXPECT_EQ(Register(table), nullptr) << "damage " << index;
    }
    EXPECT_NE(Register(PACKED_TABLE{whole}), nullptr);
}

} // namespace
