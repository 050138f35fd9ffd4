#pragma once

#include <sys/resource.h>

namespace licytex::test {

// The most memory the process has held at once, in KiB: a check that a step took no large buffer
// compares it before and after.
inline long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace licytex::test
