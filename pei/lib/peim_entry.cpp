#include "pei/lib/peim_entry.h"

#include "base/serial.h"

EFI_STATUS PeimImageEntry(EFI_PEI_FILE_HANDLE file, const EFI_PEI_SERVICES** /*services*/)
{
    SerialPortSetup();
    return PeimMain(file);
}
