#include "standin/hii/driver_link.h"

#include "base/hii/config_strings.h"
#include "base/scope.h"
#include "standin/hii/config_text.h"
#include "standin/hii/protocols.h"
#include "standin/hii/translator.h"

namespace standin::hii {

Result<DriverLink> DriverLink::Open(EFI_HII_HANDLE handle, const EFI_GUID* guid)
{
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    DriverLink link;
    link.handle_ = handle;
    link.revision_ = list->Revision;
    link.formSet_ = TRY(ParseFormSet(*list, guid));
    return link;
}

bool DriverLink::IsUpToDate() const
{
    const PACKAGE_LIST* list = FindPackageList(handle_);
    return list && list->Revision == revision_;
}

EFI_STATUS DriverLink::Refresh()
{
    if (IsUpToDate())
        return EFI_SUCCESS;
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle_), EFI_NOT_FOUND));
    FORM_SET updated = TRY(ParseFormSet(*list, &formSet_.Guid));
    updated.KeepAnswersOf(formSet_);
    formSet_ = std::move(updated);
    revision_ = list->Revision;
    return EFI_SUCCESS;
}

EFI_HII_CONFIG_ACCESS_PROTOCOL* DriverLink::Access() const
{
    const PACKAGE_LIST* list = FindPackageList(handle_);
    return list && list->Driver ? ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(list->Driver)
                                : nullptr;
}

Result<WideString> DriverLink::RequestFor(const STORE& store, size_t offset, size_t width) const
{
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle_), EFI_NOT_FOUND));
    WideString request = BuildConfigHeader(&store.Guid, store.Name, list->Driver);
    AppendRange(request.Append(u'&'), offset, width);
    return Allocated(std::move(request));
}

EFI_STATUS DriverLink::Load(const STORE& store, size_t offset, size_t width) const
{
    EFI_HII_CONFIG_ACCESS_PROTOCOL* access = TRY(Require(Access(), EFI_NOT_FOUND));
    const WideString request = TRY(RequestFor(store, offset, width));
    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    TRY(access->ExtractConfig(access, request.CStr(), &progress, &results));
    const WideString configuration = WideString::Adopt(results);

    // Other sets of values, such as defaults, may follow under headers of their own.
    ConfigReader reader(configuration.View().substr(0, configuration.View().find(u"&GUID=")));
    TRY(Require(reader.SkipHeader(), EFI_DEVICE_ERROR));
    const size_t needed = TRY(ApplyElements(reader, store.Answers.Span()));
    return Require(needed <= store.Answers.Size(), EFI_DEVICE_ERROR);
}

EFI_STATUS DriverLink::Save(const STORE& store, size_t offset, size_t width) const
{
    EFI_HII_CONFIG_ACCESS_PROTOCOL* access = TRY(Require(Access(), EFI_NOT_FOUND));
    WideString configuration = TRY(RequestFor(store, offset, width));
    AppendValue(configuration.Append(u"&VALUE="), store.Answers.Span().subspan(offset, width));
    TRY(Require(static_cast<bool>(configuration), EFI_OUT_OF_RESOURCES));
    const char16_t* progress = nullptr;
    return access->RouteConfig(access, configuration.CStr(), &progress);
}

EFI_STATUS DriverLink::LoadStores() const
{
    for (const STORE& store : formSet_.Stores) {
        const EFI_STATUS status = Load(store, 0, store.Answers.Size());
        if (IsError(status) && status != EFI_NOT_FOUND)
            return status;
    }
    return EFI_SUCCESS;
}

EFI_STATUS DriverLink::SaveStores() const
{
    for (const STORE& store : formSet_.Stores)
        TRY(Save(store, 0, store.Answers.Size()));
    return EFI_SUCCESS;
}

EFI_STATUS DriverLink::LoadAnswer(const STATEMENT& question) const
{
    return Load(*formSet_.FindStore(question.Question.VarStoreId), question.Question.VarOffset,
                question.Width);
}

EFI_STATUS DriverLink::SaveAnswer(const STATEMENT& question) const
{
    return Save(*formSet_.FindStore(question.Question.VarStoreId), question.Question.VarOffset,
                question.Width);
}

EFI_STATUS DriverLink::LendText(WideView text)
{
    PACKAGE_LIST* list = TRY(Require(FindPackageList(handle_), EFI_NOT_FOUND));
    if (lentString_ == 0)
        lentString_ = TRY(list->UnusedStringId());
    for (StringPackage& strings : list->Strings) {
        if (!IsKeywordLanguage(strings.Language()))
            TRY(strings.Set(lentString_, text));
    }
    return EFI_SUCCESS;
}

// The text may be a secret, and anybody can export the package list.
void DriverLink::TakeTextBack(EFI_STRING_ID id, MutableBytes answer)
{
    const PACKAGE_LIST* list = FindPackageList(handle_);
    if (!list)
        return;
    if (!answer.empty())
        StoreText(answer, Translator(*list)(id));
    for (StringPackage& strings : list->Strings)
        strings.Blank(lentString_);
}

Result<EFI_BROWSER_ACTION_REQUEST>
DriverLink::Notify(EFI_BROWSER_ACTION action, const STATEMENT& question, MutableBytes answer)
{
    EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
    EFI_HII_CONFIG_ACCESS_PROTOCOL* access =
        question.Has(EFI_IFR_FLAG_CALLBACK) ? Access() : nullptr;
    if (!access)
        return request;

    alignas(uint64_t) EFI_IFR_TYPE_VALUE value = {.ref = question.Target};
    EFI_IFR_TYPE_VALUE* argument = &value;
    if (question.IsList() && !answer.empty()) {
        argument = reinterpret_cast<EFI_IFR_TYPE_VALUE*>(answer.data());
    } else if (question.TakesText()) {
        TRY(LendText(TextIn<char16_t>(answer)));
        value.string = lentString_;
    } else {
        CopyBytes(MutableBytesOf(value), answer);
    }

    const EFI_IFR_TYPE type = question.IsList() ? EFI_IFR_TYPE_BUFFER : question.Type;
    const EFI_STATUS status =
        access->Callback(access, action, question.Question.QuestionId, type, argument, &request);

    const bool mayAnswer =
        action == EFI_BROWSER_ACTION_CHANGING || action == EFI_BROWSER_ACTION_RETRIEVE;
    const MutableBytes reply = mayAnswer && !IsError(status) ? answer : MutableBytes();
    if (question.TakesText())
        TakeTextBack(value.string, reply);
    else if (!question.IsList())
        CopyBytes(reply, BytesOf(value));

    if (IsError(status) && status != EFI_UNSUPPORTED)
        return status;
    return IsError(status) ? EFI_BROWSER_ACTION_REQUEST_NONE : request;
}

} // namespace standin::hii
