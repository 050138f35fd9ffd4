/*
 * Checks which earlier jobs each job in a list must wait for. Jobs count from 0, and two conflict
 * when one writes a file the other reads or writes.
 */
#include "cli/JobOrder.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

using TWaits = std::vector<std::vector<std::size_t>>;

TEST(JobOrder, JobsWaitOnlyForEarlierJobsTouchingTheirFiles)
{
    struct Case {
        const char* what;
        std::vector<TJobFiles> jobs;
        TWaits expected;
    };
    // Waits are transitive: in the sixth case job 4 overwrites x and lists its last writer 2 and
    // later reader 3, since 2 already waits for 0 and 1.
    const Case cases[] = {
        {"separate files", {{{"a"}, "x"}, {{"b"}, "y"}, {{"a"}, "z"}}, {{}, {}, {}}},
        {"one output, the last writer suffices", {{{"a"}, "x"}, {{"b"}, "x"}, {{"c"}, "x"}}, {{}, {0}, {1}}},
        {"reads an earlier output", {{{"a"}, "b"}, {{"b"}, "c"}}, {{}, {0}}},
        {"overwrites earlier sources", {{{"a"}, "x"}, {{"a"}, "y"}, {{"c"}, "a"}}, {{}, {}, {0, 1}}},
        {"in place twice", {{{"a"}, "a"}, {{"a"}, "a"}}, {{}, {0}}},
        {"readers since the last writer",
         {{{"a"}, "x"}, {{"x"}, "y"}, {{"b"}, "x"}, {{"x"}, "z"}, {{"c"}, "x"}},
         {{}, {0}, {0, 1}, {2}, {2, 3}}},
        {"a shared logo", {{{"a", "logo"}, "x"}, {{"b", "logo"}, "logo"}, {{"c", "logo"}, "y"}}, {{}, {0}, {1}}},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(EarlierJobsToWaitFor(testCase.jobs), testCase.expected) << testCase.what;
}

}  // namespace
}  // namespace licytex
