#include "bootmanager/explorer/file_explorer.h"

#include "base/hii/form_driver.h"
#include "base/hii/row_texts.h"
#include "base/scope.h"
#include "bootmanager/explorer/file_menu.h"
#include "bootmanager/explorer/pages_form.h"

namespace explorer {
namespace {

// The browser shows one form throughout. Each listing has new question ids, so that the highlight
// does not stay where it was and an id of the last listing names no entry of this one.
constexpr size_t kFirstNewFileId = 0x5000;
constexpr size_t kFirstNewFolderId = 0x6000;
constexpr size_t kNewItemIds = 0x1000;
constexpr size_t kFirstEntryId = 0x8000;
constexpr size_t kEntryIds = 0x8000;
constexpr size_t kLeastIdStep = 200;

// What lasts for one PickFile.
struct VISIT {
    const FILE_REQUEST& Request;
    FILE_MENU Menu;
    size_t ListingBase = 0;
    DpOwner Remembered;
    WideString NewFileName;
    WideString NewFolderName;

    const FILE_MENU_ENTRY* EntryOf(EFI_QUESTION_ID question) const
    {
        const size_t index = (question - ListingBase) % kEntryIds;
        return index < Menu.Entries.Size() ? &Menu.Entries[index] : nullptr;
    }
};

class FileExplorer final : public FormDriver {
public:
    constexpr FileExplorer() : FormDriver(gFormSet) {}

    Result<DpOwner> Pick(const FILE_REQUEST& request);

    void Remove()
    {
        Withdraw();
        texts_ = {};
    }

private:
    EFI_STATUS UpdateFileExplorerPage(FILE_MENU menu);

    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;
    EFI_STATUS OnEntry(const FORM_EVENT& event);
    EFI_STATUS OnNewItemQuestion(const FORM_EVENT& event);
    EFI_STATUS CreateNewFileOrFolder(const WideString& name, uint64_t attributes);

