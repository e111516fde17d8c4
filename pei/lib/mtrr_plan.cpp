// The address space is cut into segments, and each segment into aligned blocks of one type. The
// blocks' borders are the vertices of a graph. An edge stands for one MTRR over the blocks that it
// spans, together with the MTRRs that carve other types out of it, and weighs as many MTRRs as that
// takes. The lightest path across the segment is its plan.
#include "pei/lib/mtrr_plan.h"

#include <algorithm>
#include <bit>

namespace pei {
namespace {

using enum CACHE_TYPE;

constexpr uint8_t kUnreachable = 255;

struct MTRR_VERTEX {
    uint64_t Address;
    uint64_t Alignment;
    uint64_t Length;
    CACHE_TYPE Type;
    uint8_t Weight;    // of the lightest path that leads here
    uint16_t Previous; // the vertex before this one on that path
};
static_assert(sizeof(MTRR_VERTEX) == 32);

// One bit for each type.
using TypeSet = uint8_t;

constexpr TypeSet SetOf(auto... types)
{
    return static_cast<TypeSet>((... | (1U << static_cast<unsigned>(types))));
}

// The type that gives way to all the others.
constexpr CACHE_TYPE LowestType(TypeSet types)
{
    return static_cast<CACHE_TYPE>(std::bit_width(types) - 1);
}

// The types whose MTRRs may overlap those of the first range with a defined result.
TypeSet CompatibleTypeMask(std::span<const MTRR_RANGE> ranges)
{
    const CACHE_TYPE type = ranges[ranges[0].Type == Uncacheable && ranges.size() > 1 ? 1 : 0].Type;
    if (type == WriteBack || type == WriteThrough)
        return SetOf(Uncacheable, WriteThrough, WriteBack);
    return SetOf(Uncacheable, type);
}

uint8_t Saturated(size_t weight)
{
    return static_cast<uint8_t>(std::min<size_t>(weight, kUnreachable - 1));
}

class SegmentGraph {
public:
    SegmentGraph(CACHE_TYPE defaultType, std::span<MTRR_VERTEX> vertices, uint8_t* weights)
        : defaultType_(defaultType), vertices_(vertices), weights_(weights)
    {}

    EFI_STATUS Plan(RangeList& mtrrs)
    {
        AddNeighbourEdges();
        // Three-type edges are weighed by paths over the two-type ones.
        AddDirectCovers(2);
        AddDirectCovers(3);
        return CollectLeastPath(0, vertices_.size() - 1, false, mtrrs);
    }

private:
    // The MTRRs that the edge takes when nothing else covers it.
    uint8_t& Mandatory(size_t start, size_t stop)
    {
        return weights_[start * vertices_.size() + stop];
    }

    // One more when the edge has the default type, which needs an MTRR only under another's cover.
    uint8_t& Optional(size_t start, size_t stop)
    {
        return weights_[stop * vertices_.size() + start];
    }

    uint64_t Distance(size_t start, size_t stop) const
    {
        return vertices_[stop].Address - vertices_[start].Address;
    }

    TypeSet TypesBetween(size_t start, size_t stop) const
    {
        TypeSet types = 0;
        for (const MTRR_VERTEX& vertex : vertices_.subspan(start, stop - start))
            types |= SetOf(vertex.Type);
        return types;
    }

    void SetEdge(size_t start, size_t stop, CACHE_TYPE cover, size_t carved)
    {
        Optional(start, stop) = cover == defaultType_ ? 1 : 0;
        Mandatory(start, stop) = Saturated(carved + 1 - Optional(start, stop));
    }

    void AddNeighbourEdges()
    {
        FillBytes(weights_, vertices_.size() * vertices_.size(), kUnreachable);
        for (size_t start = 0; start + 1 < vertices_.size(); start++)
            SetEdge(start, start + 1, vertices_[start].Type, 0);
    }

    void AddDirectCovers(int typeCount)
    {
        for (size_t start = 0; start < vertices_.size(); start++) {
            for (size_t stop = start + 2; stop < vertices_.size(); stop++) {
                const uint64_t length = Distance(start, stop);
                if (length > vertices_[start].Alignment)
                    break;
                if (std::has_single_bit(length) &&
                    std::popcount(TypesBetween(start, stop)) == typeCount)
                    AddSubtractivePath(start, stop);
            }
        }
    }

    void AddSubtractivePath(size_t start, size_t stop)
    {
        const CACHE_TYPE cover = LowestType(TypesBetween(start, stop));
        size_t carved = 0;
        ForEachPrecedentRun(start, stop, cover, [&](size_t runStart, size_t runStop) {
            carved += FindLeastPath(runStart, runStop, true);
            return EFI_SUCCESS;
        });
        SetEdge(start, stop, cover, carved);
    }

    // Visits each longest run of blocks that take precedence over `cover`, until a visit fails.
    EFI_STATUS ForEachPrecedentRun(size_t start, size_t stop, CACHE_TYPE cover, auto visit)
    {
        size_t runStart = start;
        for (size_t vertex = start; vertex <= stop; vertex++) {
            if (vertex < stop && vertices_[vertex].Type != cover)
                continue;
            if (runStart < vertex)
                TRY(visit(runStart, vertex));
            runStart = vertex + 1;
        }
        return EFI_SUCCESS;
    }

