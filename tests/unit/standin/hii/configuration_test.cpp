#include "tests/unit/standin/hii/hii_test.h"
#include "uefi/protocol/config_keyword_handler.h"

using namespace sample;

namespace {

class HiiConfiguration : public HiiTest {
protected:
    std::u16string Header() const
    {
        return std::u16string(
            BuildConfigHeader(&gFormSetGuid, u"SampleAnswers", driver.DriverHandle()).View());
    }
    EFI_HII_CONFIG_ACCESS_PROTOCOL* Access() const
    {
        return ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver.DriverHandle());
    }
    static EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL* Keywords()
    {
        return LocateProtocolOrNull<EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL>();
    }

    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    KEYWORD_HANDLER_ERROR error = {};
};

TEST_F(HiiConfiguration, AHeaderHoldsBytesInMemoryOrderAndLowerCase)
{
    EXPECT_EQ(BuildConfigHeader(&gFormSetGuid, u"Aj", nullptr).View(),
              u"GUID=778a5e0cd231694b9f046a8be3d1c752&NAME=0041006a&PATH=");
    EXPECT_TRUE(Header().ends_with(u"&PATH=01041400778a5e0cd231694b9f046a8be3d1c7527fff0400"));
    EXPECT_TRUE(ConfigHeaderRefersTo(Header(), &gFormSetGuid, u"SampleAnswers"));
    EXPECT_FALSE(ConfigHeaderRefersTo(Header(), &gFormSetGuid, u"Sample"));
}

TEST_F(HiiConfiguration, ExtractGivesWhatIsAskedForOrElseEverything)
{
    const std::u16string request = Header() + u"&OFFSET=2&WIDTH=2";
    ASSERT_EQ(Access()->ExtractConfig(Access(), request.c_str(), &progress, &results), EFI_SUCCESS);
    EXPECT_EQ(WideString::Adopt(results).View(), request + u"&VALUE=0050");
    EXPECT_EQ(progress, request.c_str() + request.size());

    ASSERT_EQ(Access()->ExtractConfig(Access(), nullptr, &progress, &results), EFI_SUCCESS);
    EXPECT_TRUE(WideString::Adopt(results).View().starts_with(
        Header() + u"&OFFSET=0&WIDTH=0000000000000040&VALUE="));
    EXPECT_EQ(progress, nullptr);
    EXPECT_EQ(Access()->ExtractConfig(Access(), u"GUID=00&NAME=00&PATH=", &progress, &results),
              EFI_NOT_FOUND);
}

TEST_F(HiiConfiguration, ABadElementSavesNothing)
{
    const std::u16string good = Header() + u"&OFFSET=2&WIDTH=2&VALUE=1";
    for (const char16_t* bad :
         {u"&OFFSET=0&WIDTH=1&VALUE=100", u"&OFFSET=0&WIDTH=1&VALUE=x", u"&OFFSET=0&VALUE=1",
          u"&OFFSET=ffffffffffffffff&WIDTH=2&VALUE=1"}) {
        const std::u16string configuration = good + bad;
        EXPECT_EQ(Access()->RouteConfig(Access(), configuration.c_str(), &progress),
                  EFI_INVALID_PARAMETER);
        EXPECT_EQ(WideView(progress), bad);
    }
    EXPECT_EQ(
        Access()->RouteConfig(Access(), (good + u"&OFFSET=40&WIDTH=1&VALUE=1").c_str(), &progress),
        EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(driver.Stored.Port, 80);
}

TEST_F(HiiConfiguration, AKeywordCarriesOnlyItsOwnField)
{
    std::u16string routed;
    driver.WhenSaving = [&](ANSWERS&, WideView configuration) {
        routed = configuration;
        return EFI_SUCCESS;
    };
    ASSERT_EQ(Keywords()->SetData(Keywords(), u"NAMESPACE=x-UEFI-ns&KEYWORD=Port&VALUE=CBC",
                                  &progress, &error),
              EFI_SUCCESS);
    EXPECT_EQ(routed, Header() + u"&OFFSET=0002&WIDTH=0002&VALUE=0cbc");

    const std::u16string path = Header().substr(Header().find(u"PATH="));
    ASSERT_EQ(Keywords()->GetData(Keywords(), u"NAMESPACE=x-UEFI-ns",
                                  (path + u"&KEYWORD=Port&KEYWORD=Serial").c_str(), &progress,
                                  &error, &results),
              EFI_SUCCESS);
    const std::u16string prefix = u"NAMESPACE=x-UEFI-ns&" + path + u"&KEYWORD=";
    EXPECT_EQ(WideString::Adopt(results).View(),
              prefix + u"Port&VALUE=0cbc&" + prefix + u"Serial&VALUE=000000000037004b&READONLY");

    ASSERT_EQ(Keywords()->GetData(Keywords(), nullptr, nullptr, &progress, &error, &results),
              EFI_SUCCESS);
    EXPECT_NE(WideString::Adopt(results).View().find(u"KEYWORD=Name"), WideView::npos);
}

TEST_F(HiiConfiguration, ABadKeywordStopsTheGoodOnesBeforeIt)
{
    const std::pair<const char16_t*, KEYWORD_HANDLER_ERROR> cases[] = {
        {u"&NAMESPACE=x-UEFI-other&KEYWORD=Port&VALUE=1", KEYWORD_HANDLER_NAMESPACE_ID_NOT_FOUND},
        {u"&NAMESPACE=x-UEFI-ns&KEYWORD=Mode&VALUE=1", KEYWORD_HANDLER_KEYWORD_NOT_FOUND},
        {u"&NAMESPACE=x-UEFI-ns&PATH=7fff0400&KEYWORD=Port&VALUE=1",
         KEYWORD_HANDLER_KEYWORD_NOT_FOUND},
        {u"&NAMESPACE=x-UEFI-ns&KEYWORD=Port", KEYWORD_HANDLER_MALFORMED_STRING},
        {u"&NAMESPACE=x-UEFI-ns&KEYWORD=Port&VALUE=10000",
         KEYWORD_HANDLER_INCOMPATIBLE_VALUE_DETECTED},
        {u"&NAMESPACE=x-UEFI-ns&KEYWORD=Serial&VALUE=41", KEYWORD_HANDLER_ACCESS_NOT_PERMITTED},
    };
    for (const auto& [bad, reason] : cases) {
        const std::u16string keywords =
            std::u16string(u"NAMESPACE=x-UEFI-ns&KEYWORD=Port&VALUE=1") + bad;
        EXPECT_TRUE(IsError(Keywords()->SetData(Keywords(), keywords.c_str(), &progress, &error)));
        EXPECT_EQ(error, reason);
        EXPECT_EQ(WideView(progress), bad);
    }
    EXPECT_EQ(driver.Stored.Port, 80);
}

} // namespace
