#pragma once

#include "batch/BatchJob.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace licytex {

// A command line that cannot be run; the message says what is wrong.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One worker per processor the system reports, at least one.
int DefaultJobCount();
// Half the physical memory.
std::uint64_t DefaultMemoryBytes();

// What one run of the terminal tool does; the defaults are those of the wizard's first start.
struct TCliOptions {
    TBatchSettings Settings;
    int TargetBytes = kSmallTargetSize;
    bool WatermarkEveryFile = false;
    int Jobs = DefaultJobCount();
    std::uint64_t MemoryBytes = DefaultMemoryBytes();  // for the pictures under way together
    bool DryRun = false;                               // everything worked out, nothing written
    bool Json = false;                                 // a JSON object per picture in place of the log
    bool ShowHelp = false;
    bool ShowVersion = false;
    bool ListFormats = false;
    std::vector<std::string> Files;
    std::vector<std::string> Warnings;  // for the user; the run goes on
};

// With --settings the wizard's saved settings come first and every other option applies on top of
// them, wherever it stands on the command line.
TCliOptions ParseCliOptions(const std::vector<std::string>& arguments);

}  // namespace licytex
