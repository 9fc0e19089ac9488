#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vorna::testing {
using TestRunner = int (*)(int argc, char **argv);

namespace {
std::map<std::string, TestRunner> &runners()
{
    // Built on first use: registrations run during static initialisation, in no set order.
    static std::map<std::string, TestRunner> all;
    return all;
}
} // namespace

bool registerTestRunner(const char *name, TestRunner runner)
{
    const bool fresh = runners().emplace(name, runner).second;
    if (!fresh) {
        std::fprintf(stderr, "two tests registered as %s\n", name);
        std::abort();
    }
    return true;
}
} // namespace vorna::testing

// Runs the test named by the first argument with the remaining arguments (QtTest's options and
// test function names); without a known name, lists the tests this executable holds.
int main(int argc, char **argv)
{
    const auto &runners = vorna::testing::runners();
    const auto found = argc >= 2 ? runners.find(argv[1]) : runners.end();
    if (found == runners.end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto &entry : runners)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}
