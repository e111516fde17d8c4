#include "platform/config/resolution_form.h"

#include "base/dxe/tpl.h"
#include "base/format.h"

namespace platform_config {
namespace {

constexpr char16_t kResolutionFormat[] = u"%Ldx%Ld";

Result<PoolArray<PLATFORM_CONFIG_RECORD>> QueryModes(EFI_GRAPHICS_OUTPUT_PROTOCOL& adapter)
{
    TRY(Require(adapter.Mode->MaxMode > 0, EFI_NOT_FOUND));
    auto modes = TRY(Allocated(PoolArray<PLATFORM_CONFIG_RECORD>::Allocate(adapter.Mode->MaxMode)));
    for (uint32_t number = 0; number < modes.Size(); number++) {
        size_t size = 0;
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
        TRY(adapter.QueryMode(&adapter, number, &size, &information));
        const PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> mode(information);
        modes[number] = {mode->HorizontalResolution, mode->VerticalResolution};
    }
    return modes;
}

} // namespace

EFI_STATUS ResolutionForm::Start()
{
    TRY(Publish({.VendorGuid = gThisImage.FileGuid,
                 .Handle = gImageHandle,
                 .ListGuid = &gThisImage.FileGuid}));

    // The first notification comes at once, and closes the event if an adapter is there already.
    const RaisedTpl untilEventIsKept(TPL_CALLBACK);
    Result<Event> arrival =
        Event::OnProtocol(EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid,
                          Calling<&ResolutionForm::OnGraphicsOutputReady>(TPL_CALLBACK, *this),
                          &graphicsRegistration_);
    if (!arrival) {
        Withdraw();
        return arrival.Status();
    }
    graphicsArrival_ = std::move(*arrival);
    return EFI_SUCCESS;
}

EFI_STATUS ResolutionForm::Stop()
{
    TRY(Withdraw());
    graphicsArrival_.Close();
    modes_ = {};
    return EFI_SUCCESS;
}

void ResolutionForm::OnGraphicsOutputReady()
{
    void* adapter = nullptr;
    while (!IsError(gBootServices->LocateProtocol(&EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid,
                                                  graphicsRegistration_, &adapter))) {
        if (!IsError(OfferModesOf(*static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(adapter))))
            return graphicsArrival_.Close();
    }
}

EFI_STATUS ResolutionForm::OfferModesOf(EFI_GRAPHICS_OUTPUT_PROTOCOL& adapter)
{
    PoolArray<PLATFORM_CONFIG_RECORD> modes = TRY(QueryModes(adapter));
    IFR_OPCODE_BUFFER options;
    for (size_t index = 0; index < modes.Size(); index++) {
        char16_t text[kResolutionTextSize];
        WideFormat(text, kResolutionFormat, modes[index].HorizontalResolution,
                   modes[index].VerticalResolution);
        const EFI_STRING_ID id = TRY(Allocated(StoreHiiString({HiiHandle(), kNewString}, text)));
        AppendIfrOneOfOption(options,
                             {.Text = id, .Type = EFI_IFR_TYPE_NUM_SIZE_32, .Value = index});
    }

    constexpr IFR_QUESTION kChange = {
        .Id = Question::Change,
        .Prompt = Msg::Change,
        .Help = Msg::ChangeHelp,
        .Store = kStoreId,
        .Offset = offsetof(MAIN_FORM_STATE, NextPreferredResolution),
    };
    IFR_OPCODE_BUFFER rows;
    AppendIfrOneOf(rows, kChange, EFI_IFR_TYPE_NUM_SIZE_32, options);
    TRY(Rewrite(Section::Modes, rows));
    modes_ = std::move(modes);
    return EFI_SUCCESS;
}

EFI_STATUS ResolutionForm::Load(MAIN_FORM_STATE& state)
{
    const Result<PLATFORM_CONFIG_RECORD> preference = ReadPreference();
    if (preference.Status() == EFI_NOT_FOUND)
        return WideCopyChecked(state.CurrentPreferredResolution, u"Unset");
    if (!preference)
        return preference.Status();

    WideFormat(state.CurrentPreferredResolution, kResolutionFormat,
               preference->HorizontalResolution, preference->VerticalResolution);
    const PLATFORM_CONFIG_RECORD* mode = std::find(modes_.begin(), modes_.end(), *preference);
    if (mode != modes_.end())
        state.NextPreferredResolution = mode - modes_.begin();
    return EFI_SUCCESS;
}

EFI_STATUS ResolutionForm::Save(MAIN_FORM_STATE& state, const CONFIG_ROUTE&)
{
    TRY(Require(state.NextPreferredResolution < modes_.Size(), EFI_INVALID_PARAMETER));
    return WritePreference(modes_[state.NextPreferredResolution]);
}

EFI_STATUS ResolutionForm::OnQuestion(const FORM_EVENT& event)
{
    if (event.Action != EFI_BROWSER_ACTION_CHANGED)
        return EFI_UNSUPPORTED;
    if (event.Question == Question::Commit)
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
    else if (event.Question == Question::Discard)
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
    return EFI_SUCCESS;
}

} // namespace platform_config
