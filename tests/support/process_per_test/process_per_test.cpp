// Gives each test of a program on the Linux board a process of its own, as ctest does, so that the
// program can also be run whole, in any order: the board powers on only once in a process.
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

// Defined only by the programs that link the board's firmware.
[[gnu::weak]] bool RunsEachTestInAProcessOfItsOwn();

namespace {

// The options of this run that select, order or record the tests; the parent does those.
bool ConcernsTheWholeRun(const std::string& argument)
{
    for (const char* option : {"--gtest_filter", "--gtest_shuffle", "--gtest_random_seed",
                               "--gtest_repeat", "--gtest_output", "--gtest_fail_fast"}) {
        if (argument.starts_with(option))
            return true;
    }
    return false;
}

std::vector<std::string> Arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> arguments;
    for (size_t start = 0; start < all.size(); start = all.find('\0', start) + 1)
        arguments.emplace_back(all.c_str() + start);
    return arguments;
}

bool RunAlone(const std::string& test)
{
    std::vector<std::string> arguments = Arguments();
    std::erase_if(arguments, ConcernsTheWholeRun);
    arguments.push_back("--gtest_filter=" + test);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    int status = 0;
    std::fflush(stdout);
    return posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ProcessPerTest : public testing::Environment {
public:
    // By now the tests are filtered and shuffled.
    void SetUp() override
    {
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        if (!RunsEachTestInAProcessOfItsOwn || unit.test_to_run_count() < 2 ||
            !RunsEachTestInAProcessOfItsOwn())
            return;
        std::vector<std::string> failed;
        for (int suite = 0; suite < unit.total_test_suite_count(); suite++) {
            const testing::TestSuite& tests = *unit.GetTestSuite(suite);
            for (int index = 0; index < tests.total_test_count(); index++) {
                const testing::TestInfo& test = *tests.GetTestInfo(index);
                const std::string name = std::string(tests.name()) + "." + test.name();
                if (test.should_run() && !RunAlone(name))
                    failed.push_back(name);
            }
        }
        std::printf("[==========] %d tests, each in a process of its own: %zu failed\n",
                    unit.test_to_run_count(), failed.size());
        for (const std::string& name : failed)
            std::printf("[  FAILED  ] %s\n", name.c_str());
        std::fflush(stdout);
        std::exit(failed.empty() ? 0 : 1);
    }
};

const testing::Environment* const gProcessPerTest =
    testing::AddGlobalTestEnvironment(new ProcessPerTest);

} // namespace
