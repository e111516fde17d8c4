#include "platform/ramdisk/disk_form.h"

#include "base/dxe/console.h"
#include "bootmanager/explorer/file_explorer.h"
#include "platform/ramdisk/registry.h"

namespace ramdisk {
namespace {

// Gives false, for its caller to return.
bool Complain(Msg message)
{
    (void)PopupUntilEnter(kPopupAttribute,
                          {u"", FetchHiiString(message), FetchHiiString(Msg::PressEnter), u""});
    return false;
}

void RemoveSelectedDisks()
{
    for (RAM_DISK_RECORD& disk : RegisteredRamDisks()) {
        if (disk.FormSelected)
            UnregisterDisk(disk);
    }
}

} // namespace

EFI_STATUS RAM_DISK_CONFIG::RemoveRamDiskForm()
{
    TRY(Withdraw());
    texts_ = {};
    return EFI_SUCCESS;
}

EFI_STATUS RAM_DISK_CONFIG::OnQuestion(const FORM_EVENT& event)
{
    switch (event.Action) {
    case EFI_BROWSER_ACTION_RETRIEVE:
        return OnRetrieve(event);
    case EFI_BROWSER_ACTION_FORM_OPEN:
        TRY(Require(event.Question == Question::FromFile, EFI_UNSUPPORTED));
        RefreshRamDiskList();
        return EFI_SUCCESS;
    case EFI_BROWSER_ACTION_CHANGING:
        if (event.Question == Question::FromFile)
            CreateFromPickedFile();
        return EFI_SUCCESS;
    case EFI_BROWSER_ACTION_CHANGED:
        OnChanged(event);
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS RAM_DISK_CONFIG::OnRetrieve(const FORM_EVENT& event)
{
    if (event.Question == Question::Size)
        event.Value.u64 = size_ = kDefaultSize;
    else if (event.Question == Question::MemoryType)
        event.Value.u8 = inReservedMemory_ = false;
    else
        return EFI_UNSUPPORTED;
    return EFI_SUCCESS;
}

void RAM_DISK_CONFIG::OnChanged(const FORM_EVENT& event)
{
    switch (event.Question) {
    case Question::Size:
        size_ = event.Value.u64;
        break;
    case Question::MemoryType:
        inReservedMemory_ = event.Value.u8 != 0;
        break;
    case Question::Create:
        if (CreateRamDiskFromForm(size_, nullptr))
            event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
        break;
    case Question::Discard:
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
        break;
    case Question::Remove:
        RemoveSelectedDisks();
        RefreshRamDiskList();
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
        break;
    default:
        for (RAM_DISK_RECORD& disk : RegisteredRamDisks()) {
            if (disk.FormQuestionId == event.Question)
                disk.FormSelected = event.Value.u8 != 0;
        }
    }
}

void RAM_DISK_CONFIG::CreateFromPickedFile()
{
    const Result<DpOwner> path = explorer::PickFile();
    if (!path || !*path)
        return;
    const Result<File> file = OpenFileByDp(path->get());
    if (!file)
        return;
    if (const auto information = file->Info())
        CreateRamDiskFromForm((*information)->FileSize, &*file);
    else
        Complain(Msg::NoMemoryForInfo);
}

// A failure has been shown to the user.
bool RAM_DISK_CONFIG::CreateRamDiskFromForm(uint64_t size, const File* contents)
{
    const EFI_MEMORY_TYPE type = inReservedMemory_ ? EfiReservedMemoryType : EfiBootServicesData;
    const auto allocate = contents ? PoolAllocOfType : PoolAllocZeroedOfType;
    PoolPtr<uint8_t> memory(static_cast<uint8_t*>(allocate(type, size)));
    if (!memory)
        return Complain(Msg::NoMemoryForDisk);

    if (contents) {
        const Result<size_t> read = contents->Read({memory.get(), size});
        if (!read || *read != size)
            return Complain(Msg::FileReadError);
    }

    const Result<RAM_DISK_RECORD*> disk =
        RegisterDisk(AddressOf(memory.get()), size, gVirtualDiskGuid, nullptr);
    if (!disk)
        return Complain(Msg::NotRegistered);
    (*disk)->CreatedByForm = std::move(memory);
    RefreshRamDiskList();
    return true;
}

EFI_STATUS RAM_DISK_CONFIG::RefreshRamDiskList()
{
    texts_.Begin(HiiHandle());
    IFR_OPCODE_BUFFER rows;
    size_t number = 0;
    for (RAM_DISK_RECORD& disk : RegisteredRamDisks()) {
        if (Question::FirstDisk + number > Question::LastDisk)
            break;
        disk.FormSelected = false;
        disk.FormQuestionId = Question::FirstDisk + number;
        const EFI_STRING_ID text = TRY(texts_.Add(Format(
            FetchHiiString(Msg::DiskLine), number++, disk.StartingAddress, disk.EndingAddress())));
        AppendIfrCheckbox(rows, {.Id = disk.FormQuestionId,
                                 .Prompt = text,
                                 .Help = Msg::SelectHelp,
                                 .Flags = EFI_IFR_FLAG_CALLBACK});
    }
    return Rewrite(Section::Disks, rows);
}

} // namespace ramdisk
