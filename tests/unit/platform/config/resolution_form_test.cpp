/*
 * Checks how a stored screen resolution reaches the platform settings at start and how the setup
 * form shows and replaces it. A test stores the variable and installs graphics adapters, Start
 * applies the preference and starts the form, and a simulated user then works through the form.
 * The results are read back from the recorded settings, the text on the form and the variable
 * itself.
 */
#include <gmock/gmock.h>

#include "base/dxe/pcd.h"
#include "base/dxe/variable.h"
#include "base/hii/packages.h"
#include "platform/config/resolution_form.h"
#include "tests/support/forms/form_user.h"
#include "tests/support/forms/hii_firmware.h"

using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr EFI_GUID kVendor = "7235c51c-0c80-4cab-87ac-3b084a6304b1"_guid;

// Sorted by token, so expected pairs are listed in token order. The map outlives a test, which is
// why the fixture's constructor empties it.
std::map<size_t, uint32_t> gSettings;

template <typename T>
EFI_STATUS SetToken(size_t token, T value)
{
    gSettings[token] = value;
    return EFI_SUCCESS;
}

// A width of 0 is a mode that cannot be queried.
struct ADAPTER {
    // Modes has to be declared first, because Mode counts it while being initialised. Output
    // points at Mode in the same object, so an installed ADAPTER must not be copied or moved.
    std::vector<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> Modes;
    EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode = {.MaxMode = static_cast<uint32_t>(Modes.size())};
    EFI_GRAPHICS_OUTPUT_PROTOCOL Output = {.QueryMode = Forward<&ADAPTER::Output, &ADAPTER::Query>,
                                           .Mode = &Mode};

    EFI_STATUS Query(uint32_t number, size_t* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** mode)
    {
        // On success the caller owns the returned mode, which comes from the pool, as QueryMode
        // requires.
        TRY(Require(Modes[number].HorizontalResolution != 0, EFI_DEVICE_ERROR));
        *size = sizeof(**mode);
        *mode = PoolNew<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION>(Modes[number].Version,
                                                              Modes[number].HorizontalResolution,
                                                              Modes[number].VerticalResolution)
                    .release();
        return EFI_SUCCESS;
    }

    void Install()
    {
        EFI_HANDLE handle = nullptr;
        ASSERT_EQ(InstallProtocols(handle, {&Output}), EFI_SUCCESS);
    }
};

class PlatformConfig : public testing::Test {
protected:
    PlatformConfig() { gSettings.clear(); }

    static void Store(std::vector<uint32_t> words)
    {
        ASSERT_EQ(WriteVariable(u"PlatformConfig", kVendor, kNonVolatile, BytesOf(words)),
                  EFI_SUCCESS);
    }

    // The settings service must be installed before the preference is applied, and a test must
    // store its variable before calling this.
    void Start()
    {
        EFI_HANDLE handle = nullptr;
        ASSERT_EQ(InstallProtocols(handle, {&tokens}), EFI_SUCCESS);
        platform_config::ApplyPreference();
        ASSERT_EQ(form.Start(), EFI_SUCCESS);
    }

    FormUser Open()
    {
        return FormUser([this] { (void)form.Show(); });
    }

    // Declared first, so it is built before the form and the adapter and destroyed after them.
    HiiFirmware firmware;
    // Code keeps the settings service once found, as it never goes away.
    static inline PCD_TOKEN_PROTOCOL tokens = {.Set8 = SetToken, .Set32 = SetToken};
    platform_config::ResolutionForm form;
    ADAPTER adapter = {{{0, 640, 480}, {0, 800, 600}, {0, 1024, 768}}};
};

TEST_F(PlatformConfig, AStoredPreferenceIsAppliedShownAndReplaced)
{
    Store({1024, 768, 0xDEAD});
    adapter.Install();
    Start();
    EXPECT_THAT(gSettings, ElementsAre(Pair(36, 1024), Pair(37, 768), Pair(42, 1)));

    FormUser user = Open();
    EXPECT_EQ(user.Highlighted(), "Preferred Resolution at Next Boot 1024x768");
    EXPECT_TRUE(user.Sees("<1024x768>"));
    user.Pick("Change", "800x600");
    user.Enter("Commit");
    EXPECT_TRUE(user.IsDone());
    uint32_t attributes = 0;
    // 800 is 0x320 and 600 is 0x258, low byte first. The variable is now just these 8 bytes,
    // without the third word stored above.
    EXPECT_THAT(ReadVariableAlloc(u"PlatformConfig", kVendor, &attributes)->Span(),
                ElementsAre(0x20, 3, 0, 0, 0x58, 2, 0, 0));
    EXPECT_EQ(attributes, 7u);
}

TEST_F(PlatformConfig, WithoutAnAdapterNothingCanBeChosenOrStored)
{
    // Four bytes cannot hold both a width and a height, so no setting is made, and the refused
    // commit leaves them as they were.
    Store({1024});
    Start();
    EXPECT_TRUE(gSettings.empty());

    FormUser user = Open();
    EXPECT_TRUE(user.Sees("Unset") && !user.Sees("Change Preferred"));
    user.Enter("Commit");
    EXPECT_TRUE(user.Sees("could not be saved"));
    EXPECT_EQ(ReadVariableAlloc(u"PlatformConfig", kVendor)->Size(), 4u);
}

TEST_F(PlatformConfig, TheFirstAdapterThatTellsItsModesCounts)
{
    Start();
    // The mode of width 0 fails its query, which rules out the whole adapter, its 320x200
    // included. All three are installed after Start, so the form has to look for modes later than
    // that.
    ADAPTER broken = {{{0, 320, 200}, {0, 0, 0}}};
    ADAPTER late = {{{0, 1920, 1080}}};
    broken.Install();
    adapter.Install();
    late.Install();

    FormUser user = Open();
    user.Enter("Change");
    EXPECT_TRUE(user.Sees("800x600") && !user.Sees("320x200") && !user.Sees("1920x1080"));
    user.Enter("800x600");
    user.Enter("Discard");
    ASSERT_TRUE(user.IsDone());
    EXPECT_EQ(ReadVariableAlloc(u"PlatformConfig", kVendor).Status(), EFI_NOT_FOUND);

    // Fetched before Stop, so that the list can be asked for afterwards by the handle it had.
    const EFI_HII_HANDLE list = form.HiiHandle();
    EXPECT_EQ(form.Stop(), EFI_SUCCESS);
    EXPECT_EQ(ExportPackageList(list).Status(), EFI_NOT_FOUND);
}

} // namespace
