#include "standin/hii/string_package.h"

#include "base/byte_reader.h"
#include "uefi/hii_string_package.h"

namespace standin::hii {

Result<StringPackage> StringPackage::Parse(Bytes package)
{
    ByteReader reader(package);
    const auto header = reader.Read<EFI_HII_STRING_PACKAGE_HDR>();
    const auto language = reader.ReadText<char>();
    if (!header || !language || header->StringInfoOffset < reader.Offset())
        return EFI_INVALID_PARAMETER;

    StringPackage strings = TRY(Create(*language));
    strings.blocks_ =
        TRY(Allocated(PoolArray<uint8_t>::CopyOf(TailOf(package, header->StringInfoOffset))));
    TRY(strings.IndexBlocks());
    return strings;
}

Result<StringPackage> StringPackage::Create(NarrowView language)
{
    StringPackage strings;
    strings.language_ = TRY(Allocated(NarrowString(language)));
    return strings;
}

EFI_STATUS StringPackage::IndexBlocks()
{
    ByteReader reader(blocks_.Span());
    while (const auto block = reader.Read<EFI_HII_STRING_BLOCK>()) {
        std::optional<size_t> ids;
        std::optional<WideView> text;
        switch (*block) {
        case EFI_HII_SIBT_END:
            return EFI_SUCCESS;
        case EFI_HII_SIBT_STRING_UCS2:
            text = reader.ReadText<char16_t>();
            if (text)
                ids = 1;
            break;
        case EFI_HII_SIBT_SKIP1:
            ids = reader.Read<uint8_t>();
            break;
        case EFI_HII_SIBT_SKIP2:
            ids = reader.Read<uint16_t>();
            break;
        default:
            return EFI_UNSUPPORTED;
        }
        if (!ids || LastId() + *ids > UINT16_MAX)
            break;
        TRY(Allocated(texts_.Resize(LastId() + *ids)));
        if (text)
            texts_.Back().View = *text;
    }
    return EFI_INVALID_PARAMETER;
}

std::optional<WideView> StringPackage::Find(size_t id) const
{
    if (id == 0 || id > LastId() || !texts_[id - 1].View.data())
        return std::nullopt;
    return texts_[id - 1].View;
}

EFI_STATUS StringPackage::Set(EFI_STRING_ID id, WideView text)
{
    PoolPtr<char16_t> copy(WideString(text).Release());
    if (!copy || !texts_.Resize(std::max<size_t>(LastId(), id)))
        return EFI_OUT_OF_RESOURCES;
    const WideView view(copy.get(), text.size());
    texts_[id - 1] = {view, std::move(copy)};
    return EFI_SUCCESS;
}

void StringPackage::Blank(EFI_STRING_ID id)
{
    if (!Find(id))
        return;
    WideView& view = texts_[id - 1].View;
    WipeBytes(MutableBytesOf(view));
    view = view.substr(0, 0);
}

size_t StringPackage::Export(MutableBytes buffer) const
{
    ByteWriter writer(buffer);
    size_t size = 0;
    auto put = [&](const auto&... values) {
        (writer.Write(values), ...);
        size += (BytesOf(values).size() + ...);
    };

    EFI_HII_STRING_PACKAGE_HDR header = {.LanguageName = kLanguageNameId};
    put(header, language_.TerminatedBytes());
    header.HdrSize = header.StringInfoOffset = size;

    uint16_t unused = 0;
    for (const TEXT& text : texts_) {
        if (!text.View.data()) {
            unused++;
            continue;
        }
        if (unused > 0)
            put(EFI_HII_SIBT_SKIP2, std::exchange(unused, 0));
        put(EFI_HII_SIBT_STRING_UCS2, text.View, u'\0');
    }
    if (unused > 0)
        put(EFI_HII_SIBT_SKIP2, unused);
    put(EFI_HII_SIBT_END);

    header.Header = EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_STRINGS, size);
    WriteAt(buffer, 0, header);
    return size;
}

} // namespace standin::hii
