// The fixture of the boot-option tests: devices are handles with a path and pretended protocols.
#pragma once

#include <gtest/gtest.h>

#include "base/dxe/variable.h"
#include "bootmanager/options/option_order.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/load_file.h"

namespace boot {

class OptionsTest : public testing::Test, public Firmware {
protected:
    static std::string Text(WideView text) { return {text.begin(), text.end()}; }

    DpView Path(const char16_t* text)
    {
        paths_.push_back(TextToDp(text));
        EXPECT_TRUE(paths_.back()) << Text(text);
        return paths_.back().get();
    }

    EFI_HANDLE Device(DpView path, PROTOCOL_INTERFACE protocol = {})
    {
        EFI_HANDLE handle = nullptr;
        EXPECT_EQ(InstallProtocols(handle, {path, protocol}), EFI_SUCCESS);
        return handle;
    }

    static LOAD_OPTION_RECORD Option(WideView description, DpView path, Bytes data = {})
    {
        return *InitLoadOptionRecord({.Attributes = LOAD_OPTION_ACTIVE,
                                      .Description = description,
                                      .FilePath = path,
                                      .OptionalData = data});
    }

    static void Store(const char16_t* name, Bytes data)
    {
        ASSERT_EQ(WriteVariable(name, gGlobalVariableGuid, kNonVolatile, data), EFI_SUCCESS);
    }

    // "0:First 2:Second"
    static std::string Listing(LOAD_OPTION_KIND kind = OptionKindBoot)
    {
        std::string listing;
        for (const LOAD_OPTION_RECORD& option : *ReadAllLoadOptions(kind))
            listing += (listing.empty() ? "" : " ") + std::to_string(option.OptionNumber) + ":" +
                       Text(option.Description);
        return listing;
    }

private:
    std::vector<DpOwner> paths_;
};

} // namespace boot
