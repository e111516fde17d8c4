#include "base/hii/package_list.h"

#include "base/byte_reader.h"
#include "uefi/hii_string_package.h"

#include <algorithm>

namespace {

// The string tables keep a text that Latin-1 holds as SCSU without tags, which is its Latin-1
// bytes, at half the size of UCS-2. Not every database reads SCSU, so such texts join a list
// widened to UCS-2 blocks.

constexpr bool IsScsuTag(char byte)
{
    return static_cast<uint8_t>(byte) < 0x20 && byte != '\0' && byte != '\t' && byte != '\n' &&
           byte != '\r';
}

// A word at a time: one without a byte below a space holds no tag, and most words are such.
bool HasScsuTag(NarrowView text)
{
    size_t at = 0;
    for (; text.size() - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
        const uint64_t word = LoadUnaligned<uint64_t>(text.data() + at);
        if (WordHasElementBelow<uint8_t>(word, ' ') &&
            std::ranges::any_of(text.substr(at, sizeof(uint64_t)), IsScsuTag))
            return true;
    }
    return std::ranges::any_of(text.substr(at), IsScsuTag);
}

// Reads one block, and gives its text when it is SCSU without tags. From a block it doesn't know,
// it reads to the end.
std::optional<NarrowView> ReadStringBlock(ByteReader& reader)
{
    std::optional<NarrowView> narrow;
    bool known = false;
    switch (*reader.Read<uint8_t>()) {
    case EFI_HII_SIBT_STRING_SCSU:
        narrow = reader.ReadText<char>();
        known = narrow.has_value();
        break;
    case EFI_HII_SIBT_STRING_UCS2:
        known = reader.ReadText<char16_t>().has_value();
        break;
    case EFI_HII_SIBT_SKIP1:
        known = reader.Skip(sizeof(uint8_t));
        break;
    case EFI_HII_SIBT_SKIP2:
        known = reader.Skip(sizeof(uint16_t));
        break;
    default:
        break;
    }
    if (!known)
        reader.Skip(reader.Remaining());
    if (narrow && HasScsuTag(*narrow))
        return std::nullopt;
    return narrow;
}

void WriteWidened(ByteWriter& writer, NarrowView text)
{
    writer.Write(uint8_t{EFI_HII_SIBT_STRING_UCS2});
    char16_t wide[64];
    while (!text.empty()) {
        const size_t count = std::min(text.size(), std::size(wide));
        std::ranges::transform(text.substr(0, count), wide,
                               [](char byte) { return char16_t{static_cast<uint8_t>(byte)}; });
        writer.Write(std::span<const char16_t>(wide, count));
        text.remove_prefix(count);
    }
    writer.Write(u'\0');
}

// Where the blocks of a string package begin; nothing for another kind of package.
std::optional<size_t> StringBlocksOffset(Bytes package)
{
    const auto header = ReadAt<EFI_HII_STRING_PACKAGE_HDR>(package);
    if (!header || header->Header.Type() != EFI_HII_PACKAGE_STRINGS ||
        header->StringInfoOffset < sizeof(EFI_HII_STRING_PACKAGE_HDR) ||
        header->StringInfoOffset > package.size())
        return std::nullopt;
    return header->StringInfoOffset;
}

// Copies one package into the list, or only measures it without a writer. Gives its size there.
size_t CopyIntoList(Bytes package, ByteWriter* writer)
{
    const std::optional<size_t> blocks = StringBlocksOffset(package);
    if (!blocks) {
        if (writer)
            writer->Write(package);
        return package.size();
    }
    // The header's length is known only at the end: the blocks are read once, and it is set then.
    const size_t start = writer ? writer->Offset() : 0;
    if (writer)
        writer->Write(package.first(*blocks));
    size_t size = *blocks;
    ByteReader reader(package.subspan(*blocks));
    while (!reader.AtEnd()) {
        const Bytes block = reader.Rest();
        if (const std::optional<NarrowView> narrow = ReadStringBlock(reader)) {
            size += sizeof(uint8_t) + (narrow->size() + 1) * sizeof(char16_t);
            if (writer)
                WriteWidened(*writer, *narrow);
        } else {
            const Bytes kept = block.first(block.size() - reader.Remaining());
            size += kept.size();
            if (writer)
                writer->Write(kept);
        }
    }
    if (writer)
        WriteAt(writer->Written(), start,
                EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_STRINGS, size));
    return size;
}

// Copies or measures each of the packages laid end to end in `packages`. What doesn't parse as a
// package goes as it is.
size_t CopyAllIntoList(Bytes packages, ByteWriter* writer)
{
    size_t size = 0;
    while (!packages.empty()) {
        const auto header = ReadAt<EFI_HII_PACKAGE_HEADER>(packages);
        size_t length = header ? header->Length() : 0;
        if (length < sizeof(EFI_HII_PACKAGE_HEADER) || length > packages.size())
            length = packages.size();
        size += CopyIntoList(packages.first(length), writer);
        packages = packages.subspan(length);
    }
    return size;
}

