#include "shell/commands/diagnostic/debug/compressor.h"

#include <bit>

#include "base/byte_reader.h"
#include "shell/commands/diagnostic/debug/huffman_code.h"
#include "shell/commands/diagnostic/debug/match_tree.h"

namespace shell::debug1 {
namespace {

using namespace compression;

// The highest bit comes first. Bytes that find no room are still counted.
class BitWriter {
public:
    explicit BitWriter(MutableBytes output) : output_(output) {}

    size_t Size() const { return size_; }

    void Emit(unsigned count, unsigned value)
    {
        pending_ = pending_ << count | BitField(value, 0, count);
        for (pendingBits_ += count; pendingBits_ >= 8; pendingBits_ -= 8)
            WriteAt<uint8_t>(output_, size_++, pending_ >> (pendingBits_ - 8));
    }

    void Emit(const HUFFMAN_CODE& code, unsigned symbol)
    {
        Emit(code.Lengths[symbol], code.Codes[symbol]);
    }

private:
    MutableBytes output_;
    size_t size_ = 0;
    uint32_t pending_ = 0;
    unsigned pendingBits_ = 0;
};

// Opens a code's table, and gives the lengths that are still to be written.
Bytes EmitTableStart(BitWriter& bits, const HUFFMAN_CODE& code, ALPHABET alphabet)
{
    bits.Emit(alphabet.CountBits, code.UsedLengths().size());
    if (code.OnlySymbol)
        bits.Emit(alphabet.CountBits, *code.OnlySymbol);
    return code.UsedLengths();
}

void EmitCodeLengthTable(BitWriter& bits, const HUFFMAN_CODE& code, ALPHABET alphabet)
{
    constexpr unsigned kMostSkipped = (1 << kSkipBits) - 1;
    const Bytes lengths = EmitTableStart(bits, code, alphabet);
    for (size_t i = 0; i < lengths.size();) {
        const unsigned length = lengths[i++];
        if (length < kFirstUnaryLength)
            bits.Emit(kPlainLengthBits, length);
        else // ones, and a closing zero
            bits.Emit(kPlainLengthBits + length - kFirstUnaryLength + 1, ~1U);
        if (alphabet.SkipsZeros && i == kSkipAfter) {
            while (i < kSkipAfter + kMostSkipped && code.Lengths[i] == 0)
                i++;
            bits.Emit(kSkipBits, i - kSkipAfter);
        }
    }
}

// Spells lengths in the alphabet kCodeLengths, as calls of `take(symbol, extraBits, extra)`.
void SpellLengths(Bytes lengths, auto take)
{
    constexpr size_t kShortRunMost = kShortRunLeast + (1 << kShortRunBits) - 1;
    size_t zeros = 0;
    for (const uint8_t length : lengths) {
        if (length == 0) {
            zeros++;
            continue;
        }
        for (; zeros > 0 && (zeros < kShortRunLeast || zeros == kShortRunMost + 1); zeros--)
            take(OneZero, 0, 0);
        if (zeros >= kLongRunLeast)
            take(LongZeroRun, kLongRunBits, zeros - kLongRunLeast);
        else if (zeros > 0)
            take(ShortZeroRun, kShortRunBits, zeros - kShortRunLeast);
        zeros = 0;
        take(LongZeroRun + length, 0, 0);
    }
}

void EmitCharLengthTable(BitWriter& bits, const HUFFMAN_CODE& characters)
{
    HUFFMAN_CODE lengthCode;
    SpellLengths(characters.UsedLengths(),
                 [&](unsigned symbol, unsigned, unsigned) { lengthCode.Frequencies[symbol]++; });
    lengthCode.Build();
    EmitCodeLengthTable(bits, lengthCode, kCodeLengths);
    SpellLengths(EmitTableStart(bits, characters, kCharacters),
                 [&](unsigned symbol, unsigned extraBits, unsigned extra) {
                     bits.Emit(lengthCode, symbol);
                     bits.Emit(extraBits, extra);
                 });
}

// Collects symbols until its buffer is full, and then writes them as one block. In the buffer a
// literal takes one byte and a match three; a byte of flags before each eight tells them apart.
class BlockEncoder {
public:
    BlockEncoder(MutableBytes buffer, BitWriter& bits) : buffer_(buffer), bits_(bits) {}

