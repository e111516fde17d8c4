// Prints what the HOB list does not show: the platform's settings, and the MTRRs.
#include "base/machine.h"
#include "base/pcd_tokens.h"
#include "pei/lib/peim_entry.h"
#include "tests/apps/pei_probes/say.h"
#include "uefi/pi/pcd.h"

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    // Gives up before the first line is printed when no PPI offers the settings.
    const auto* settings = TRY(Require(LocatePpi<PCD_ACCESS_PPI>(), EFI_NOT_FOUND));
    Say("setting %d = %lx\n", kPcdRuntimePagesBase, settings->Get64(kPcdRuntimePagesBase));
    Say("setting %d = %x\n", kPcdAcpiPmBase, settings->Get16(kPcdAcpiPmBase));
    // Relies on the tokens between these two being consecutive numbers, and reads each of them as
    // 64 bits.
    for (size_t token = kPcdPciIoBase; token <= kPcdPciMmio64Size; token++)
        Say("setting %d = %lx\n", token, settings->Get64(token));

    // The register numbers are printed in decimal, so 0x250 appears as msr 592.
    for (const uint32_t msr : {0x250, 0x259, 0x26F, 0x2FF})
        Say("msr %d = %lx\n", msr, ReadMsr(msr));
    for (uint32_t msr = 0x200; msr < 0x210; msr++)
        Say("msr %d = %lx\n", msr, ReadMsr(msr));
    Say("boot mode %d\n", InvokeGetBootMode());
    return EFI_SUCCESS;
}
