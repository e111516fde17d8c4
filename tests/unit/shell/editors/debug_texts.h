// The debug command set's texts in the HII database for as long as a test lives, as the Shell
// registers them when it starts, so that the editors' messages read as a user sees them.
#pragma once

#include "base/hii/package_list.h"
#include "shell/commands/diagnostic/debug/messages.h"
#include "standin/hii/protocols.h"
#include "tests/support/fake_firmware.h"

class DebugTexts {
public:
    // A list of its own: the database refuses a second list of one GUID, and a Shell that the
    // test starts registers the set's.
    static constexpr EFI_GUID kListGuid = "6b0f3c52-93d4-4e1a-8c7d-2a5e91f04b36"_guid;

    // On a firmware that has a database.
    DebugTexts() { Register(); }

    // The fake offers the stand-in's database, and no other protocol.
    explicit DebugTexts(FakeFirmware& firmware)
    {
        firmware.BootServices.LocateProtocol = [](const EFI_GUID* guid, void*, void** interface) {
            if (*guid == EFI_HII_DATABASE_PROTOCOL::kGuid)
                *interface = &standin::hii::gDatabase;
            else if (*guid == EFI_HII_STRING_PROTOCOL::kGuid)
                *interface = &standin::hii::gStringProtocol;
            else
                return EFI_NOT_FOUND;
            return EFI_SUCCESS;
        };
        Register();
    }

    ~DebugTexts() { shell::debug1::gStrings.Handle = nullptr; }

private:
    void Register()
    {
        list_.reset(RegisterHiiPackageList(kListGuid, nullptr, {shell::debug1::gStrings.Packages}));
        shell::debug1::gStrings.Handle = list_.get();
    }

    RegisteredPackageList list_;
};
