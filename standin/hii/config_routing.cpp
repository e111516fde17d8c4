// The configuration routing protocol: conversions between strings and blocks of bytes.
#include "standin/hii/config_text.h"
#include "standin/hii/protocols.h"

namespace standin::hii {
namespace {

EFI_STATUS BlockToConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* request,
                         const uint8_t* block, size_t blockSize, char16_t** configuration,
                         const char16_t** progress)
{
    if (!progress || !configuration)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    *configuration = nullptr;
    ConfigReader reader(ViewOf(request));
    if (!block || !reader.SkipHeader())
        return EFI_INVALID_PARAMETER;

    WideString answer;
    auto echoWhatWasRead = [&] {
        answer.Append(WideView(*progress, reader.Rest().data()));
        *progress = reader.Rest().data();
    };
    echoWhatWasRead();
    while (!reader.AtEnd()) {
        const size_t offset = TRY(Require(reader.TakeNumber(u"OFFSET"), EFI_INVALID_PARAMETER));
        const size_t width = TRY(Require(reader.TakeNumber(u"WIDTH"), EFI_INVALID_PARAMETER));
        const Bytes value =
            TRY(Require(Slice(BytesAt(block, blockSize), offset, width), EFI_DEVICE_ERROR));
        echoWhatWasRead();
        AppendValue(answer.Append(u"&VALUE="), value);
    }

    *configuration = answer.Release();
    if (*configuration)
        return EFI_SUCCESS;
    *progress = request;
    return EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ConfigToBlock(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* configuration,
                         uint8_t* block, size_t* blockSize, const char16_t** progress)
{
    if (!progress || !blockSize)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    ConfigReader reader(ViewOf(configuration));
    if (!reader.SkipHeader())
        return EFI_INVALID_PARAMETER;

    const MutableBytes room = MutableBytesAt(block, block ? *blockSize : 0);
    const Result<size_t> needed = ApplyElements(reader, room);
    *progress = reader.Rest().data();
    if (!needed)
        return needed.Status();
    if (*needed > room.size()) {
        *blockSize = *needed;
        return EFI_BUFFER_TOO_SMALL;
    }
    *blockSize = *needed > 0 ? *needed - 1 : 0; // UEFI asks for the index of the last byte written
    return EFI_SUCCESS;
}

} // namespace

constinit EFI_HII_CONFIG_ROUTING_PROTOCOL gConfigRouting = {
    .ExtractConfig = Unsupported,
    .ExportConfig = Unsupported,
    .RouteConfig = Unsupported,
    .BlockToConfig = BlockToConfig,
    .ConfigToBlock = ConfigToBlock,
    .GetAltConfig = Unsupported,
};

} // namespace standin::hii
