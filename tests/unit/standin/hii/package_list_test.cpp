// The string tables that the build packs, unpacked as they are registered.
#include <gtest/gtest.h>

#include <functional>

#include "base/byte_reader.h"
#include "base/hii/package_list.h"
#include "base/hii/strings.h"
#include "tests/apps/sample_form/texts.h"
#include "tests/support/forms/hii_firmware.h"

namespace {

constexpr uint8_t kPacked = EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN;
constexpr uint8_t kFirstRepeat = 0x80; // control bytes from here up are repeats
// The package header, then the unpacked size.
constexpr size_t kUnpackedSizeAt = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t kHeader = kUnpackedSizeAt + sizeof(uint32_t);
constexpr EFI_GUID kListGuid = "5a0e4c4e-7bb1-4c39-9d7f-1c0e2f3a4b5c"_guid;

struct PACKED_TABLE {
    std::vector<uint8_t> Data;

    uint32_t UnpackedSize() const { return *ReadAt<uint32_t>(Data, kUnpackedSizeAt); }
    void SetUnpackedSize(uint32_t size) { WriteAt(MutableBytes(Data), kUnpackedSizeAt, size); }
    void SetLength(size_t length)
    {
        WriteAt(MutableBytes(Data), 0, EFI_HII_PACKAGE_HEADER::Make(kPacked, length));
    }

    // Where the first repeat's distance lies: behind runs of a control byte and that many plus one
    // bytes.
    size_t FirstDistance() const
    {
        size_t at = kHeader;
        while (Data[at] < kFirstRepeat)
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
    ASSERT_EQ(ReadAt<EFI_HII_PACKAGE_HEADER>(packages)->Type(), kPacked);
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
        [](PACKED_TABLE& table) { table.SetUnpackedSize(table.UnpackedSize() + 1); },
        [](PACKED_TABLE& table) { table.SetUnpackedSize(table.UnpackedSize() - 1); },
        [](PACKED_TABLE& table) { table.SetUnpackedSize(UINT32_MAX); },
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
