// A load option in memory, and the variable ("Boot0001") that stores it.
#pragma once

#include "base/dxe/device_path.h"
#include "uefi/load_option.h"

namespace boot {

enum LOAD_OPTION_KIND : uint32_t {
    OptionKindDriver,
    OptionKindSysPrep,
    OptionKindBoot,
    OptionKindPlatformRecovery,
};

constexpr size_t kUnassignedNumber = 0x10000;

struct LOAD_OPTION_RECORD {
    size_t OptionNumber = kUnassignedNumber;
    LOAD_OPTION_KIND OptionKind = OptionKindBoot;
    uint32_t Attributes = 0;
    WideString Description;
    DpOwner FilePath;
    PoolArray<uint8_t> OptionalData;

    // What the last attempt to boot it came to. Until the image has Started, EFI_OUT_OF_RESOURCES
    // with an UnaffordableSize says that its file, or the image made of it, did not fit in memory,
    // and EFI_LOAD_ERROR that what was found held no bootable image.
    EFI_STATUS Status = EFI_SUCCESS;
    PoolArray<uint8_t> ExitData;
    bool Started = false;
    uint64_t UnaffordableSize = 0;

    // Why the image never started, beyond its status.
    bool DidNotFitInMemory() const
    {
        return !Started && Status == EFI_OUT_OF_RESOURCES && UnaffordableSize != 0;
    }
    bool HeldNoBootableImage() const { return !Started && Status == EFI_LOAD_ERROR; }

    bool IsActive() const { return (Attributes & LOAD_OPTION_ACTIVE) != 0; }
    bool IsInBootCategory() const
    {
        return (Attributes & LOAD_OPTION_CATEGORY) == LOAD_OPTION_CATEGORY_BOOT;
    }
};

using LoadOptions = Array<LOAD_OPTION_RECORD>;

// A load option whose parts are borrowed.
struct LOAD_OPTION_VIEW {
    size_t OptionNumber = kUnassignedNumber;
    LOAD_OPTION_KIND OptionKind = OptionKindBoot;
    uint32_t Attributes = 0;
    WideView Description;
    DpView FilePath = nullptr;
    Bytes OptionalData;
};

// Copies the parts. EFI_INVALID_PARAMETER for an unknown kind, or a path that is null or not valid.
Result<LOAD_OPTION_RECORD> InitLoadOptionRecord(const LOAD_OPTION_VIEW& parts);

// Equal in all but the number.
bool LoadOptionsMatch(const LOAD_OPTION_RECORD& a, const LOAD_OPTION_RECORD& b);
const LOAD_OPTION_RECORD* FindMatchingLoadOption(const LOAD_OPTION_RECORD& key,
                                                 const LoadOptions& options);

// The whole optional data of an option that was made for a device, not by the user.
inline constexpr EFI_GUID gAutoCreatedOptionGuid = "8108ac4e-9f11-4d59-850e-e21a522c59b2"_guid;

inline bool IsAutoCreatedBootOption(const LOAD_OPTION_RECORD& option)
{
    return BytesEqual(option.OptionalData, BytesOf(gAutoCreatedOptionGuid));
}

struct LOAD_OPTION_NAME {
    LOAD_OPTION_KIND Kind;
    uint16_t Number;
};

// The prefix of a kind and four upper-case hexadecimal digits.
std::optional<LOAD_OPTION_NAME> ParseLoadOptionName(WideView name);

class LoadOptionVariableName {
public:
    LoadOptionVariableName(LOAD_OPTION_KIND kind, size_t number);
    operator const char16_t*() const { return text_; }

private:
    char16_t text_[21];
};

// The parts of a variable's contents, or nothing when they are malformed. The path is null when
// its length is given as 0.
std::optional<LOAD_OPTION_VIEW> SplitLoadOptionVariable(Bytes contents);

// The same for an option that is to be used, and so must have a path.
std::optional<LOAD_OPTION_VIEW> CheckLoadOptionVariable(Bytes contents);

// EFI_INVALID_PARAMETER for a bad name or bad contents.
Result<LOAD_OPTION_RECORD> LoadOptionFromGlobalVariable(const char16_t* name);

// A recovery option is volatile, and is locked where the firmware can do that.
EFI_STATUS WriteLoadOptionVariable(const LOAD_OPTION_RECORD& option);

// The same under another number than the record's own.
EFI_STATUS WriteLoadOptionVariable(const LOAD_OPTION_RECORD& option, size_t number);

} // namespace boot