// The string tables are packed in the image (tools/string_table.py packs them) as one package of
// a type that UEFI leaves to a firmware's own use, which no database gets to see. After its header
// come the unpacked size, a uint32, and control bytes: one below kFirstRepeat is followed by that
// many plus one bytes to keep; one from kFirstRepeat up repeats (byte - kFirstRepeat + 3) bytes of
// what is unpacked already, from a uint16 distance back.
constexpr uint8_t kPackedPackage = EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN;
constexpr uint8_t kFirstRepeat = 0x80;
constexpr size_t kShortestRepeat = 3;

struct [[gnu::packed]] PACKED_PACKAGE_HEADER {
    EFI_HII_PACKAGE_HEADER Header;
    uint32_t UnpackedSize;
};
static_assert(sizeof(PACKED_PACKAGE_HEADER) == 8);

// The unpacked size of a part that is one packed package; nothing for any other part.
std::optional<size_t> UnpackedSize(Bytes part)
{
    const auto header = ReadAt<PACKED_PACKAGE_HEADER>(part);
    if (!header || header->Header.Type() != kPackedPackage)
        return std::nullopt;
    return header->UnpackedSize;
}

// Fills `out` exactly, or fails.
bool Unpack(Bytes part, MutableBytes out)
{
    ByteReader reader(part);
    const uint32_t length = reader.Read<PACKED_PACKAGE_HEADER>()->Header.Length();
    if (length < sizeof(PACKED_PACKAGE_HEADER) || length != part.size())
        return false;
    size_t made = 0;
    while (const std::optional<uint8_t> control = reader.Read<uint8_t>()) {
        if (*control < kFirstRepeat) {
            const std::optional<Bytes> kept = reader.ReadBytes(*control + size_t{1});
            if (!kept || kept->size() > out.size() - made)
                return false;
            made += CopyBytes(out.subspan(made), *kept);
            continue;
        }
        const std::optional<uint16_t> distance = reader.Read<uint16_t>();
        const size_t count = *control - kFirstRepeat + kShortestRepeat;
        if (!distance || *distance == 0 || *distance > made || count > out.size() - made)
            return false;
        uint8_t* const to = out.data() + made;
        const uint8_t* const from = to - *distance;
        if (*distance >= count)
            MoveBytes(to, from, count);
        else
            for (size_t at = 0; at < count; ++at)
                to[at] = from[at];
        made += count;
    }
    return made == out.size();
}

EFI_HII_HANDLE RegisterUnpacked(const EFI_GUID& listGuid, EFI_HANDLE device,
                                std::initializer_list<Bytes> packages)
{
    constexpr auto kEnd =
        EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_END, sizeof(EFI_HII_PACKAGE_HEADER));
    size_t contents = 0;
    for (const Bytes joined : packages)
        contents += CopyAllIntoList(joined, nullptr);
    EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase();
    if (contents == 0 || !database)
        return nullptr;

    const auto list = PoolArray<uint8_t>::AllocateUncleared(sizeof(EFI_HII_PACKAGE_LIST_HEADER) +
                                                            contents + sizeof(kEnd));
    if (!list)
        return nullptr;
    ByteWriter writer(list.Span());
    writer.Write(EFI_HII_PACKAGE_LIST_HEADER{listGuid, static_cast<uint32_t>(list.Size())});
    for (const Bytes joined : packages)
        CopyAllIntoList(joined, &writer);
    writer.Write(kEnd);

    EFI_HII_HANDLE handle = nullptr;
    const EFI_STATUS status = database->NewPackageList(
        database, OverlayAt<EFI_HII_PACKAGE_LIST_HEADER>(list.Span()), device, &handle);
    return IsError(status) ? nullptr : handle;
}

} // namespace

EFI_HII_HANDLE RegisterHiiPackageList(const EFI_GUID& listGuid, EFI_HANDLE device,
                                      std::initializer_list<Bytes> packages)
{
    if (std::ranges::none_of(packages, [](Bytes part) { return UnpackedSize(part).has_value(); }))
        return RegisterUnpacked(listGuid, device, packages);

    // The parts, packed or not, are laid end to end in one buffer.
    size_t size = 0;
    for (const Bytes part : packages)
        size += UnpackedSize(part).value_or(part.size());
    const auto joined = PoolArray<uint8_t>::AllocateUncleared(size);
    if (!joined)
        return nullptr;
    MutableBytes rest = joined.Span();
    for (const Bytes part : packages) {
        const std::optional<size_t> unpacked = UnpackedSize(part);
        const MutableBytes out = rest.first(unpacked.value_or(part.size()));
        if (!unpacked)
            CopyBytes(out, part);
        else if (!Unpack(part, out))
            return nullptr;
        rest = rest.subspan(out.size());
    }
    return RegisterUnpacked(listGuid, device, {joined.Span()});
}

EFI_STATUS UnregisterHiiPackageList(EFI_HII_HANDLE handle)
{
    EFI_HII_DATABASE_PROTOCOL* database = TRY(Require(HiiDatabase(), EFI_NOT_FOUND));
    return database->RemovePackageList(database, handle);
}
