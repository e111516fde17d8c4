// Prints the first number of its file's name, and installs a PPI of that name for others to need.
#include "base/pool.h"
#include "pei/lib/peim_entry.h"
#include "tests/apps/pei_probes/say.h"

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE file)
{
    const EFI_GUID* name = PoolNew<EFI_GUID>(InvokeGetFileInfo(file)->FileName).release();
    Say("step %d\n", name->Data1);
    return InvokeInstallPpi(*PoolNew<EFI_PEI_PPI_DESCRIPTOR>(DescribePpi(*name)).release());
}