    void QueueLiteral(uint8_t byte) { QueueSymbol(byte); }

    void QueueMatch(size_t length, uint16_t position)
    {
        QueueSymbol(kFirstMatchSymbol + length - kShortestMatch);
        buffer_[flagsAt_] |= 1 << (symbols_ - 1) % kGroup;
        WriteAt(buffer_, used_, position);
        used_ += sizeof(position);
        positions_.Frequencies[std::bit_width(position)]++;
    }

    void FlushBlock()
    {
        characters_.Build();
        positions_.Build();
        bits_.Emit(kBlockCountBits, symbols_);
        EmitCharLengthTable(bits_, characters_);
        EmitCodeLengthTable(bits_, positions_, kPositions);

        ByteReader queue(buffer_.first(used_));
        for (unsigned i = 0, flags = 0; i < symbols_; i++, flags >>= 1) {
            if (i % kGroup == 0)
                flags = *queue.Read<uint8_t>();
            const bool match = flags & 1;
            bits_.Emit(characters_, *queue.Read<uint8_t>() + (match ? kFirstMatchSymbol : 0));
            if (match)
                EmitPosition(*queue.Read<uint16_t>());
        }
        used_ = symbols_ = 0;
    }

private:
    static constexpr size_t kGroup = 8;
    static constexpr size_t kLargestGroup = 3 * kGroup;

    void QueueSymbol(uint16_t symbol)
    {
        if (symbols_ % kGroup == 0) {
            if (used_ >= buffer_.size() - kLargestGroup)
                FlushBlock();
            flagsAt_ = used_++;
            buffer_[flagsAt_] = 0;
        }
        buffer_[used_++] = static_cast<uint8_t>(symbol);
        characters_.Frequencies[symbol]++;
        symbols_++;
    }

    void EmitPosition(uint16_t position)
    {
        const unsigned width = std::bit_width(position);
        bits_.Emit(positions_, width);
        if (width > 1)
            bits_.Emit(width - 1, position);
    }

    MutableBytes buffer_;
    BitWriter& bits_;
    size_t used_ = 0;
    size_t flagsAt_ = 0;
    size_t symbols_ = 0;
    HUFFMAN_CODE characters_;
    HUFFMAN_CODE positions_;
};

// A smaller buffer only makes for shorter blocks, so each try asks for a tenth less.
PoolArray<uint8_t> AllocateSymbolBuffer()
{
    constexpr size_t kLargestBuffer = 16 * kKiB;
    constexpr size_t kSmallestBuffer = 4 * kKiB;
    for (size_t size = kLargestBuffer; size >= kSmallestBuffer; size = size / 10 * 9) {
        if (auto buffer = PoolArray<uint8_t>::AllocateUncleared(size))
            return buffer;
    }
    return {};
}

// A match gives way when the next position has a longer one.
void RunCompressor(MatchTree& tree, BlockEncoder& blocks)
{
    while (!tree.AtEnd()) {
        const uint8_t byte = tree.Byte();
        const size_t length = tree.ClippedMatchLength();
        const uint16_t position = tree.MatchDistanceLessOne();
        tree.AdvanceWindow();
        if (tree.ClippedMatchLength() > length || length < kShortestMatch) {
            blocks.QueueLiteral(byte);
            continue;
        }
        blocks.QueueMatch(length, position);
        for (size_t i = 1; i < length; i++)
            tree.AdvanceWindow();
    }
    blocks.FlushBlock();
}

} // namespace

Result<size_t> CompressUefiStream(Bytes source, MutableBytes destination)
{
    const auto tree = TRY(Allocated(PoolNew<MatchTree>(source)));
    const PoolArray<uint8_t> buffer = TRY(Allocated(AllocateSymbolBuffer()));
    BitWriter bits(TailOf(destination, sizeof(STREAM_HEADER)));
    BlockEncoder blocks(buffer, bits);
    RunCompressor(*tree, blocks);
    bits.Emit(7, 0); // completes the last byte
    bits.Emit(8, 0);

    const uint32_t compressedSize = TRY(NativeToUint32Checked(bits.Size()));
    const uint32_t originalSize = TRY(NativeToUint32Checked(source.size()));
    WriteAt(destination, 0, STREAM_HEADER{compressedSize, originalSize});
    return sizeof(STREAM_HEADER) + bits.Size();
}

} // namespace shell::debug1
