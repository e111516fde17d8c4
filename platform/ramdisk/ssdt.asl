// An operating system reads the NFIT only when it finds an NVDIMM root device.
DefinitionBlock ("", "SSDT", 2, "KESTRY", "RamDisk ", 1)
{
    Device (\_SB.RDSK)
    {
        Name (_HID, "ACPI0012")
    }
}
