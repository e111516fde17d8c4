#include "standin/storage/fat/name.h"

#include <algorithm>
#include <bit>

#include "standin/support/collation.h"

namespace standin::storage::fat {
namespace {

constexpr WideView kBannedInNames = u"\"*/:<>?\\|";
constexpr WideView kBannedInShortNames = u"+,.;=[]";

// Short names are in the code page of whoever wrote them; 437 is the usual one.
constexpr uint8_t kFirstExtended = 0x80;
constexpr WideView kCodePage437 = u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                  u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                  u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                  u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(kCodePage437.size() == 256 - kFirstExtended);

constexpr char16_t kPadding = 0xFFFF;

using SlotText = std::array<char16_t, LONG_NAME_SLOT::kCharacters>;

bool IsAllowedInName(char16_t c)
{
    return c >= ' ' && c != kPadding && kBannedInNames.find(c) == WideView::npos;
}

bool IsAllowedInShortName(char16_t c)
{
    return c <= '~' && IsAllowedInName(c) && kBannedInShortNames.find(c) == WideView::npos;
}

void AppendField(Name& name, Bytes field, bool inLowerCase)
{
    while (!field.empty() && field.back() == ' ')
        field = field.first(field.size() - 1);
    for (uint8_t byte : field) {
        if (byte == kEscapedDeletedMark)
            byte = kDeletedMark;
        const char16_t c = byte < kFirstExtended ? byte : kCodePage437[byte - kFirstExtended];
        name.Append(inLowerCase ? support::Latin1ToLower(c) : c);
    }
}

// Fills a field of a short name as well as it can, and gives the length used.
size_t FillField(MutableBytes field, WideView text)
{
    std::fill(field.begin(), field.end(), ' ');
    size_t length = 0;
    for (const char16_t c : text) {
        if (c != ' ' && c != '.' && length < field.size())
            field[length++] = IsAllowedInShortName(c) ? CharToUpper(c) : '_';
    }
    return length;
}

// After a few plain numbers the tail is scattered by the name's hash, so that a directory of
// thousands of similar names is not searched for each of "~1" to "~2000".
void AddTail(MutableBytes stem, size_t stemLength, WideView name, unsigned attempt)
{
    constexpr unsigned kPlainAttempts = 4;
    constexpr unsigned kScatteredTails = 999'999;
    unsigned number =
        attempt <= kPlainAttempts ? attempt : (HashName(name) + attempt) % kScatteredTails + 1;

    std::array<uint8_t, kStemLength> tail = {};
    size_t start = tail.size();
    for (; number > 0; number /= 10)
        tail[--start] = '0' + number % 10;
    tail[--start] = '~';
    CopyBytes(stem.subspan(std::min(stemLength, start)), BytesOf(tail).subspan(start));
}

uint8_t ChecksumOf(const ShortName& name)
{
    uint8_t sum = 0;
    for (const uint8_t byte : name)
        sum = std::rotr(sum, 1) + byte;
    return sum;
}

} // namespace

WideView TrimName(WideView name)
{
    name.remove_prefix(std::min(name.find_first_not_of(u' '), name.size()));
    return name.substr(0, name.find_last_not_of(u" .") + 1);
}

bool IsValidName(WideView name)
{
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), IsAllowedInName);
}

bool NamesMatch(WideView a, WideView b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        return support::Latin1ToLower(x) == support::Latin1ToLower(y);
    });
}

// FNV-1a.
uint32_t HashName(WideView name)
{
    constexpr uint32_t kBasis = 0x811C9DC5;
    constexpr uint32_t kPrime = 0x01000193;
    uint32_t hash = kBasis;
    for (const char16_t c : name)
        hash = (hash ^ support::Latin1ToLower(c)) * kPrime;
    return hash;
}

Name DecodeShortName(const ENTRY& entry)
{
    const Bytes extension = BytesOf(entry.Name).subspan(kStemLength);
    Name name;
    AppendField(name, BytesOf(entry.Name).first(kStemLength), entry.CaseFlags & kLowerCaseStem);
    if (extension.front() != ' ')
        name.Append('.');
    AppendField(name, extension, entry.CaseFlags & kLowerCaseExtension);
    return name;
}

std::optional<ShortName> ProposeShortName(WideView name, unsigned attempt)
{
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != WideView::npos && dot > 0;
    ENTRY entry = {};
    const MutableBytes stem = MutableBytesOf(entry.Name).first(kStemLength);
    const size_t stemLength = FillField(stem, hasExtension ? name.substr(0, dot) : name);
    FillField(MutableBytesOf(entry.Name).subspan(kStemLength),
              hasExtension ? name.substr(dot + 1) : WideView());

    if (attempt > 0)
        AddTail(stem, stemLength, name, attempt);
    else if (!NamesMatch(DecodeShortName(entry), name))
        return std::nullopt;
    return entry.Name;
}

size_t CountLongNameSlots(std::span<const ENTRY> slots)
{
    const uint8_t checksum = ChecksumOf(slots.back().Name);
    for (size_t ordinal = 1; ordinal < slots.size() && ordinal <= kMaxLongNameSlots; ordinal++) {
        const ENTRY& candidate = slots[slots.size() - 1 - ordinal];
        const auto slot = std::bit_cast<LONG_NAME_SLOT>(candidate);
        if (!candidate.IsLongName() || slot.Checksum != checksum)
            break;
        if (slot.Ordinal == (ordinal | LONG_NAME_SLOT::kLast))
            return ordinal;
        if (slot.Ordinal != ordinal)
            break;
    }
    return 0;
}

Name DecodeLongName(std::span<const ENTRY> slots)
{
    Name name;
    for (auto stored = slots.rbegin(); stored != slots.rend(); ++stored) {
        const auto slot = std::bit_cast<LONG_NAME_SLOT>(*stored);
        SlotText text;
        ByteWriter(MutableBytesOf(text)).Write(slot.Front).Write(slot.Middle).Write(slot.Back);
        for (const char16_t c : text) {
            if (c == 0)
                return name;
            name.Append(c);
        }
    }
    return name;
}

void EncodeLongName(WideView name, const ShortName& shortName, std::span<ENTRY> slots)
{
    for (size_t ordinal = 1; ordinal <= slots.size(); ordinal++) {
        SlotText text;
        text.fill(kPadding);
        const size_t length = name.copy(text.data(), text.size());
        name.remove_prefix(length);
        if (length < text.size())
            text[length] = 0;

        LONG_NAME_SLOT slot = {.Attributes = kLongNameAttributes,
                               .Checksum = ChecksumOf(shortName)};
        slot.Ordinal = ordinal | (ordinal == slots.size() ? LONG_NAME_SLOT::kLast : 0);
        Bytes rest = BytesOf(text);
        for (const MutableBytes field :
             {MutableBytes(slot.Front), MutableBytes(slot.Middle), MutableBytes(slot.Back)})
            rest = rest.subspan(CopyBytes(field, rest));
        slots[slots.size() - ordinal] = std::bit_cast<ENTRY>(slot);
    }
}

Name DecodeLabel(const ShortName& label)
{
    Name name;
    AppendField(name, label, false);
    return name;
}

std::optional<ShortName> EncodeLabel(WideView label)
{
    ShortName stored;
    if (label.size() > stored.size() || label.starts_with(' ') ||
        !std::all_of(label.begin(), label.end(), IsAllowedInShortName))
        return std::nullopt;
    stored.fill(' ');
    std::transform(label.begin(), label.end(), stored.begin(), CharToUpper<char16_t>);
    return stored;
}

} // namespace standin::storage::fat
