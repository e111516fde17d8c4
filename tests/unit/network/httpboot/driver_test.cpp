#include <gmock/gmock.h>

#include "base/hii/packages.h"
#include "bootmanager/options/option_order.h"
#include "network/httpboot/boot_info.h"
#include "network/httpboot/boot_option_form.h"
#include "tests/support/firmware/firmware.h"
#include "tests/support/forms/form_user.h"
#include "tests/unit/network/httpboot/scripted_services.h"
#include "uefi/protocol/form_browser.h"
#include "uefi/protocol/http_boot_callback.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/tls.h"

namespace httpboot {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Fields = decltype(REPLY::Headers);

constexpr auto kOk = HTTP_STATUS_200_OK;
constexpr auto kPartial = HTTP_STATUS_206_PARTIAL_CONTENT;

const std::string kStart(600, 'a');
const std::string kRest(400, 'b');
const std::string kFile = kStart + kRest;
const std::string kChunkedRest = "190\r\n" + kRest + "\r\n0\r\n\r\n";
const std::string kChunkedFile = "258\r\n" + kStart + "\r\n" + kChunkedRest;

const Fields::value_type kWholeLength = {"Content-Length", "1000"};
const Fields::value_type kRestLength = {"Content-Length", "400"};
const Fields::value_type kRestRange = {"Content-Range", "bytes 600-999/1000"};
const Fields::value_type kChunked = {"Transfer-Encoding", "chunked"};

const REPLY kWhole = {kOk, {kWholeLength}, kFile};
const REPLY kNoHead = {HTTP_STATUS_405_METHOD_NOT_ALLOWED, {{"Content-Length", "7"}}};
const REPLY kChallenge = {HTTP_STATUS_401_UNAUTHORIZED, {{"WWW-Authenticate", "Basic realm=x"}}};

class HttpBoot : public testing::Test, public Firmware, public ScriptedServices {
protected:
    void SetUp() override
    {
        driver_ = Load("HttpBootDriver");
        ASSERT_EQ(Connect(), EFI_SUCCESS);
    }

    EFI_STATUS Connect() { return gBootServices->ConnectController(Adapter, {}, {}, false); }
    static EFI_HANDLE Child() { return HandlesWith(gLoadFileProtocolGuid)[0]; }

    static EFI_STATUS LoadFile(size_t& size, void* buffer)
    {
        auto* loader = LocateProtocolOrNull<EFI_LOAD_FILE_PROTOCOL>();
        return loader->LoadFile(loader, &kEndOfPath, true, &size, buffer);
    }

    // As the boot manager does it, but with room to spare.
    Result<std::string> Fetch(std::deque<REPLY> replies)
    {
        Replies = std::move(replies);
        Requests.clear();
        size_t size = 0;
        if (const EFI_STATUS status = LoadFile(size, nullptr); status != EFI_BUFFER_TOO_SMALL)
            return status;
        std::string buffer(size += 50, '?');
        TRY(LoadFile(size, buffer.data()));
        return buffer.substr(0, size);
    }

