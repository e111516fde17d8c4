#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "shell/core/aliases.h"
#include "shell/core/builtin_aliases.h"
#include "shell/core/environment.h"
#include "tests/unit/shell/services/services.h"

namespace shell {
namespace {

using ShellStores = ShellServicesTest;

// "name=value " for each that `set` would list, with a '*' before a non-volatile one.
std::string Visible()
{
    std::set<std::string> entries;
    for (const char16_t* name = GetEnv(nullptr); *name; name += WideLength(name) + 1) {
        uint32_t attributes = 0;
        const char16_t* value = GetEnvEx(name, &attributes);
        entries.insert(Plain(name) + (attributes == kNonVolatileBootOnly ? "*=" : "=") +
                       Plain(value) + " ");
    }
    return std::accumulate(entries.begin(), entries.end(), std::string());
}

std::string Stored(const char16_t* name)
{
    return Plain(TextIn<char16_t>(ReadVariableAlloc(name, gShellVariableGuid).ValueOr({}).Span()));
}

TEST_F(ShellStores, VariablesChangeKindAndSurviveARefusedWrite)
{
    const std::u16string longName(100, u'n');
    EXPECT_EQ(SetEnv(longName.c_str(), u"1", true), EFI_SUCCESS);
    EXPECT_EQ(SetEnv(u"k", u"old", true), EFI_SUCCESS);
    EXPECT_EQ(SetEnv(u"k", u"kept", false), EFI_SUCCESS);
    EXPECT_EQ(SetEnv(u"cwd", u"x", true), EFI_INVALID_PARAMETER);
    EXPECT_EQ(SetEnv(u"absent", u"", true), EFI_NOT_FOUND);

    const std::u16string huge(500000, u'v');
    for (bool isVolatile : {false, true})
        EXPECT_TRUE(IsError(SetEnv(u"k", huge.c_str(), isVolatile)));
    EXPECT_EQ(Stored(u"k"), "kept");

    // What another image wrote is found, and reloads the rest.
    WriteVariable(u"foreign", gShellVariableGuid, kVolatileBootOnly, BytesOf(WideView(u"f")));
    EXPECT_EQ(Plain(GetEnv(u"foreign")), "f");
    EXPECT_EQ(Visible(), "foreign=f k*=kept " + Plain(longName) + "=1 ");
}

TEST_F(ShellStores, TemporaryEnvironmentHidesWhatAResetMustNotLose)
{
    SetEnv(u"kept", u"1", false);
    SetEnv(u"both", u"2", false);
    SetEnv(u"gone", u"3", true);
    const std::string before = Visible();
    {
        const char16_t* pairs[] = {u"both=a=b", u"new=4", nullptr};
        TemporaryEnvironment outer;
        ASSERT_EQ(outer.Enter(pairs), EFI_SUCCESS);
        {
            TemporaryEnvironment inner;
            ASSERT_EQ(inner.Enter(pairs + 1), EFI_SUCCESS);
            EXPECT_EQ(Visible(), "new=4 ");
        }
        EXPECT_EQ(Visible(), "both=a=b new=4 ");
        EXPECT_EQ(GetEnv(u"kept"), nullptr);
        EXPECT_EQ(Stored(u"kept"), "1");
        SetEnv(u"childs", u"5", false);
    }
    EXPECT_EQ(Visible(), before);
    EXPECT_EQ(Stored(u"childs"), "");

    const char16_t* malformed[] = {u"a=1", u"b", nullptr};
    EXPECT_EQ(SetEnvironmentFromPairs(malformed), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Visible(), before);
}

TEST_F(ShellStores, AliasesAreReplacedOnlyOnRequest)
{
    RegisterBuiltInAlias(u"ls", u"dir");
    WriteAliasVariable(u"ls", u"dir", true);
    EXPECT_EQ(SetAlias(u"x", u"DIR", true, true), EFI_ACCESS_DENIED);
    EXPECT_EQ(SetAlias(u"dir", u"D", false, true), EFI_SUCCESS);
    EXPECT_EQ(SetAlias(u"x", u"d", false, true), EFI_ACCESS_DENIED);
    EXPECT_EQ(SetAlias(u"ls -r", u"d", true, false), EFI_SUCCESS);

    bool isVolatile = true;
    EXPECT_EQ(Plain(GetAlias(u"D", &isVolatile)), "ls -r");
    EXPECT_FALSE(isVolatile);
    EXPECT_EQ(SetAlias(u"d", nullptr, false, false), EFI_SUCCESS);
    EXPECT_EQ(Plain(GetAlias(nullptr, nullptr)), "dir;");

    WriteVariable(u"cut", gShellAliasGuid, kVolatileBootOnly, BytesOf(WideView(u"no end")));
    EXPECT_EQ(Plain(GetAlias(u"cut", nullptr)), "no end");
}

} // namespace
} // namespace shell
