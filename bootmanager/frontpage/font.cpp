#include "bootmanager/frontpage/font.h"

#include <array>

#include "uefi/hii_package.h"

namespace front_page {
namespace {

constexpr EFI_GUID gFontListGuid = "78941450-90ab-4fb1-b75f-589214e24a0c"_guid;

constexpr auto kGlyphs = std::to_array<EFI_NARROW_GLYPH>({
    {u'↑', 0, {0, 0, 0, 0x18, 0x3C, 0x7E, 0xDB, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
    {u'↓', 0, {0, 0, 0, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0xDB, 0x7E, 0x3C, 0x18}},
    {u'ç', 0, {0, 0, 0, 0, 0, 0, 0, 0x3C, 0x42, 0x40, 0x40, 0x40, 0x40, 0x42, 0x3C, 0x08, 0x30}},
    {u'è', 0, {0, 0, 0, 0x20, 0x10, 0x08, 0, 0x3C, 0x42, 0x42, 0x7E, 0x40, 0x40, 0x42, 0x3C}},
    {u'é', 0, {0, 0, 0, 0x04, 0x08, 0x10, 0, 0x3C, 0x42, 0x42, 0x7E, 0x40, 0x40, 0x42, 0x3C}},
});

struct FONT_PACKAGE {
    EFI_HII_PACKAGE_HEADER Header;
    EFI_HII_SIMPLE_FONT_COUNTS Counts;
    std::array<EFI_NARROW_GLYPH, kGlyphs.size()> Glyphs;
};

} // namespace

RegisteredPackageList RegisterSetupFonts()
{
    static constexpr FONT_PACKAGE kFont = {
        EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_SIMPLE_FONTS, sizeof(FONT_PACKAGE)),
        {.NumberOfNarrowGlyphs = kGlyphs.size()},
        kGlyphs,
    };
    return RegisteredPackageList(RegisterHiiPackageList(gFontListGuid, nullptr, {BytesOf(kFont)}));
}

} // namespace front_page