    // Edges only lead upwards, so one sweep settles every vertex. The start keeps its Previous,
    // which the walk along an enclosing path still needs.
    uint8_t FindLeastPath(size_t start, size_t stop, bool covered)
    {
        vertices_[start].Weight = 0;
        for (size_t to = start + 1; to <= stop; to++) {
            vertices_[to].Weight = kUnreachable;
            for (size_t from = start; from < to; from++) {
                if (Mandatory(from, to) == kUnreachable)
                    continue;
                const size_t edge = Mandatory(from, to) + (covered ? Optional(from, to) : 0);
                const uint8_t offer = Saturated(vertices_[from].Weight + edge);
                if (offer <= vertices_[to].Weight) {
                    vertices_[to].Weight = offer;
                    vertices_[to].Previous = static_cast<uint16_t>(from);
                }
            }
        }
        return vertices_[stop].Weight;
    }

    EFI_STATUS CollectLeastPath(size_t start, size_t stop, bool covered, RangeList& mtrrs)
    {
        FindLeastPath(start, stop, covered);
        for (size_t to = stop; to != start;) {
            const size_t from = vertices_[to].Previous;
            const CACHE_TYPE cover = LowestType(TypesBetween(from, to));
            if (covered || cover != defaultType_)
                TRY(mtrrs.Append({vertices_[from].Address, Distance(from, to), cover}));
            TRY(ForEachPrecedentRun(from, to, cover, [&](size_t runStart, size_t runStop) {
                return CollectLeastPath(runStart, runStop, true, mtrrs);
            }));
            to = from;
        }
        return EFI_SUCCESS;
    }

    CACHE_TYPE defaultType_;
    std::span<MTRR_VERTEX> vertices_;
    uint8_t* weights_;
};

class Planner {
public:
    Planner(CACHE_TYPE defaultType, uint64_t zeroAlignment, MTRR_SCRATCH& scratch, RangeList& mtrrs)
        : defaultType_(defaultType), zeroAlignment_(zeroAlignment), scratch_(scratch), mtrrs_(mtrrs)
    {}

    EFI_STATUS Plan(std::span<const MTRR_RANGE> ranges)
    {
        scratch_.NeededSize = 0;
        for (uint64_t base = 0; !ranges.empty();) {
            base += TRY(PlanFrom(base, ranges));
            while (!ranges.empty() && ranges[0].End() <= base)
                ranges = ranges.subspan(1);
        }
        return Require(scratch_.NeededSize == 0, EFI_BUFFER_TOO_SMALL);
    }

private:
    uint64_t AlignmentOf(uint64_t address) const
    {
        return address == 0 ? zeroAlignment_ : uint64_t{1} << std::countr_zero(address);
    }

    uint64_t LargestBlock(uint64_t base, uint64_t limit) const
    {
        return std::min(AlignmentOf(base), std::bit_floor(limit - base));
    }

    // Plans the largest block at `base` whose types may overlap, and returns its length.
    Result<uint64_t> PlanFrom(uint64_t base, std::span<const MTRR_RANGE> ranges)
    {
        const TypeSet compatible = CompatibleTypeMask(ranges);
        size_t last = 0;
        while (last + 1 < ranges.size() && (compatible & SetOf(ranges[last + 1].Type)) != 0)
            last++;

        const uint64_t length = LargestBlock(base, ranges[last].End());
        if (base + length > ranges[0].End())
            TRY(PlanSegmentMtrrs(base, base + length, ranges));
        else if (ranges[0].Type != defaultType_)
            TRY(mtrrs_.Append({base, length, ranges[0].Type}));
        return length;
    }

    // Without enough scratch it only notes the need, so that the caller learns the largest one.
    EFI_STATUS PlanSegmentMtrrs(uint64_t start, uint64_t stop, std::span<const MTRR_RANGE> ranges)
    {
        size_t count = 0;
        ForEachVertex(start, stop, ranges, [&](const MTRR_VERTEX&) { count++; });
        const size_t needed = count * sizeof(MTRR_VERTEX) + count * count;
        if (needed > scratch_.Buffer.size()) {
            scratch_.NeededSize = std::max(scratch_.NeededSize, needed);
            return EFI_SUCCESS;
        }

        const std::span vertices(reinterpret_cast<MTRR_VERTEX*>(scratch_.Buffer.data()), count);
        auto next = vertices.begin();
        ForEachVertex(start, stop, ranges, [&](const MTRR_VERTEX& vertex) { *next++ = vertex; });
        return SegmentGraph(defaultType_, vertices, &scratch_.Buffer[vertices.size_bytes()])
            .Plan(mtrrs_);
    }

    void ForEachVertex(uint64_t address, uint64_t stop, std::span<const MTRR_RANGE> ranges,
                       auto visit) const
    {
        for (const MTRR_RANGE& range : ranges) {
            for (const uint64_t limit = std::min(range.End(), stop); address < limit;) {
                const uint64_t length = LargestBlock(address, limit);
                visit({address, AlignmentOf(address), length, range.Type, 0, 0});
                address += length;
            }
        }
        visit({stop, AlignmentOf(stop), 0, defaultType_, 0, 0});
    }

    CACHE_TYPE defaultType_;
    uint64_t zeroAlignment_;
    MTRR_SCRATCH& scratch_;
    RangeList& mtrrs_;
};

} // namespace

EFI_STATUS PlanVariableMtrrs(CACHE_TYPE defaultType, uint64_t zeroAlignment,
                             std::span<const MTRR_RANGE> ranges, MTRR_SCRATCH& scratch,
                             RangeList& mtrrs)
{
    return Planner(defaultType, zeroAlignment, scratch, mtrrs).Plan(ranges);
}

} // namespace pei
