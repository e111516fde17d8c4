#include "standin/storage/fat/file_handle.h"

#include "base/dxe/tpl.h"
#include "standin/storage/fat/info.h"
#include "standin/storage/fat/path.h"

namespace standin::storage::fat {
namespace {

constexpr uint64_t kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr uint64_t kCreate = kReadWrite | EFI_FILE_MODE_CREATE;

bool AreValidAttributes(uint64_t attributes)
{
    return (attributes & ~EFI_FILE_VALID_ATTR) == 0;
}

} // namespace

template <auto Method, typename... ARGUMENTS>
EFI_STATUS FileHandle::Guarded(EFI_FILE_PROTOCOL* self, ARGUMENTS... arguments)
{
    TRY(Require(self != nullptr, EFI_INVALID_PARAMETER));
    FileHandle& file = RecordOf<&FileHandle::Protocol>(self);
    const RaisedTpl tpl(TPL_CALLBACK);
    TRY(file.CheckAlive());
    const EFI_STATUS status = (file.*Method)(arguments...);
    file.volume_->Tidy();
    return status;
}

FileHandle::FileHandle(Volume& volume) : volume_(volume.Share())
{
    Protocol = {
        .Revision = EFI_FILE_PROTOCOL_REVISION,
        .Open = Guarded<&FileHandle::Open>,
        .Close = Forward<&FileHandle::Protocol, &FileHandle::Close>,
        .Delete = Forward<&FileHandle::Protocol, &FileHandle::Delete>,
        .Read = Guarded<&FileHandle::Read>,
        .Write = Guarded<&FileHandle::Write>,
        .GetPosition = Guarded<&FileHandle::GetPosition>,
        .SetPosition = Guarded<&FileHandle::SetPosition>,
        .GetInfo = Guarded<&FileHandle::GetInfo>,
        .SetInfo = Guarded<&FileHandle::SetInfo>,
        .Flush = Guarded<&FileHandle::Flush>,
    };
}

Result<EFI_FILE_PROTOCOL*> FileHandle::OpenRoot(Volume& volume)
{
    const RaisedTpl tpl(TPL_CALLBACK);
    PoolPtr<FileHandle> root = TRY(Allocated(PoolNew<FileHandle>(volume)));
    root->node_ = volume.Root().Share();
    root->isWritable_ = true;
    return &root.release()->Protocol;
}

EFI_STATUS FileHandle::CheckAlive() const
{
    TRY(Require(volume_->IsMounted(), EFI_NO_MEDIA));
    return Require(!node_->IsDeleted(), EFI_DEVICE_ERROR);
}

EFI_STATUS FileHandle::CheckWritable() const
{
    TRY(Require(!volume_->IsReadOnly(), EFI_WRITE_PROTECTED));
    return Require(isWritable_, EFI_ACCESS_DENIED);
}

Result<NodeRef> FileHandle::OpenNode(WideView path, uint64_t mode, uint64_t attributes)
{
    PLACE place = TRY(FollowPath(*volume_, *node_, path));
    Result<NodeRef> node = place.Name.empty() ? place.Base->Share() : place.Base->Child(place.Name);
    if (node.Status() == EFI_NOT_FOUND && mode == kCreate && place.Base->IsDirectory()) {
        TRY(Require(IsValidName(place.Name), EFI_INVALID_PARAMETER));
        const bool isDirectory = attributes & EFI_FILE_DIRECTORY;
        return place.Base->CreateChild(place.Name,
                                       attributes | (isDirectory ? 0 : EFI_FILE_ARCHIVE));
    }
    if (node && (mode & EFI_FILE_MODE_WRITE) && ((*node)->Entry().Attributes & EFI_FILE_READ_ONLY))
        return EFI_ACCESS_DENIED;
    return node;
}

EFI_STATUS FileHandle::Open(EFI_FILE_PROTOCOL** file, const char16_t* path, uint64_t mode,
                            uint64_t attributes)
{
    const bool isValidMode = mode == EFI_FILE_MODE_READ || mode == kReadWrite ||
                             (mode == kCreate && AreValidAttributes(attributes));
    TRY(Require(file && path && isValidMode, EFI_INVALID_PARAMETER));
    TRY(Require(mode == EFI_FILE_MODE_READ || !volume_->IsReadOnly(), EFI_WRITE_PROTECTED));

    PoolPtr<FileHandle> opened = TRY(Allocated(PoolNew<FileHandle>(*volume_)));
    opened->node_ = TRY(OpenNode(path, mode, attributes));
    opened->isWritable_ = mode & EFI_FILE_MODE_WRITE;
    *file = &opened.release()->Protocol;
    return EFI_SUCCESS;
}

// The handle is closed even when this reports that data could not be written.
EFI_STATUS FileHandle::Close()
{
    const RaisedTpl tpl(TPL_CALLBACK);
    const PoolPtr<FileHandle> self(this);
    const EFI_STATUS status = volume_->IsMounted() ? volume_->Flush() : EFI_SUCCESS;
    node_.reset();
    volume_->Tidy();
    return isWritable_ ? status : EFI_SUCCESS;
}

EFI_STATUS FileHandle::Delete()
{
    const RaisedTpl tpl(TPL_CALLBACK);
    const bool isDeleted =
        !IsError(CheckAlive()) && !IsError(CheckWritable()) && !IsError(node_->Delete());
    const bool isStored = !IsError(Close());
    return isDeleted && isStored ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
}

EFI_STATUS FileHandle::ReadEntry(size_t& size, void* buffer)
{
    const Directory* contents = TRY(node_->Contents());
    const std::optional<Slot> slot = contents->Next(position_);
    if (!slot) {
        size = 0;
        return EFI_SUCCESS;
    }
    TRY(DescribeFile(*volume_, node_->ChildEntry(*slot), contents->NameAt(*slot), size, buffer));
    position_ = *slot + 1;
    return EFI_SUCCESS;
}

EFI_STATUS FileHandle::Read(size_t* size, void* buffer)
{
    TRY(Require(size && (buffer || *size == 0), EFI_INVALID_PARAMETER));
    if (node_->IsDirectory())
        return ReadEntry(*size, buffer);
    const MutableBytes room = MutableBytesAt(buffer, std::exchange(*size, 0));
    *size = TRY(node_->Read(position_, room));
    position_ += *size;
    return EFI_SUCCESS;
}

EFI_STATUS FileHandle::Write(size_t* size, const void* buffer)
{
    TRY(Require(size && (buffer || *size == 0), EFI_INVALID_PARAMETER));
    const Bytes data = BytesAt(buffer, std::exchange(*size, 0));
    TRY(Require(!node_->IsDirectory(), EFI_UNSUPPORTED));
    TRY(CheckWritable());
    if (!data.empty())
        TRY(node_->Write(position_, data));
    *size = data.size();
    position_ += data.size();
    return EFI_SUCCESS;
}

EFI_STATUS FileHandle::GetPosition(uint64_t* position) const
{
    TRY(Require(position != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(!node_->IsDirectory(), EFI_UNSUPPORTED));
    *position = position_;
    return EFI_SUCCESS;
}

EFI_STATUS FileHandle::SetPosition(uint64_t position)
{
    TRY(Require(!node_->IsDirectory() || position == 0, EFI_UNSUPPORTED));
    position_ = position == EFI_FILE_END_POSITION ? node_->Entry().Size : position;
    return EFI_SUCCESS;
}

EFI_STATUS FileHandle::GetInfo(const EFI_GUID* type, size_t* size, void* buffer)
{
    TRY(Require(type && size, EFI_INVALID_PARAMETER));
    if (*type == gFileInfoGuid)
        return DescribeFile(*volume_, node_->Entry(), node_->OwnName(), *size, buffer);
    if (*type == gFileSystemInfoGuid)
        return DescribeVolume(*volume_, *size, buffer);
    if (*type == gFileSystemVolumeLabelGuid)
        return DescribeLabel(*volume_, *size, buffer);
    return EFI_UNSUPPORTED;
}

// A path that does not begin at the root begins at the file's directory.
EFI_STATUS FileHandle::Rename(WideView path)
{
    const PLACE place = TRY(FollowPath(*volume_, *node_->Parent(), path));
    TRY(Require(IsValidName(place.Name), EFI_ACCESS_DENIED));
    if (place.Base.get() == node_->Parent() && place.Name == WideView(node_->OwnName()))
        return EFI_SUCCESS;
    TRY(CheckWritable());
    return node_->MoveTo(*place.Base, place.Name);
}

// Attributes and times may be changed through any handle, or a read-only file would stay so.
EFI_STATUS FileHandle::SetFileInfo(Bytes record)
{
    const WideView path = TRY(NameInRecord(record, sizeof(EFI_FILE_INFO)));
    const EFI_FILE_INFO& info = ElementsOf<EFI_FILE_INFO>(record).front();
    TRY(Require(AreValidAttributes(info.Attribute) && HasValidTimes(info), EFI_INVALID_PARAMETER));
    const bool keepsKind = ((info.Attribute & EFI_FILE_DIRECTORY) != 0) == node_->IsDirectory();
    TRY(Require(keepsKind && !node_->IsRoot(), EFI_ACCESS_DENIED));
    const ENTRY before = node_->Entry();
    const bool isResized = !node_->IsDirectory() && info.FileSize != before.Size;
    if (isResized)
        TRY(CheckWritable());

    if (!path.empty() && path != WideView(node_->OwnName()))
        TRY(Rename(path));
    if (isResized)
        TRY(node_->Resize(info.FileSize));
    const ENTRY entry = ApplyChanges(node_->Entry(), before, info);
    return BytesEqual(BytesOf(entry), BytesOf(node_->Entry())) ? EFI_SUCCESS
                                                               : node_->Rewrite(entry);
}

EFI_STATUS FileHandle::SetInfo(const EFI_GUID* type, size_t size, const void* buffer)
{
    TRY(Require(type && buffer, EFI_INVALID_PARAMETER));
    TRY(Require(!volume_->IsReadOnly(), EFI_WRITE_PROTECTED));
    const Bytes record = BytesAt(buffer, size);
    if (*type == gFileInfoGuid) {
        TRY(SetFileInfo(record));
    } else if (*type == gFileSystemInfoGuid || *type == gFileSystemVolumeLabelGuid) {
        const WideView label = TRY(NameInRecord(
            record,
            *type == gFileSystemInfoGuid ? offsetof(EFI_FILE_SYSTEM_INFO, VolumeLabel) : 0));
        TRY(volume_->SetLabel(label));
    } else {
        return EFI_UNSUPPORTED;
    }
    return volume_->Flush();
}

EFI_STATUS FileHandle::Flush()
{
    TRY(CheckWritable());
    TRY(volume_->Flush());
    return volume_->Medium().Flush();
}

} // namespace standin::storage::fat
