/*
 * Checks the sort, the balanced tree, the linked list and the array by putting a standard
 * container or plain vector through the same steps and comparing the results. Where memory must
 * run out, the test first builds its container normally and only then tells the fixture's fake
 * firmware to fail the next allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <set>

#include "base/array.h"
#include "base/list.h"
#include "base/sort.h"
#include "base/tree.h"
#include "tests/support/fake_firmware.h"

namespace {

class Collections : public testing::Test {
protected:
    FakeFirmware firmware_;
};

void SortThreeInputs()
{
    constexpr size_t kCount = 100000;
    std::vector<int> sorted(kCount);
    std::iota(sorted.begin(), sorted.end(), 0);
    for (auto input :
         {sorted, std::vector(sorted.rbegin(), sorted.rend()), std::vector(kCount, 7)}) {
        size_t comparisons = 0;
        // The comma operator counts the call before returning the difference. The inputs lie
        // between 0 and 99999, so a - b cannot overflow.
        SortElements(input, [&](int a, int b) { return comparisons++, a - b; });
        EXPECT_TRUE(std::is_sorted(input.begin(), input.end()));
        // For 100000 elements the limit is about 3.3 million comparisons, far below what quadratic
        // behaviour on sorted or equal input would cost.
        EXPECT_LT(comparisons, 2 * kCount * std::log2(kCount));
    }
}

TEST_F(Collections, SortingNeedsLittleStackAndFewComparisons)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The sort runs on a thread with this small stack, so recursion that grows with the input
    // would crash the test.
    pthread_attr_setstacksize(&attributes, 128 * kKiB);
    pthread_t thread;
    ASSERT_EQ(
        pthread_create(
            &thread, &attributes, [](void* none) { return SortThreeInputs(), none; }, nullptr),
        0);
    pthread_join(thread, nullptr);
}

// Checks the red-black rules on the way.
int BlackHeight(const BALANCED_TREE_NODE* node, const BALANCED_TREE_NODE* parent)
{
    if (!node)
        return 0;
    EXPECT_EQ(node->Parent, parent);
    // A red node needs a black parent, and the root itself must be black.
    EXPECT_FALSE(node->Red && (!parent || parent->Red));
    const int height = BlackHeight(node->Child[0], node);
    EXPECT_EQ(height, BlackHeight(node->Child[1], node));
    // Only black nodes add to the height, which must be equal on both sides.
    return height + !node->Red;
}

TEST_F(Collections, TheTreeMatchesASetAndStaysBalanced)
{
    BALANCED_TREE<int, std::minus<>> tree;
    std::set<int> model;
    std::mt19937 random(1);
    for (int round = 0; round < 6000 && !HasFailure(); round++) {
        // Eight values at first make duplicates and deletions frequent; 200 later let the tree
        // grow deeper.
        const int item = random() % (round < 1000 ? 8 : 200);
        if (random() % 2) {
            // A duplicate yields the node already present, so the item check holds in both cases.
            const auto [status, node] = tree.InsertItem(item);
            EXPECT_EQ(status, model.insert(item).second ? EFI_SUCCESS : EFI_ALREADY_STARTED);
            EXPECT_EQ(node->Item, item);
        } else if (model.erase(item)) {
            EXPECT_EQ(tree.DeleteNode(tree.FindKey(item)), item);
        } else {
            EXPECT_FALSE(tree.FindKey(item));
        }

        std::vector<int> items;
        for (auto* node = tree.LastNode(); node; node = tree.NodeBefore(node))
            items.push_back(node->Item);
        EXPECT_EQ(items, std::vector(model.rbegin(), model.rend()));
        // The root is reached by climbing from the first node; an empty tree gives null, which
        // counts as height 0.
        const BALANCED_TREE_NODE* root = tree.FirstNode();
        while (root && root->Parent)
            root = root->Parent;
        BlackHeight(root, nullptr);
    }
    firmware_.FailAllocationAfter(0);
    // Stored items are 0 to 199, so -1 is new and needs a node.
    EXPECT_EQ(tree.InsertItem(-1).Status, EFI_OUT_OF_RESOURCES);
}

struct ITEM {
    Signed<Signature("item")> Signature;
    int Value;
    LINK_NODE Link;
};

TEST_F(Collections, AnyTwoNodesOfAListCanChangePlaces)
{
    // The 16 pairs include a node with itself and neighbours in both orders; pair 6 exchanges
    // items 1 and 2.
    for (int pair = 0; pair < 16; pair++) {
        OwningList<&ITEM::Link> list;
        ITEM* items[4];
        std::vector model = {0, 1, 2, 3};
        for (const int value : model)
            (items[value] = &list.InsertBack(PoolNew<ITEM>()))->Value = value;
        LinkExchange(items[pair / 4]->Link, items[pair % 4]->Link);
        std::swap(model[pair / 4], model[pair % 4]);

        std::vector<int> values;
        for (ITEM& item : list)
            values.push_back(list.Remove(item)->Value);
        EXPECT_EQ(values, model);
    }
}

TEST_F(Collections, AForeignRecordIsFatal)
{
    const uint64_t foreign[8] = {};
    // The node sits 32 bytes into the array, which leaves room to step back to the start of the
    // supposed record.
    EXPECT_DEATH(RecordOf<&ITEM::Link>(reinterpret_cast<const LINK_NODE*>(foreign + 4)),
                 "FATAL: Test\\+0x[0-9A-F]+: bad record signature");
}

TEST_F(Collections, AnArrayThatCannotGrowKeepsItsElements)
{
    Array<PoolPtr<int>> array;
    // Inserting at the front reverses the order, so 63 comes first and 0 last.
    for (int value = 0; value < 64; value++)
        ASSERT_TRUE(array.Insert(0, PoolNew<int>(value)));
    firmware_.FailAllocationAfter(0);
    EXPECT_FALSE(array.Append(nullptr));
    EXPECT_FALSE(array.Reserve(SIZE_MAX / 4));
    // Removing 62 elements from index 1 leaves just those two ends.
    array.Remove(1, 62);
    ASSERT_EQ(array.Size(), 2U);
    EXPECT_EQ(std::pair(*array[0], *array[1]), std::pair(63, 0));
}

} // namespace
