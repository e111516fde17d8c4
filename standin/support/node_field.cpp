#include "standin/support/node_field.h"

#include "base/byte_reader.h"
#include "base/device_path.h"
#include "base/format.h"
#include "base/parse.h"

namespace standin::support {
namespace {

// An EISA id packs three letters, five bits each, below the product's number.
constexpr size_t kEisaLetters = 3;
constexpr size_t kEisaIdLength = 7;
constexpr unsigned kBitsPerLetter = 5;
constexpr unsigned kProductShift = 16;

Bytes BytesIn(Bytes node, const FIELD& field)
{
    return node.subspan(field.Offset, field.Size);
}

MutableBytes BytesIn(NodeBytes& node, const FIELD& field)
{
    return node.Span().subspan(field.Offset, field.Size);
}

uint64_t NumberIn(Bytes bytes)
{
    uint64_t value = 0;
    CopyBytes(MutableBytesOf(value), bytes);
    return value;
}

bool TakeHexPrefix(WideView& text)
{
    const bool present = text.starts_with(u"0x") || text.starts_with(u"0X");
    text.remove_prefix(present ? 2 : 0);
    return present;
}

// An empty text is 0.
std::optional<uint64_t> ToNumber(WideView text)
{
    if (text.empty())
        return 0;
    const PARSED_NUMBER number =
        TakeHexPrefix(text) ? WideHexToNative(text) : WideDecimalToNative(text);
    if (text.empty() || IsError(number.Status) || number.End != text.size())
        return std::nullopt;
    return number.Value;
}

bool StoreNumber(std::optional<uint64_t> value, NodeBytes& node, const FIELD& field)
{
    if (!value || *value != (BitField(*value, 0, 8 * field.Size) & field.Mask))
        return false;
    const MutableBytes bytes = BytesIn(node, field);
    CopyBytes(bytes, BytesOf(NumberIn(bytes) | *value));
    return true;
}

void PrintNumber(WideString& text, Bytes node, const FIELD& field, const char* format)
{
    const uint64_t value = NumberIn(BytesIn(node, field)) & field.Mask;
    const auto named = std::ranges::find(field.Names, value, &NAMED_VALUE::Value);
    if (named != field.Names.end())
        text.Append(named->Name);
    else
        AppendFormat(text, format, value);
}

void PrintHex(WideString& text, Bytes node, const FIELD& field)
{
    PrintNumber(text, node, field, "0x%lx");
}

void PrintDecimal(WideString& text, Bytes node, const FIELD& field)
{
    PrintNumber(text, node, field, "%lu");
}

bool ParseNumber(WideView text, NodeBytes& node, const FIELD& field)
{
    for (const NAMED_VALUE& named : field.Names) {
        if (WideCompareUpper(text, named.Name) == 0)
            return StoreNumber(named.Value, node, field);
    }
    return StoreNumber(ToNumber(text), node, field);
}

void PrintEisaId(WideString& text, Bytes node, const FIELD& field)
{
    const uint64_t id = NumberIn(BytesIn(node, field));
    if (BitField(id, 0, kProductShift) == PnpId(0))
        AppendFormat(text, "PNP%04x", id >> kProductShift);
    else
        PrintHex(text, node, field);
}

bool ParseEisaId(WideView text, NodeBytes& node, const FIELD& field)
{
    if (text.size() != kEisaIdLength || CharIsDecimalDigit(text[0]))
        return ParseNumber(text, node, field);

    uint64_t vendor = 0;
    for (const char16_t letter : text.substr(0, kEisaLetters)) {
        if (letter < 'A' || letter > 'Z')
            return false;
        vendor = vendor << kBitsPerLetter | (letter - 'A' + 1);
    }
    const WideView product = text.substr(kEisaLetters);
    return std::ranges::all_of(product, CharIsHexDigit) &&
           StoreNumber(WideHexValue64(product) << kProductShift | vendor, node, field);
}

void PrintGuid(WideString& text, Bytes node, const FIELD& field)
{
    AppendFormat(text, "%g", *ReadAt<EFI_GUID>(node, field.Offset));
}

bool ParseGuid(WideView text, NodeBytes& node, const FIELD& field)
{
    const Result<EFI_GUID> guid = WideTextToGuid(text);
    return guid && text.size() == kGuidTextLength && WriteAt(node.Span(), field.Offset, *guid);
}

void PrintOctets(WideString& text, Bytes node, const FIELD& field)
{
    AppendHexBytes(text, BytesIn(node, field));
}

bool ParseOctets(WideView text, NodeBytes& node, const FIELD& field)
{
    return text.empty() || !IsError(WideHexToByteArray(text, BytesIn(node, field)));
}

void PrintBigEndianHex(WideString& text, Bytes node, const FIELD& field)
{
    PrintOctets(text.Append(u"0x"), node, field);
}

bool ParseBigEndianHex(WideView text, NodeBytes& node, const FIELD& field)
{
    const bool parsed = ParseNumber(text, node, field);
    std::ranges::reverse(BytesIn(node, field));
    return parsed;
}

void PrintEui64(WideString& text, Bytes node, const FIELD& field)
{
    for (size_t i = field.Size; i-- > 0;)
        AppendFormat(text, i > 0 ? "%02x-" : "%02x", node[field.Offset + i]);
}

bool ParseEui64(WideView text, NodeBytes& node, const FIELD& field)
{
    for (size_t i = field.Size; i-- > 0;) {
        const WideView octet = TakeField(text, '-');
        if (octet.empty() || IsError(WideHexToByteArray(octet, BytesIn(node, field).subspan(i, 1))))
            return false;
    }
    return text.empty();
}

void PrintIpAddress(WideString& text, Bytes node, const FIELD& field)
{
    const Bytes address = BytesIn(node, field);
    if (address.size() == sizeof(EFI_IPv4_ADDRESS)) {
        AppendFormat(text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
        return;
    }
    for (size_t i = 0; i < address.size(); i += 2)
        AppendHexBytes(text.Append(i > 0 ? u":" : u""), address.subspan(i, 2));
}

bool ParseIpAddress(WideView text, NodeBytes& node, const FIELD& field)
{
    const auto store = [&](const auto& address) {
        return address && WriteAt(node.Span(), field.Offset, *address);
    };
    if (text.empty())
        return true;
    return field.Size == sizeof(EFI_IPv4_ADDRESS) ? store(WideStringToIpv4Strict(text))
                                                  : store(WideStringToIpv6Strict(text));
}

void PrintMacAddress(WideString& text, Bytes node, const FIELD&)
{
    const MAC_ADDRESS_DEVICE_PATH mac = *ReadAt<MAC_ADDRESS_DEVICE_PATH>(node);
    AppendHexBytes(text, DpMacAddressBytes(mac));
}

void PrintPartitionSignature(WideString& text, Bytes node, const FIELD& field)
{
    const uint8_t type = ReadAt<HARD_DRIVE_DEVICE_PATH>(node)->SignatureType;
    if (type == SIGNATURE_TYPE_GUID)
        PrintGuid(text, node, field);
    else if (type == SIGNATURE_TYPE_MBR)
        AppendFormat(text, "0x%08x", *ReadAt<uint32_t>(node, field.Offset));
    else
        text.Append('0');
}

// The kind of signature, which is parsed first, also tells the kind of partition table.
bool ParsePartitionSignature(WideView text, NodeBytes& node, const FIELD& field)
{
    auto* partition = OverlayAt<HARD_DRIVE_DEVICE_PATH>(node.Span());
    const bool gpt = partition->SignatureType == SIGNATURE_TYPE_GUID;
    partition->MBRType = gpt ? MBR_TYPE_GPT : MBR_TYPE_PCAT;
    return gpt ? ParseGuid(text, node, field)
               : ParseNumber(text, node, {.Offset = field.Offset, .Size = sizeof(uint32_t)});
}

void PrintData(WideString& text, Bytes node, const FIELD& field)
{
    AppendHexBytes(text, TailOf(node, field.Offset));
}

bool ParseData(WideView text, NodeBytes& node, const FIELD& field)
{
    return text.empty() || (node.Resize(field.Offset + text.size() / 2) &&
                            !IsError(WideHexToByteArray(text, TailOf(node.Span(), field.Offset))));
}

void PrintNarrowText(WideString& text, Bytes node, const FIELD& field)
{
    text.Append(Widen(TextIn<char>(TailOf(node, field.Offset))));
}

bool InsertNarrowText(WideView text, NodeBytes& node, size_t offset)
{
    const NarrowString narrow = Narrow(text);
    return narrow && std::ranges::all_of(text, [](char16_t c) { return c <= UINT8_MAX; }) &&
           node.InsertAll(offset, BytesOf(narrow.View()));
}

bool ParseUri(WideView text, NodeBytes& node, const FIELD& field)
{
    return InsertNarrowText(text, node, field.Offset);
}

bool ParseTerminatedText(WideView text, NodeBytes& node, const FIELD& field)
{
    return InsertNarrowText(text, node, field.Offset) && node.Append(0);
}

void PrintSerialNumber(WideString& text, Bytes node, const FIELD& field)
{
    text.Append('"').Append(TextIn<char16_t>(TailOf(node, field.Offset))).Append('"');
}

bool ParseSerialNumber(WideView text, NodeBytes& node, const FIELD&)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return node.AppendAll(BytesOf(text));
}

// The elements of a list lie `stride` bytes apart, from the element's offset to the node's end.
void PrintList(WideString& text, Bytes node, const FIELD& element, size_t stride)
{
    for (size_t skipped = 0; element.Offset + skipped + stride <= node.size(); skipped += stride)
        element.Codec->Print(text.Append(skipped > 0 ? u"," : u""), node.subspan(skipped), element);
}

bool ParseList(WideView text, NodeBytes& node, const FIELD& element, size_t stride)
{
    node.Truncate(element.Offset);
    while (!text.empty()) {
        const FIELD alone = {.Size = element.Size};
        NodeBytes bytes;
        if (!bytes.Resize(stride) || !element.Codec->Parse(TakeField(text, ','), bytes, alone) ||
            !node.AppendAll(bytes.Span()))
            return false;
    }
    return true;
}

void PrintDisplayAddresses(WideString& text, Bytes node, const FIELD& field)
{
    PrintList(text, node, {&kHex, field.Offset, field.Size}, field.Size);
}

bool ParseDisplayAddresses(WideView text, NodeBytes& node, const FIELD& field)
{
    return text.empty() || ParseList(text, node, {&kHex, field.Offset, field.Size}, field.Size);
}

FIELD DnsServerField(bool ipv6)
{
    return {&kIpAddress, sizeof(DNS_DEVICE_PATH),
            static_cast<uint8_t>(ipv6 ? sizeof(EFI_IPv6_ADDRESS) : sizeof(EFI_IPv4_ADDRESS))};
}

void PrintDnsServers(WideString& text, Bytes node, const FIELD&)
{
    PrintList(text, node, DnsServerField(ReadAt<DNS_DEVICE_PATH>(node)->IsIPv6 != 0),
              sizeof(EFI_IP_ADDRESS));
}

bool ParseDnsServers(WideView text, NodeBytes& node, const FIELD&)
{
    const bool ipv6 = text.find(':') != WideView::npos;
    OverlayAt<DNS_DEVICE_PATH>(node.Span())->IsIPv6 = ipv6 ? 1 : 0;
    return ParseList(text, node, DnsServerField(ipv6), sizeof(EFI_IP_ADDRESS));
}

size_t AcpiTextOffset(Bytes node, const FIELD& field)
{
    size_t offset = field.Offset;
    for (size_t i = 0; i < field.Size; i++)
        offset += TextIn<char>(TailOf(node, offset)).size() + 1;
    return offset;
}

void PrintAcpiText(WideString& text, Bytes node, const FIELD& field)
{
    PrintNarrowText(text, TailOf(node, AcpiTextOffset(node, field)), {});
}

// The node starts out with three empty texts.
bool ParseAcpiText(WideView text, NodeBytes& node, const FIELD& field)
{
    return InsertNarrowText(text, node, AcpiTextOffset(node.Span(), field));
}

} // namespace

constexpr CODEC kHex = {PrintHex, ParseNumber};
constexpr CODEC kDecimal = {PrintDecimal, ParseNumber};
constexpr CODEC kEisaId = {PrintEisaId, ParseEisaId};
constexpr CODEC kGuid = {PrintGuid, ParseGuid};
constexpr CODEC kBigEndianHex = {PrintBigEndianHex, ParseBigEndianHex};
constexpr CODEC kEui64 = {PrintEui64, ParseEui64};
constexpr CODEC kIpAddress = {PrintIpAddress, ParseIpAddress};
constexpr CODEC kMacAddress = {PrintMacAddress, ParseOctets};
constexpr CODEC kPartitionSignature = {PrintPartitionSignature, ParsePartitionSignature};
constexpr CODEC kData = {PrintData, ParseData};
constexpr CODEC kUri = {PrintNarrowText, ParseUri, true};
constexpr CODEC kTerminatedText = {PrintNarrowText, ParseTerminatedText};
constexpr CODEC kSerialNumber = {PrintSerialNumber, ParseSerialNumber, true};
constexpr CODEC kDisplayAddresses = {PrintDisplayAddresses, ParseDisplayAddresses, true};
constexpr CODEC kDnsServers = {PrintDnsServers, ParseDnsServers, true};
constexpr CODEC kAcpiText = {PrintAcpiText, ParseAcpiText};

} // namespace standin::support
