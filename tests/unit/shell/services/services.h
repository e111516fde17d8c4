// The stand-in's variables, strings, collation and device paths, around a plain table of handles.
#pragma once

#include <gtest/gtest.h>

#include "base/dxe/protocol.h"
#include "tests/unit/shell/support/texts.h"

// Its state is the process's, so there is one for each test.
class ShellServicesTest : public testing::Test {
protected:
    ShellServicesTest();
    ~ShellServicesTest() override;

    static EFI_HANDLE NewHandle(std::initializer_list<PROTOCOL_INTERFACE> protocols);
    static void AddProtocol(EFI_HANDLE handle, PROTOCOL_INTERFACE protocol);
    static void RemoveHandle(EFI_HANDLE handle);

    // As the controller's driver, or for `child`.
    static void Open(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child = nullptr);

    size_t LiveAllocations() const { return firmware_.LiveAllocations; }

private:
    FakeFirmware firmware_;
};