    EFI_HANDLE driver_ = nullptr;
};

TEST_F(HttpBoot, EveryFramingGivesTheSameFile)
{
    const std::deque<REPLY> scripts[] = {
        {kWhole, kWhole},
        {kNoHead, kWhole, kWhole},
        {kNoHead, {kOk, {kChunked, {"Content-Length", "5"}}, kChunkedFile}},
        {kWhole, {kOk, {kChunked}, kChunkedFile}},
        {{kOk}, {kOk, {}, kFile, EFI_CONNECTION_FIN}},
    };
    for (const auto& script : scripts) {
        EXPECT_EQ(Fetch(script).ValueOr(""), kFile);
        EXPECT_TRUE(Replies.empty());
        EXPECT_THAT(Console(), testing::Not(HasSubstr("File Size: 7")));
    }
}

TEST_F(HttpBoot, WhatIsNotTheWholeFileIsRefused)
{
    const std::pair<REPLY, EFI_STATUS> cases[] = {
        {{HTTP_STATUS_204_NO_CONTENT, {{"Content-Length", "0"}}}, EFI_UNSUPPORTED},
        {{kPartial, {kRestLength, kRestRange}, kRest}, EFI_UNSUPPORTED},
        {{kOk, {{"Content-Length", "many"}}, kFile}, EFI_PROTOCOL_ERROR},
        {{kOk, {}, kStart, EFI_DEVICE_ERROR}, EFI_DEVICE_ERROR},
        {{kOk, {kChunked}, "258\r\n" + kStart + "\r\n", EFI_CONNECTION_FIN}, EFI_CONNECTION_FIN},
    };
    for (const auto& [reply, status] : cases)
        EXPECT_EQ(Fetch({kNoHead, reply}).Status(), status);
    EXPECT_EQ(Fetch({kWhole, {kOk, {{"Content-Length", "2000"}}, kFile + kFile}}).Status(),
              EFI_BUFFER_TOO_SMALL);
}

TEST_F(HttpBoot, AStalledDownloadGoesOnOnlyWithExactlyTheRest)
{
    const REPLY stalled = {
        kOk, {kWholeLength, {"ETag", "W/\"1\""}, {"Last-Modified", "then"}}, kStart};
    const std::pair<REPLY, EFI_STATUS> cases[] = {
        {{kPartial, {kRestLength, kRestRange}, kRest}, EFI_SUCCESS},
        {{kPartial, {kChunked, kRestRange}, kChunkedRest}, EFI_SUCCESS},
        {{kPartial, {kChunked, kRestRange}, "1\r\nb\r\n0\r\n\r\n"}, EFI_INVALID_PARAMETER},
        {{kPartial, {kRestLength, {"Content-Range", "bytes 0-399/1000"}}, kRest},
         EFI_INVALID_PARAMETER},
        {{kPartial, {kRestLength, {"Content-Range", "bytes 600-999/1001"}}, kRest},
         EFI_INVALID_PARAMETER},
        {kWhole, EFI_UNSUPPORTED},
    };
    for (const auto& [reply, status] : cases) {
        const Result<std::string> file = Fetch({kWhole, stalled, reply});
        EXPECT_EQ(file.Status(), status);
        EXPECT_TRUE(!file || *file == kFile);
        EXPECT_THAT(Requests, ElementsAre("HEAD", "GET",
                                          "GET Range: bytes=600-999 If-Unmodified-Since: then"));
    }

    EXPECT_EQ(Fetch(std::deque(9, REPLY{kOk, {kWholeLength}})).Status(), EFI_TIMEOUT);
    EXPECT_EQ(Requests.size(), 1 + 5);
}

TEST_F(HttpBoot, ADiskThatDoesNotFitIsNotASuccess)
{
    OfferedUri = "HTTP://10.0.0.1/a.iso";
    Replies = {kWhole};
    size_t size = 0;
    EXPECT_EQ(LoadFile(size, nullptr), EFI_WARN_FILE_SYSTEM);
    EXPECT_EQ(UriFromDevicePath(DpOfHandle(Child())), "http://10.0.0.1/a.iso");

    char buffer[999];
    EXPECT_EQ(LoadFile(size = sizeof(buffer), buffer), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, kFile.size());
    EXPECT_THAT(Console(), HasSubstr("Error: Buffer size is smaller than the requested file."));
}

// The TLS service binding need not share the adapter's handle.
TEST_F(HttpBoot, HttpsIsAskedForWhereverTheFirmwareOffersTls)
{
    OfferedUri = "https://10.0.0.1/a.efi";
    EXPECT_EQ(Fetch({kWhole}).Status(), EFI_UNSUPPORTED);
    EXPECT_THAT(Console(), HasSubstr("Error: HTTPS is not supported on this platform."));
    EXPECT_TRUE(Requests.empty());

    EFI_SERVICE_BINDING_PROTOCOL tls = {};
    EFI_HANDLE elsewhere = nullptr;
    ASSERT_EQ(InstallProtocols(elsewhere, {{gTlsServiceBindingGuid, &tls}}), EFI_SUCCESS);
    EXPECT_EQ(Fetch({kWhole, kWhole}).ValueOr(""), kFile);
    UninstallProtocols(elsewhere, {{gTlsServiceBindingGuid, &tls}});
}

TEST_F(HttpBoot, ThePlatformsCredentialsAreSentWholeAndNotForEver)
{
    static EFI_HTTP_BOOT_CALLBACK_PROTOCOL platform = {
        [](auto*, EFI_HTTP_BOOT_CALLBACK_DATA_TYPE type, bool, uint32_t length, void* data) {
            if (type == HttpBootHttpAuthInfo)
                FillBytes(data, length, 'c');
            return EFI_SUCCESS;
        }};
    EFI_HANDLE child = Child();
    ASSERT_EQ(InstallProtocols(child, {&platform}), EFI_SUCCESS);
    const std::string login = " Authorization: Basic " + std::string(255, 'c');

    EXPECT_EQ(Fetch({kChallenge, kWhole, kWhole}).ValueOr(""), kFile);
    EXPECT_THAT(Requests, ElementsAre("HEAD", "HEAD" + login, "GET" + login));
    EXPECT_THAT(Console(), testing::Not(HasSubstr("Downloading")));

    EXPECT_EQ(Fetch(std::deque(9, kChallenge)).Status(), EFI_ACCESS_DENIED);
    EXPECT_THAT(Requests, ElementsAre("HEAD", "HEAD" + login, "GET"));
}

TEST_F(HttpBoot, NothingLeaksWhenMemoryRunsOut)
{
    const std::deque<REPLY> script = {kChallenge, kNoHead, {kOk, {kChunked}, kChunkedFile}};
    ASSERT_TRUE(Fetch(script));
    const size_t blocks = HeapBlocks.size();
    Sweep(AllocationFault, [&] {
        const Result<std::string> file = Fetch(script);
        EXPECT_TRUE(!file || *file == kFile);
    });
    ASSERT_TRUE(Fetch(script));
    EXPECT_EQ(HeapBlocks.size(), blocks);
}

TEST_F(HttpBoot, UnloadingInTheMiddleOfAnAttemptLeavesNothing)
{
    Replies = {kWhole};
    size_t size = 0;
    ASSERT_EQ(LoadFile(size, nullptr), EFI_BUFFER_TOO_SMALL);
    const EFI_GUID formSet = gFormSet.Guid;
    ASSERT_EQ(gBootServices->UnloadImage(driver_), EFI_SUCCESS);
    EXPECT_EQ(Children, 0);
    EXPECT_TRUE(HandlesWith(gLoadFileProtocolGuid).IsEmpty());
    EXPECT_TRUE(CollectHiiHandles(&formSet).IsEmpty());
}

TEST_F(HttpBoot, TheFormMakesABootOption)
{
    FormUser user([] {
        auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
        EFI_HII_HANDLE handle = CollectHiiHandles(&gFormSet.Guid)[0];
        browser->SendForm(browser, &handle, 1, nullptr, 0, nullptr, nullptr);
    });
    EXPECT_TRUE(user.Sees("UEFI HTTP"));
    user.Fill("Boot URI", "ftp://a/b.efi");
    EXPECT_TRUE(user.Sees("ERROR: Unsupported URI!"));
    user.Type("\r");

    // The field holds a URI one character longer than a boot option takes.
    user.Fill("Boot URI", "http://a/" + std::string(kUriFieldLength - 9, 'b'));
    user.Press(SCAN_F10);
    EXPECT_TRUE(user.Sees("could not be saved"));
    user.Type("\r");

    const std::string description(kLongestDescription, 'd');
    user.Fill("Input the description", description);
    user.Pick("Internet Protocol", "IP6");
    user.Fill("Boot URI", "HTTP://a:8080/B.efi");
    user.Press(SCAN_F10);

    const boot::LoadOptions options = *boot::ReadAllLoadOptions(boot::OptionKindBoot);
    ASSERT_EQ(options.Size(), 1);
    EXPECT_TRUE(options[0].IsActive());
    EXPECT_EQ(Narrow(options[0].Description).View(), description);
    EXPECT_TRUE(DpFindNode<IPv6_DEVICE_PATH>(options[0].FilePath.get()));
    EXPECT_EQ(UriFromDevicePath(options[0].FilePath.get()), "http://a:8080/B.efi");
}

} // namespace
} // namespace httpboot