    VISIT* visit_ = nullptr;
    size_t listings_ = 0;
    RowTexts texts_;
};

constinit FileExplorer gExplorer;

IFR_QUESTION Row(size_t id, IFR_TEXT prompt, IFR_TEXT help = Msg::Blank)
{
    return {id, prompt, help, EFI_IFR_FLAG_CALLBACK};
}

Result<FILE_MENU> FirstMenu(const FILE_REQUEST& request)
{
    if (!request.RootDirectory)
        return FileExplorerFindVolumes();
    const FILE_CONTEXT root = TRY(DirectoryOfPath(request.RootDirectory));
    return FileExplorerFindFiles(root, request.FileType);
}

Result<DpOwner> FileExplorer::Pick(const FILE_REQUEST& request)
{
    TRY(Require(!visit_, EFI_ALREADY_STARTED));
    VISIT visit = {request};
    const ScopedValue visiting(visit_, &visit);
    FILE_MENU menu = TRY(FirstMenu(request));
    TRY(UpdateFileExplorerPage(std::move(menu)));

    // What was picked or created counts, however the browser ends.
    (void)Show();
    return std::move(visit.Remembered);
}

EFI_STATUS FileExplorer::UpdateFileExplorerPage(FILE_MENU menu)
{
    menu.Entries.Truncate(kEntryIds);
    const size_t base = visit_->ListingBase + std::max(kLeastIdStep, visit_->Menu.Entries.Size());

    IFR_OPCODE_BUFFER rows;
    if (menu.Directory.Device && !menu.Entries.IsEmpty()) {
        const size_t serial = listings_++ % kNewItemIds;
        AppendIfrGoto(rows, Row(kFirstNewFileId + serial, Msg::NewFile, Msg::NewFileHelp),
                      Form::NewFile);
        AppendIfrGoto(rows, Row(kFirstNewFolderId + serial, Msg::NewFolder, Msg::NewFolderHelp),
                      Form::NewFolder);
        AppendIfrText(rows, Msg::Blank, Msg::Blank);
    }

    texts_.Begin(HiiHandle());
    for (size_t serial = base; const FILE_MENU_ENTRY& entry : menu.Entries) {
        const EFI_STRING_ID text = TRY(texts_.Add(entry.DisplayText));
        const IFR_QUESTION row = Row(kFirstEntryId + serial++ % kEntryIds, text);
        if (entry.Context.IsDir)
            AppendIfrGoto(rows, row, Form::Listing);
        else
            AppendIfrAction(rows, row);
    }
    TRY(Rewrite(Section::Entries, rows));
    visit_->Menu = std::move(menu);
    visit_->ListingBase = base;
    return EFI_SUCCESS;
}

EFI_STATUS FileExplorer::OnQuestion(const FORM_EVENT& event)
{
    const bool changed = event.Action == EFI_BROWSER_ACTION_CHANGED;
    TRY(Require(visit_ && (changed || event.Action == EFI_BROWSER_ACTION_CHANGING),
                EFI_UNSUPPORTED));
    if (event.Question >= kFirstEntryId)
        return OnEntry(event);
    return changed ? OnNewItemQuestion(event) : EFI_SUCCESS;
}

EFI_STATUS FileExplorer::OnEntry(const FORM_EVENT& event)
{
    const FILE_MENU_ENTRY* entry =
        TRY(Require(visit_->EntryOf(event.Question), EFI_INVALID_PARAMETER));
    visit_->Remembered = TRY(Allocated(entry->Context.Path()));

    if (event.Action == EFI_BROWSER_ACTION_CHANGED) {
        const CHOOSE_FILE_HANDLER handler = visit_->Request.Handler;
        if (!handler || handler(visit_->Remembered.get()))
            event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
    } else if (entry->Context.IsDir) {
        FILE_MENU menu = TRY(FileExplorerFindFiles(entry->Context, visit_->Request.FileType));
        TRY(UpdateFileExplorerPage(std::move(menu)));
    }
    return EFI_SUCCESS;
}

EFI_STATUS FileExplorer::OnNewItemQuestion(const FORM_EVENT& event)
{
    switch (event.Question) {
    case Question::FileName:
    case Question::FolderName: {
        WideString& name =
            event.Question == Question::FileName ? visit_->NewFileName : visit_->NewFolderName;
        name = FetchHiiString({HiiHandle(), event.Value.string});
        return name ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }
    case Question::CreateFile:
        CreateNewFileOrFolder(visit_->NewFileName, 0);
        break;
    case Question::CreateFolder:
        CreateNewFileOrFolder(visit_->NewFolderName, EFI_FILE_DIRECTORY);
        break;
    case Question::DiscardFile:
    case Question::DiscardFolder:
        break;
    default:
        return EFI_SUCCESS;
    }
    event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
    return EFI_SUCCESS;
}

// In the directory that is listed. After a failure the remembered path is still the old one.
EFI_STATUS FileExplorer::CreateNewFileOrFolder(const WideString& name, uint64_t attributes)
{
    const FILE_CONTEXT& directory = visit_->Menu.Directory;
    TRY(Require(!name.IsEmpty(), EFI_INVALID_PARAMETER));
    const FILE_CONTEXT item = {directory.Device, JoinAndCleanPath(directory.FileName, name)};
    DpOwner path = TRY(Allocated(item.Path()));
    TRY(OpenFileByDp(path.get(), kFileCreate, attributes));
    visit_->Remembered = std::move(path);
    return EFI_SUCCESS;
}

} // namespace

Result<DpOwner> PickFile(const FILE_REQUEST& request)
{
    return gExplorer.Pick(request);
}

EFI_STATUS FileExplorerConstructor()
{
    const EFI_STATUS status = gExplorer.Publish({.VendorGuid = gThisImage.FileGuid});
    return status == EFI_ALREADY_STARTED ? EFI_SUCCESS : status;
}

void FileExplorerDestructor()
{
    gExplorer.Remove();
}

} // namespace explorer
