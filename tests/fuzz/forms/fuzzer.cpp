// Any IFR in the form browser, under any keys. The input is a count, that many keys, and the IFR.
#include "base/hii/opcodes.h"
#include "standin/hii/browser.h"
#include "standin/hii/protocols.h"
#include "tests/support/fake_firmware.h"
#include "tests/support/forms/fake_console.h"

using namespace standin::hii;

static EFI_STATUS LocateDatabase(const EFI_GUID* guid, void*, void** interface)
{
    *interface = &gDatabase;
    return Require(*guid == gHiiDatabaseProtocolGuid, EFI_NOT_FOUND);
}

// The upper half of the byte values stands for the keys that are not characters.
static std::optional<EFI_INPUT_KEY> ReadKey(ByteReader& keys)
{
    const std::optional<uint8_t> byte = keys.Read<uint8_t>();
    if (!byte)
        return std::nullopt;
    return *byte < 0x80 ? EFI_INPUT_KEY{SCAN_NULL, *byte}
                        : EFI_INPUT_KEY{static_cast<uint16_t>(*byte & 0x1F), 0};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    firmware.BootServices.LocateProtocol = LocateDatabase;
    firmware.BootServices.HandleProtocol = Unsupported;
    firmware.RuntimeServices.GetVariable = Unsupported;

    ByteReader input({data, size});
    ByteReader keys(input.ReadCounted<uint8_t>().value_or(Bytes()));
    const FakeConsole console([&keys] { return ReadKey(keys); });

    // The browser's own texts serve as the form's.
    const auto header = EFI_HII_PACKAGE_HEADER::Make(
        EFI_HII_PACKAGE_FORMS, sizeof(EFI_HII_PACKAGE_HEADER) + input.Remaining());
    const RegisteredPackageList list(
        RegisterHiiPackageList({}, nullptr, {BytesOf(header), input.Rest(), gStrings.Packages}));
    gStrings.Handle = list.get();

    IFR_OPCODE_BUFFER rows;
    AppendIfrText(rows, Msg::MenuKeys, Msg::Error, Msg::FormKeys);
    RewriteFormSection(list.get(), nullptr, {.Form = 0x20, .StartLabel = 0x100, .EndLabel = 0xFFFF},
                       rows);
    gFormBrowser.SendForm(&gFormBrowser, &gStrings.Handle, 1, nullptr, 0, nullptr, nullptr);
    return 0;
}
