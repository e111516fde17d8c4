// The token numbers of the platform's settings. Their types and defaults are in platform/pcd.
#pragma once

#include <cstddef>

enum PCD_TOKEN : size_t {
    // Served from the PEI phase on.
    kPcdRuntimePagesBase = 2,
    kPcdMaxLogicalProcessors = 9,
    kPcdAcpiPmBase = 10,
    kPcdPciIoBase = 11,
    kPcdPciIoSize = 12,
    kPcdPciMmio32Base = 13,
    kPcdPciMmio32Size = 14,
    kPcdPciMmio64Base = 15,
    kPcdPciMmio64Size = 16,

    // Served in the DXE phase.
    kPcdConsoleColumns = 21,
    kPcdConsoleRows = 22,
    kPcdSetupHorizontalResolution = 30,
    kPcdSetupVerticalResolution = 31,
    kPcdTestKeyUsed = 35,
    kPcdVideoHorizontalResolution = 36,
    kPcdVideoVerticalResolution = 37,
    kPcdBootTimeout = 38,
    kPcdVideoResolutionSource = 42,
};
