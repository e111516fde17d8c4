// vol: shows a volume's label and space, and changes the label.
#include "shell/commands/standard/level2/paths.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-d"}, {u"-n", OptionKindValue}};
constexpr size_t kLongestLabel = 11;
constexpr WideView kForbiddenInLabels = u"%^*+=[]|:;\"<>?/ ";

EFI_STATUS CheckLabel(const Call& call, const char16_t* label)
{
    if (call.FlagPresent(u"-d"))
        return call.Refuse(Msg::FlagsConflict, u"-d", u"-n");
    if (!label)
        return call.Refuse(Msg::MissingValue, u"-n");
    if (WideLength(label) > kLongestLabel)
        return call.Refuse(Msg::BadValue, label, u"-n");
    if (WideView(label).find_first_of(kForbiddenInLabels) != WideView::npos)
        return call.InvalidArgument(label);
    return EFI_SUCCESS;
}

EFI_STATUS SetLabel(const File& root, const char16_t* label)
{
    const PoolPtr<EFI_FILE_SYSTEM_INFO> old = TRY(root.Info<EFI_FILE_SYSTEM_INFO>());
    Array<uint8_t> record;
    TRY(Allocated(record.AppendAll(BytesAt(old.get(), EFI_FILE_SYSTEM_INFO::kFixedSize)) &&
                  record.AppendAll(BytesAt(label, WideSize(label)))));
    reinterpret_cast<EFI_FILE_SYSTEM_INFO*>(record.Data())->Size = record.Size();
    return root.Get()->SetInfo(root.Get(), &gFileSystemInfoGuid, record.Size(), record.Data());
}

// A null label stays as it is.
EFI_STATUS ShowOrSetVolumeLabel(const Call& call, WideView rootName, const char16_t* label)
{
    const Result<File> root = OpenVolumeOf(rootName);
    if (!root)
        return call.Fail(EFI_ACCESS_DENIED, Msg::CannotOpenFile, rootName);
    EFI_STATUS result = EFI_SUCCESS;
    if (label && IsError(SetLabel(*root, label)))
        result = call.Fail(EFI_ACCESS_DENIED, Msg::FileAccessError, rootName);

    const auto info = root->Info<EFI_FILE_SYSTEM_INFO>();
    if (!info)
        return call.Fail(info.Status(), Msg::FileError, rootName, info.Status());
    const EFI_FILE_SYSTEM_INFO& volume = **info;
    PrintData(Msg::Volume, ViewOf(volume.VolumeLabel), volume.ReadOnly ? u"r" : u"rw",
              volume.VolumeSize, volume.FreeSpace, volume.BlockSize);
    return result;
}

EFI_STATUS Vol(const Call& call)
{
    const char16_t* typed = call.Operand(0);
    const WideView name = TRY(typed ? typed : RequireCurrentDirectory(call, EFI_NOT_FOUND));
    const WideString root =
        TRY(Allocated(Concat(name.substr(0, name.find_first_of(u":\\")), u":\\")));

    const char16_t* label = call.FlagValue(u"-n");
    if (call.FlagPresent(u"-n"))
        TRY(CheckLabel(call, label));
    return ShowOrSetVolumeLabel(call, root, call.FlagPresent(u"-d") ? u"" : label);
}

} // namespace

const COMMAND kVol = {
    .Name = u"vol",
    .Help = Msg::VolHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Vol,
};

} // namespace shell::level2
