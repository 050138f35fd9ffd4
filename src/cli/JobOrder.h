#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace licytex {

// The files one job of a run reads and the file it writes, each named the same way for every job.
struct TJobFiles {
    std::vector<std::string> Reads;
    std::string Writes;
};

// For every job, the earlier jobs that must have finished before it starts, so that jobs run side by
// side leave the files as a run in list order does: the last earlier job writing a file it reads or
// writes, and the earlier jobs since then that read the file it writes.
std::vector<std::vector<std::size_t>> EarlierJobsToWaitFor(const std::vector<TJobFiles>& jobs);

}  // namespace licytex
