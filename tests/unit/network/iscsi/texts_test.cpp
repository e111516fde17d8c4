#include <gtest/gtest.h>

#include "network/iscsi/discovery/root_path.h"
#include "network/iscsi/session/hashes.h"
#include "network/iscsi/settings/conversions.h"
#include "tests/support/firmware/firmware.h"

using namespace iscsi;

class IscsiTexts : public testing::Test, public Firmware {};

// The first bytes of the digests of so many letters 'a', around the edges of the padding.
TEST_F(IscsiTexts, DigestsAreTheKnownOnes)
{
    const std::tuple<size_t, NarrowView, NarrowView> cases[] = {
        {1, "0xCA978112CA1BBDCA", "0x0CC175B9C0F1B6A8"},
        {55, "0x9F4390F8D30C2DD9", "0xEF1772B6DFF9A122"},
        {56, "0xB35439A4AC6F0948", "0x3B0C8AC703F828B0"},
        {64, "0xFFE054FE7AE0CB6D", "0x014842D480B57149"},
        {1041, "0x843EABF6C371C795", "0xC544E0963393C3E4"},
    };
    for (const auto& [length, sha256, md5] : cases) {
        const std::string message(length, 'a');
        const Bytes bytes = BytesOf(message);
        uint8_t buffer[kLongestDigest];
        const auto digest = [&](const CHAP_HASH_ENTRY& hash) {
            return BinToHexText(Digest(hash, {bytes.first(1), bytes.subspan(1)}, buffer).first(8));
        };
        EXPECT_EQ(digest(gChapHashTable[0]).View(), sha256);
        EXPECT_EQ(digest(gChapHashTable[1]).View(), md5);
    }
}

TEST_F(IscsiTexts, LunsAndAddressesComeBackAsTheyWentIn)
{
    char16_t text[64];
    for (const char* lun : {"0", "4", "4752-3A4F-6B7E-2F99", "0-0-9"}) {
        LunToText(*TextToLun(lun), text);
        EXPECT_EQ(Narrow(text), lun);
    }
    for (const char* bad : {"1-2-3-4-5", "1-2-3-4-", "12345", "1--2", "-1", "g"})
        EXPECT_FALSE(TextToLun(bad)) << bad;
    for (const char* address : {"fd77::1", "fe80::", "1:2:3:4:5:6:7:abcd", "1::3:0:0:6:7:8"}) {
        IpToText(TextToIpByMode(address, kIp6)->v6, text);
        EXPECT_EQ(Narrow(text), address);
    }
}

TEST_F(IscsiTexts, ARootPathCountsWholeOrNotAtAll)
{
    ISCSI_ATTEMPT_RECORD attempt = {};
    ASSERT_EQ(ParseRootPath("iscsi:10.0.0.1::::IQN.a:b", attempt), EFI_SUCCESS);
    const std::string longest(253, 'h');
    for (const std::string& bad : std::initializer_list<std::string>{
             "iscsi:", "nfs:h::::iqn.a", "iscsi:h:66:::iqn.a", "iscsi:h::65536::iqn.a",
             "iscsi:h:::x:iqn.a", "iscsi:h::::", "iscsi:h::::eui.1", "iscsi:1.2::::iqn.a",
             "iscsi:h" + longest + "::::iqn.a"})
        EXPECT_TRUE(IsError(ParseRootPath(bad, attempt))) << bad;
    EXPECT_STREQ(attempt.TargetName, "iqn.a:b");
    EXPECT_FALSE(attempt.TargetIsUrl);
    EXPECT_EQ(attempt.TargetPort, kWellKnownPort);

    EXPECT_EQ(ParseRootPath("iscsi:" + longest + ":6:1:2:iqn.a", attempt), EFI_SUCCESS);
    EXPECT_EQ(attempt.TargetUrl, longest);
}
