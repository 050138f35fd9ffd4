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

// AddressSanitizer writes a shadow of an eighth of every allocation when it is made, so there even a
// buffer that is never touched raises the peak.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUntouchedMemoryCounts = true;
#else
inline constexpr bool kUntouchedMemoryCounts = false;
#endif

}  // namespace licytex::test
