#include "standin/support/decompress.h"

#include <array>

#include "base/byte_reader.h"
#include "uefi/compression.h"

namespace standin::support {
namespace {

using namespace compression;

// The highest bit of a byte comes first. Behind the end it gives zeros, and tests false.
class BitReader {
public:
    explicit BitReader(Bytes bytes) : bytes_(bytes) {}

    explicit operator bool() const { return position_ <= 8 * bytes_.size(); }

    unsigned Bit()
    {
        const size_t at = position_++;
        return at / 8 < bytes_.size() ? bytes_[at / 8] >> (7 - at % 8) & 1 : 0;
    }

    unsigned Read(unsigned count)
    {
        unsigned value = 0;
        while (count-- > 0)
            value = value << 1 | Bit();
        return value;
    }

private:
    Bytes bytes_;
    size_t position_ = 0;
};

using CODE_LENGTHS = std::array<uint8_t, kCharacters.Symbols>;

// A canonical Huffman code. It is always complete, so any bits decode to a symbol.
class Code {
public:
    // `readLengths(count, lengths)` reads the list that follows a count other than 0.
    bool Read(BitReader& bits, ALPHABET alphabet, auto readLengths)
    {
        counts_ = {};
        const unsigned count = bits.Read(alphabet.CountBits);
        if (count == 0) {
            // The only symbol, which takes no bits.
            counts_[0] = 1;
            symbols_[0] = bits.Read(alphabet.CountBits);
            return symbols_[0] < alphabet.Symbols;
        }
        CODE_LENGTHS lengths = {};
        return count <= alphabet.Symbols && readLengths(count, lengths) &&
               Build(std::span(lengths).first(count));
    }

    unsigned Decode(BitReader& bits) const
    {
        // `rank` is the place of the bits so far among the codes of their length and longer ones.
        unsigned shorter = 0;
        unsigned rank = 0;
        for (unsigned length = 0; rank >= counts_[length]; length++) {
            shorter += counts_[length];
            rank = (rank - counts_[length]) << 1 | bits.Bit();
        }
        return symbols_[shorter + rank];
    }

private:
    bool Build(Bytes lengths)
    {
        size_t used = 0;
        uint32_t covered = 0;
        for (unsigned length = 1; length <= kLongestCode; length++) {
            for (size_t symbol = 0; symbol < lengths.size(); symbol++) {
                if (lengths[symbol] == length) {
                    symbols_[used++] = symbol;
                    counts_[length]++;
                    covered += 1 << (kLongestCode - length);
                }
            }
        }
        return covered == 1 << kLongestCode;
    }

    std::array<uint16_t, kLongestCode + 1> counts_ = {};
    std::array<uint16_t, kCharacters.Symbols> symbols_ = {}; // in the order of their codes
};

bool ReadSmallCode(BitReader& bits, ALPHABET alphabet, Code& code)
{
    return code.Read(bits, alphabet, [&](unsigned count, CODE_LENGTHS& lengths) {
        for (unsigned i = 0; i < count;) {
            unsigned length = bits.Read(kPlainLengthBits);
            while (length >= kFirstUnaryLength && bits.Bit()) {
                if (++length > kLongestCode)
                    return false;
            }
            lengths[i++] = length;
            if (alphabet.SkipsZeros && i == kSkipAfter)
                i += bits.Read(kSkipBits);
        }
        return true;
    });
}

bool ReadCharacterCode(BitReader& bits, Code& code)
{
    Code lengthCode;
    if (!ReadSmallCode(bits, kCodeLengths, lengthCode))
        return false;
    return code.Read(bits, kCharacters, [&](unsigned count, CODE_LENGTHS& lengths) {
        for (unsigned i = 0; i < count;) {
            const unsigned symbol = lengthCode.Decode(bits);
            if (symbol == ShortZeroRun)
                i += bits.Read(kShortRunBits) + kShortRunLeast;
            else if (symbol == LongZeroRun)
                i += bits.Read(kLongRunBits) + kLongRunLeast;
            else
                lengths[i++] = symbol == OneZero ? 0 : symbol - LongZeroRun;
        }
        return true;
    });
}

// `done` counts the bytes of `output` that are restored.
bool DecodeBlock(BitReader& bits, MutableBytes output, size_t& done)
{
    Code characters;
    Code positions;
    unsigned symbols = bits.Read(kBlockCountBits);
    if (symbols == 0 || !ReadCharacterCode(bits, characters) ||
        !ReadSmallCode(bits, kPositions, positions))
        return false;

    for (; symbols > 0 && done < output.size(); symbols--) {
        const unsigned symbol = characters.Decode(bits);
        if (symbol < kFirstMatchSymbol) {
            output[done++] = symbol;
            continue;
        }
        const unsigned width = positions.Decode(bits);
        const size_t distance = 1 + (width == 0 ? 0 : 1 << (width - 1) | bits.Read(width - 1));
        const size_t length = symbol - kFirstMatchSymbol + kShortestMatch;
        if (distance > done || length > output.size() - done)
            return false;
        for (const size_t end = done + length; done < end; done++)
            output[done] = output[done - distance];
    }
    return static_cast<bool>(bits);
}

Result<STREAM_HEADER> HeaderOf(Bytes stream)
{
    const auto header = stream.data() ? ReadAt<STREAM_HEADER>(stream) : std::nullopt;
    if (!header || !FitsWithin(sizeof(*header), header->CompressedSize, stream.size()))
        return EFI_INVALID_PARAMETER;
    return *header;
}

EFI_STATUS GetInfo(EFI_DECOMPRESS_PROTOCOL*, const void* source, uint32_t sourceSize,
                   uint32_t* destinationSize, uint32_t* scratchSize)
{
    TRY(Require(destinationSize && scratchSize, EFI_INVALID_PARAMETER));
    const STREAM_HEADER header = TRY(HeaderOf(BytesAt(source, sourceSize)));
    *destinationSize = header.OriginalSize;
    *scratchSize = 0;
    return EFI_SUCCESS;
}

EFI_STATUS Decompress(EFI_DECOMPRESS_PROTOCOL*, const void* source, uint32_t sourceSize,
                      void* destination, uint32_t destinationSize, void*, uint32_t)
{
    const Bytes stream = BytesAt(source, sourceSize);
    const STREAM_HEADER header = TRY(HeaderOf(stream));
    TRY(Require(destination && header.OriginalSize <= destinationSize, EFI_INVALID_PARAMETER));

    BitReader bits(stream.subspan(sizeof(header), header.CompressedSize));
    const MutableBytes output = MutableBytesAt(destination, header.OriginalSize);
    for (size_t done = 0; done < output.size();)
        TRY(Require(DecodeBlock(bits, output, done), EFI_INVALID_PARAMETER));
    return EFI_SUCCESS;
}

} // namespace

constinit EFI_DECOMPRESS_PROTOCOL gDecompress = {GetInfo, Decompress};

} // namespace standin::support
