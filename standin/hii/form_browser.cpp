// The form browser protocol and its extension.
#include "base/dxe/console.h"
#include "base/scope.h"
#include "standin/hii/config_text.h"
#include "standin/hii/protocols.h"
#include "standin/hii/visit.h"

namespace standin::hii {
namespace {

EFI_STATUS SendForm(EFI_FORM_BROWSER2_PROTOCOL*, const EFI_HII_HANDLE* handles, size_t handleCount,
                    const EFI_GUID* formSet, EFI_FORM_ID form,
                    const EFI_SCREEN_DESCRIPTOR* dimensions, EFI_BROWSER_ACTION_REQUEST* request)
{
    if (!handles || handleCount == 0)
        return EFI_INVALID_PARAMETER;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    if (handleCount > 1 || dimensions || !console || !gSystemTable->ConIn)
        return EFI_UNSUPPORTED;
    const SIMPLE_TEXT_OUTPUT_MODE before = *console->Mode;

    Screen screen;
    const Result<STEP> left = Visit::Run(screen, handles[0], formSet, form);

    // A form that we came from draws itself over this one.
    if (screen.Rows() > 0 && !Visit::CurrentFormSet()) {
        gSystemTable->ConOut->SetAttribute(gSystemTable->ConOut, before.Attribute);
        gSystemTable->ConOut->ClearScreen(gSystemTable->ConOut);
        gSystemTable->ConOut->EnableCursor(gSystemTable->ConOut, before.CursorVisible);
    }
    if (request)
        *request = Visit::IsResetRequired() ? EFI_BROWSER_ACTION_REQUEST_RESET
                                            : EFI_BROWSER_ACTION_REQUEST_NONE;
    return left.Status();
}

const STORE* FindStore(const FORM_SET& formSet, const EFI_GUID* guid, const char16_t* name)
{
    for (const STORE& store : formSet.Stores) {
        if ((!guid || store.Guid == *guid) && (!name || store.Name == name))
            return &store;
    }
    return nullptr;
}

EFI_STATUS GetAnswers(const STORE& store, size_t& size, char16_t* results)
{
    WideString text;
    AppendRange(text, 0, store.Answers.Size());
    text.Append(u"&VALUE=");

    // The caller asks for the size first, and the digits are not worth making twice.
    const size_t needed = (text.Length() + 2 * store.Answers.Size() + 1) * sizeof(char16_t);
    if (text && (std::exchange(size, needed) < needed || !results))
        return EFI_BUFFER_TOO_SMALL;
    AppendValue(text, store.Answers.Span());
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    CopyBytes(MutableBytesAt(results, needed), text.TerminatedBytes());
    return EFI_SUCCESS;
}

EFI_STATUS BrowserCallback(EFI_FORM_BROWSER2_PROTOCOL*, size_t* size, char16_t* results,
                           bool retrieve, const EFI_GUID* storeGuid, const char16_t* storeName)
{
    if (!size || (!retrieve && !results))
        return EFI_INVALID_PARAMETER;
    const FORM_SET* formSet = TRY(Require(Visit::CurrentFormSet(), EFI_NOT_READY));
    const STORE* store = TRY(Require(FindStore(*formSet, storeGuid, storeName), EFI_NOT_FOUND));
    if (retrieve)
        return GetAnswers(*store, *size, results);

    ConfigReader reader(ViewOf(results));
    const size_t needed = TRY(ApplyElements(reader, store->Answers.Span()));
    return Require(needed <= store->Answers.Size(), EFI_INVALID_PARAMETER);
}

} // namespace

constinit EFI_FORM_BROWSER2_PROTOCOL gFormBrowser = {SendForm, BrowserCallback};
constinit FORM_BROWSER_EXTENSION_PROTOCOL gFormBrowserExtension = {.QueryResetRequired =
                                                                       Visit::IsResetRequired};

} // namespace standin::hii
