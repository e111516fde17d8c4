// Asks to be run again in permanent memory, and prints where it runs.
#include "pei/lib/peim_entry.h"
#include "tests/apps/pei_probes/say.h"

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE file)
{
    Say("shadow PEIM at %lx\n", reinterpret_cast<uint64_t>(PeimMain));
    return (*FetchPeiServices())->RegisterForShadow(file);
}
