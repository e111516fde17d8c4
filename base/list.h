// The circular doubly linked list whose nodes are embedded in their records. Nothing here
// allocates, checks or fails.
#pragma once

#include "base/pool.h"
#include "base/record.h"
#include "uefi/link_node.h"

constexpr void LinkInitAnchor(LINK_NODE& anchor)
{
    anchor = {&anchor, &anchor};
}

constexpr bool LinkIsEmpty(const LINK_NODE& anchor)
{
    return anchor.Next == &anchor;
}

// Links `node` right after `anchor`, which may be any node of a list.
constexpr void LinkInsertFront(LINK_NODE& anchor, LINK_NODE& node)
{
    node = {anchor.Next, &anchor};
    anchor.Next->Prev = &node;
    anchor.Next = &node;
}

// Links `node` right before `anchor`.
constexpr void LinkInsertBack(LINK_NODE& anchor, LINK_NODE& node)
{
    LinkInsertFront(*anchor.Prev, node);
}

// The node keeps its old links. Gives the one that followed it.
constexpr LINK_NODE* LinkUnlink(LINK_NODE& node)
{
    node.Prev->Next = node.Next;
    node.Next->Prev = node.Prev;
    return node.Next;
}

// Makes two nodes of one list change places.
constexpr void LinkExchange(LINK_NODE& first, LINK_NODE& second)
{
    if (&first == &second)
        return;
    LINK_NODE placeOfFirst = {};
    LinkInsertBack(first, placeOfFirst);
    LinkUnlink(first);
    LinkInsertBack(second, first);
    LinkUnlink(second);
    LinkInsertBack(placeOfFirst, second);
    LinkUnlink(placeOfFirst);
}

// A list of the records that embed the node `Link`: `List<&ROUTE::Link> routes;`. It does not own
// them. The body of a range-for may remove or free the current record, but not the next one.
template <auto Link>
class List {
public:
    using RECORD = RecordType<Link>;

    class Iterator {
    public:
        explicit Iterator(LINK_NODE* node) : node_(node), next_(node->Next) {}
        RECORD& operator*() const { return *ContainerOf<Link>(node_); }
        void operator++() { *this = Iterator(next_); }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        LINK_NODE* node_;
        LINK_NODE* next_;
    };

    constexpr List() { LinkInitAnchor(anchor_); }
    List(List&& other) : List() { TakeAll(other); }

    Iterator begin() const { return Iterator(anchor_.Next); }
    Iterator end() const { return Iterator(anchor_.Next->Prev); }

    bool IsEmpty() const { return LinkIsEmpty(anchor_); }

    size_t Count() const
    {
        size_t count = 0;
        for (const LINK_NODE* node = anchor_.Next; node != &anchor_; node = node->Next)
            count++;
        return count;
    }

    // These give null where there is no such record.
    RECORD* First() const { return RecordAt(anchor_.Next); }
    RECORD* Last() const { return RecordAt(anchor_.Prev); }
    RECORD* Next(const RECORD& record) const { return RecordAt((record.*Link).Next); }
    RECORD* Prev(const RECORD& record) const { return RecordAt((record.*Link).Prev); }

    template <typename PREDICATE>
    RECORD* Find(PREDICATE wanted) const
    {
        for (RECORD& record : *this) {
            if (wanted(record))
                return &record;
        }
        return nullptr;
    }

    void InsertFront(RECORD& record) { LinkInsertFront(anchor_, record.*Link); }
    void InsertBack(RECORD& record) { LinkInsertBack(anchor_, record.*Link); }

    // A null `place` stands for the end.
    void InsertBefore(RECORD* place, RECORD& record)
    {
        LinkInsertBack(place ? place->*Link : anchor_, record.*Link);
    }

    static void Remove(RECORD& record) { LinkUnlink(record.*Link); }

    // Moves the records of `other` to the end of this list.
    void TakeAll(List& other)
    {
        while (RECORD* record = other.First()) {
            Remove(*record);
            InsertBack(*record);
        }
    }

private:
    RECORD* RecordAt(const LINK_NODE* node) const
    {
        return node == &anchor_ ? nullptr : ContainerOf<Link>(node);
    }

    LINK_NODE anchor_;
};

// A list that owns its records, which come from PoolNew.
template <auto Link>
class OwningList : private List<Link> {
    using BASE = List<Link>;

public:
    using RECORD = RecordType<Link>;
    using BASE::begin, BASE::end, BASE::IsEmpty, BASE::Count, BASE::Find;
    using BASE::First, BASE::Last, BASE::Next, BASE::Prev;

    constexpr OwningList() = default;
    OwningList(OwningList&&) = default;
    ~OwningList() { Clear(); }

    RECORD& InsertFront(PoolPtr<RECORD> record) { return InsertBefore(First(), std::move(record)); }
    RECORD& InsertBack(PoolPtr<RECORD> record) { return InsertBefore(nullptr, std::move(record)); }

    RECORD& InsertBefore(RECORD* place, PoolPtr<RECORD> record)
    {
        BASE::InsertBefore(place, *record);
        return *record.release();
    }

    // Gives the record back; dropping the result frees it.
    static PoolPtr<RECORD> Remove(RECORD& record)
    {
        BASE::Remove(record);
        return PoolPtr<RECORD>(&record);
    }

    void TakeAll(OwningList& other) { BASE::TakeAll(other); }

    void Clear()
    {
        while (RECORD* record = First())
            Remove(*record);
    }
};
