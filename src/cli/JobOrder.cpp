/*
 * Works out which jobs must wait for which by walking the list once and remembering, for each file
 * name, its last writer and the readers since. If job 0 writes A, jobs 1 and 2 read A, and job 3
 * writes A, then 1 and 2 wait for 0 but not for each other, and 3 waits for all three.
 */
#include "cli/JobOrder.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace licytex {
namespace {

struct TFileUse {
    std::optional<std::size_t> LastWriter;
    std::vector<std::size_t> ReadersSinceWriter;  // a later writer waits for them
};

}  // namespace

std::vector<std::vector<std::size_t>> EarlierJobsToWaitFor(const std::vector<TJobFiles>& jobs)
{
    std::unordered_map<std::string, TFileUse> uses;
    std::vector<std::vector<std::size_t>> waits(jobs.size());
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        std::vector<std::size_t>& waitFor = waits[job];
        for (const std::string& read : jobs[job].Reads)
            if (const auto writer = uses[read].LastWriter)
                waitFor.push_back(*writer);
        // Map elements stay where they are while the map grows, so the reference holds.
        TFileUse& written = uses[jobs[job].Writes];
        if (written.LastWriter)
            waitFor.push_back(*written.LastWriter);
        waitFor.insert(waitFor.end(), written.ReadersSinceWriter.begin(), written.ReadersSinceWriter.end());
        // A job can be found through several files, so repeats are removed; unique needs them
        // sorted.
        std::sort(waitFor.begin(), waitFor.end());
        waitFor.erase(std::unique(waitFor.begin(), waitFor.end()), waitFor.end());

        // Recorded only after the waits are collected, or a job that rewrites its own input would
        // wait for itself.
        for (const std::string& read : jobs[job].Reads)
            uses[read].ReadersSinceWriter.push_back(job);
        written.LastWriter = job;
        written.ReadersSinceWriter.clear();
    }
    return waits;
}

}  // namespace licytex
