/*
 * Loads a PCD store from a pair of fixture databases, one for PEI and one for DXE, and exercises
 * it through the PCD protocols. SetUp points the DXE image at test memory, and Load then builds a
 * new global store from the fixture's current bytes, so a test that needs a changed or damaged
 * database edits the bytes first and loads again. Variables live in the fake firmware, where tests
 * can plant, inspect or fail them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/pcd/protocols.h"
#include "platform/pcd/variables.h"
#include "tests/support/fake_firmware.h"
#include "uefi/protocol/variable_lock.h"

namespace pcd {
namespace {

using BYTES = std::vector<uint8_t>;

constexpr EFI_GUID kOne = "11111111-1111-1111-1111-111111111111"_guid;
constexpr EFI_GUID kTwo = "22222222-2222-2222-2222-222222222222"_guid;
// The values are the token numbers of the fixture databases, so the order matters: Byte is 1 and
// Motto 10. Beyond lies past the last token, 11.
enum TOKEN : size_t {
    Byte = 1,
    Flag,
    EarlyEx,
    Word,
    Blob,
    Title,
    Serial,
    Delay,
    Retries,
    Motto,
    Beyond = 15
};

BYTES ReadSection(const char* suffix)
{
    std::ifstream file(std::string(FIXTURE) + suffix, std::ios::binary);
    return {std::istreambuf_iterator(file), {}};
}

class Pcd : public testing::Test, public FakeFirmware {
protected:
    void SetUp() override
    {
        OfferVariables();
        // The image carries this marker where the address of the VPD area belongs, since that
        // address is known only at run time. Serial then reads vpd_[1], 0xBEEF.
        static constexpr uint64_t kPlaceholder = 0x0BADBADBADBADBAD;
        const Bytes placeholder = BytesOf(kPlaceholder);
        const auto base =
            std::search(dxe_.begin(), dxe_.end(), placeholder.begin(), placeholder.end());
        StoreUnaligned<uint64_t>(&*base, AddressOf(vpd_));
    }

    EFI_STATUS Load()
    {
        // The old store is replaced before the new one is loaded, so a failed load does not bring
        // the old one back.
        gStore = TRY(Allocated(PoolNew<Store>()));
        // The store gets its own copy, so what a test sets never reaches dxe_ and the next Load
        // starts from the same bytes.
        auto dxe = TRY(Allocated(PoolArray<uint8_t>::CopyOf(dxe_)));
        return gStore->Load({pei_, peiSection_, std::move(dxe)});
    }

    static std::vector<size_t> Walk(const EFI_GUID* space)
    {
        std::vector<size_t> tokens;
        // Token 0 asks for the first token; each call then replaces it with the next until an
        // error ends the walk.
        for (size_t token = 0; !IsError(gPiProtocol.GetNextToken(space, &token));)
            tokens.push_back(token);
        return tokens;
    }

    const PCD_TOKEN_PROTOCOL& pcd_ = gTokenProtocol;
    BYTES pei_ = ReadSection(".pei.bin");
    BYTES peiSection_ = pei_;
    BYTES dxe_ = ReadSection(".dxe.bin");
    uint16_t vpd_[2] = {0, 0xBEEF};
};

TEST_F(Pcd, EveryKindOfEntryIsServed)
{
    ASSERT_EQ(Load(), EFI_SUCCESS);
    EXPECT_EQ(pcd_.Get64(Byte), 0x11U);
    EXPECT_TRUE(pcd_.GetBool(Flag));
    EXPECT_EQ(pcd_.Get16(Serial), 0xBEEF);
    EXPECT_TRUE(WideView(static_cast<char16_t*>(pcd_.GetPtr(Title))) == u"Hi");
    EXPECT_EQ(gPiProtocol.Get16(&kOne, 10), 0x1010);

    EXPECT_EQ(gPiProtocol.Set32(&kOne, 11, 9), EFI_SUCCESS);
    EXPECT_EQ(pcd_.Get32Ex(&kOne, 11), 9U);
    size_t size = 5;
    // Five bytes exceed the room for Blob. The refusal writes the maximum, 4, into size and leaves
    // the current value at 2 bytes; the next call succeeds with that corrected size.
    EXPECT_EQ(pcd_.SetPtr(Blob, &size, "abcde"), EFI_INVALID_PARAMETER);
    EXPECT_EQ(std::pair(size, pcd_.GetSize(Blob)), std::pair(4UL, 2UL));
    EXPECT_EQ(pcd_.SetPtr(Blob, &size, "abcd"), EFI_SUCCESS);
    EXPECT_EQ(std::pair(pcd_.GetSize(Blob), pcd_.GetSize(Title)), std::pair(4UL, 6UL));

    // Three refusals: a pointer set on a number, a width that differs from the token's, and a
    // write to VPD data, which can only be read.
    EXPECT_EQ(pcd_.SetPtr(Word, &size, "abcd"), EFI_INVALID_PARAMETER);
    EXPECT_EQ(pcd_.Set32(Byte, 1), EFI_INVALID_PARAMETER);
    EXPECT_EQ(pcd_.Set16(Serial, 1), EFI_INVALID_PARAMETER);
    // Tokens count from 1, so 0 and SIZE_MAX are the values at which index arithmetic could wrap.
    for (const size_t unknown : {size_t{0}, size_t{Beyond}, SIZE_MAX}) {
        EXPECT_EQ(pcd_.Set8(unknown, 1), EFI_NOT_FOUND);
        EXPECT_EQ(pcd_.CallbackOnSet(&kTwo, unknown, [](auto...) {}), EFI_NOT_FOUND);
        EXPECT_FALSE(pcd_.GetPtr(unknown) || pcd_.Get64Ex(&kTwo, unknown) || pcd_.GetSize(unknown));
    }
}

TEST_F(Pcd, VariablesOverrideDefaultsWithoutSpoilingThem)
{
    ASSERT_EQ(Load(), EFI_SUCCESS);
    // Two bytes cover Delay at offset 0 but not Retries at offset 4, so Retries still gives its
    // default of 3. Setting it grows the variable to 5 bytes, fills the gap with zeros and keeps
    // the attributes.
    Variables[u"Shared"] = {2, {9, 0}};
    EXPECT_EQ(pcd_.Get16(Delay), 9);
    EXPECT_EQ(pcd_.Get8(Retries), 3);
    EXPECT_EQ(pcd_.Set8(Retries, 4), EFI_SUCCESS);
    EXPECT_EQ(Variables[u"Shared"].Data, (BYTES{9, 0, 0, 0, 4}));
    EXPECT_EQ(Variables[u"Shared"].Attributes, 2U);

    Variables.clear();
    EXPECT_EQ(pcd_.Get16(Delay), 5);
    // Whichever allocation fails, the set must report an error and create no variable. The one
    // finally created also holds Delay's default, 5, because a zero there would override it from
    // then on.
    SweepAllocations([&] { EXPECT_EQ(IsError(pcd_.Set8(Retries, 6)), Variables.empty()); });
    EXPECT_EQ(Variables[u"Shared"].Data, (BYTES{5, 0, 0, 0, 6}));
    EXPECT_EQ(Variables[u"Shared"].Attributes, 7U);

    size_t size = 8;
    WriteStatus = EFI_DEVICE_ERROR;
    // The write fails, so the size must stay at 4: it may change only once the variable is
    // written.
    EXPECT_EQ(pcd_.SetPtr(Motto, &size, u"New"), EFI_DEVICE_ERROR);
    EXPECT_EQ(pcd_.GetSize(Motto), 4U);
    WriteStatus = EFI_SUCCESS;
    EXPECT_EQ(pcd_.SetPtr(Motto, &size, u"New"), EFI_SUCCESS);
    EXPECT_TRUE(WideView(static_cast<char16_t*>(pcd_.GetPtr(Motto))) == u"New");
    EXPECT_EQ(Variables[u"Motto"].Attributes, 3U);
}

TEST_F(Pcd, ReadOnlyVariablesAreLocked)
{
    // Static because a lambda used as a plain function pointer cannot capture. Names are appended,
    // so a second lock or another variable's name would break the comparison.
    static std::u16string locked;
    static VARIABLE_LOCK_PROTOCOL locks = {
        [](auto*, const char16_t* name, const EFI_GUID*) { return locked += name, EFI_SUCCESS; }};
    locked.clear();
    BootServices.LocateProtocol = [](const EFI_GUID*, void*, void** found) {
        return *found = &locks, EFI_SUCCESS;
    };
    ASSERT_EQ(Load(), EFI_SUCCESS);
    LockReadOnlyVariables(gStore->Tokens());
    EXPECT_TRUE(locked == u"Motto");
}

TEST_F(Pcd, CallbacksRunOnceBeforeTheValueChanges)
{
    static std::vector<size_t> seen;
    const PCD_CALLBACK note = [](const EFI_GUID*, size_t token, const void*, size_t) {
        // Byte is read during the callback, which shows whether the value has changed yet.
        seen.insert(seen.end(), {token, gTokenProtocol.Get8(Byte)});
    };
    seen.clear();
    ASSERT_EQ(Load(), EFI_SUCCESS);
    pcd_.CallbackOnSet(nullptr, Byte, note);
    pcd_.CallbackOnSet(nullptr, Byte, note);
    pcd_.CallbackOnSet(&kTwo, 20, note);
    pcd_.Set32(Byte, 1);
    pcd_.Set8(Byte, 2);
    EXPECT_EQ(pcd_.Set32Ex(&kTwo, 20, 1), EFI_INVALID_PARAMETER);
    EXPECT_EQ(pcd_.CancelCallback(nullptr, Byte, note), EFI_SUCCESS);
    EXPECT_EQ(pcd_.CancelCallback(nullptr, Byte, note), EFI_INVALID_PARAMETER);
    pcd_.Set8(Byte, 3);
    // Byte was registered twice but is noted once, still at 0x11. The 32-bit set of Byte was
    // refused without a callback, whereas token 20 was refused after its callback, which already
    // saw Byte as 2.
    EXPECT_EQ(seen, (std::vector<size_t>{Byte, 0x11, 20, 2}));
}

TEST_F(Pcd, WalksAndNamesSpanBothDatabases)
{
    ASSERT_EQ(Load(), EFI_SUCCESS);
    // Token 3, EarlyEx, is missing because it belongs to a token space and cannot be reached by
    // its plain number.
    EXPECT_EQ(Walk(nullptr), (std::vector<size_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Walk(&kOne), (std::vector<size_t>{10, 11}));
    std::vector<uint32_t> spaces;
    for (const EFI_GUID* space = nullptr; !IsError(pcd_.GetNextTokenSpace(&space));)
        spaces.push_back(space->Data1);
    EXPECT_EQ(spaces, (std::vector<uint32_t>{0x11111111, 0x22222222, 0xA1AFF049}));

    const auto describe = [](const EFI_GUID* space, size_t token) -> std::string {
        EFI_PCD_INFO info = {};
        if (IsError(gTokenInfoProtocol.GetInfoEx(space, token, &info)))
            return "none";
        // The caller owns the name, so PoolPtr frees it. In the expected texts type 4 is a
        // boolean, 5 a pointer and 2 a 32-bit number; token 0 names the space itself.
        return std::string(ViewOf(PoolPtr<char>(info.PcdName).get())) + " " +
               std::to_string(info.PcdType) + " " + std::to_string(info.PcdSize);
    };
    EXPECT_EQ(describe(nullptr, Flag), "Plain.Flag 4 1");
    EXPECT_EQ(describe(nullptr, Blob), "Plain.Blob 5 2");
    EXPECT_EQ(describe(&kOne, 11), "One.LateEx 2 4");
    EXPECT_EQ(describe(&kTwo, 0), "Two 0 0");
    EXPECT_EQ(describe(nullptr, EarlyEx), "none");
}

TEST_F(Pcd, ASkuChangesBothDatabasesOrNeither)
{
    // The delta records end the image, so its size less theirs is the offset of the first one,
    // whose first byte is the low byte of its SKU. With 8 there, neither 7 nor 8 is known to both
    // databases, and SKU 0 stays.
    const size_t record = dxe_.size() - Database::DeltaRecordsIn(dxe_).size();
    dxe_[record] = 8;
    ASSERT_EQ(Load(), EFI_SUCCESS);
    pcd_.SetSku(7);
    pcd_.SetSku(8);
    EXPECT_EQ(std::pair(gPiInfoProtocol.GetSku(), pcd_.Get64(Byte)), std::pair(0UL, 0x11UL));

    dxe_[record] = 7;
    ASSERT_EQ(Load(), EFI_SUCCESS);
    pcd_.SetSku(7);
    EXPECT_EQ(std::tuple(gPiInfoProtocol.GetSku(), pcd_.Get64(Byte), pcd_.Get64(Word)),
              std::tuple(7, 0x77, 0x70707070));

    // A SKU already set in the PEI database takes effect during the load, with no call to SetSku.
    OverlayAt<PCD_DATABASE_HEADER>(pei_)->SystemSkuId = 7;
    ASSERT_EQ(Load(), EFI_SUCCESS);
    EXPECT_EQ(pcd_.Get32(Word), 0x70707070U);
    // A walk that steps by Length would never get past this record.
    OverlayAt<PCD_SKU_DELTA_RECORD>(dxe_, record)->Length = 0;
    EXPECT_EQ(Load(), EFI_VOLUME_CORRUPTED);
}

TEST_F(Pcd, LoadingFailsCleanly)
{
    SweepAllocations([&] {
        const EFI_STATUS status = Load();
        EXPECT_EQ(status, AnAllocationFailed() ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS);
    });
    // 0xFFFFFFFC plus 4 wraps to 0 in 32 bits, so a bounds check done in that width would let this
    // offset through.
    OverlayAt<PCD_DATABASE_HEADER>(dxe_)->LocalTokenTableOffset = UINT32_MAX - 3;
    EXPECT_EQ(Load(), EFI_VOLUME_CORRUPTED);
    dxe_.resize(100);
    EXPECT_EQ(Load(), EFI_VOLUME_CORRUPTED);
}

} // namespace
} // namespace pcd
