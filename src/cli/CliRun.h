#pragma once

#include "batch/BatchJob.h"
#include "cli/CliOptions.h"
#include "cli/ProgressLine.h"

#include <ostream>
#include <string>
#include <vector>

namespace licytex {

// The pictures of the command line, each with the run's budget and watermark mark.
std::vector<TBatchRow> CliRows(const TCliOptions& options);

// Converts the rows, which must not clash (FindFileClashes), with up to options.Jobs pictures worked out at a
// time, but writes each file in list order, at once followed by its log lines; progress, when given, counts
// the pictures worked out. A signal that ends the tool waits until the file being written and its lines are
// out. True when every file was converted.
bool RunConversions(const TCliOptions& options, const std::vector<TBatchRow>& rows, const std::string& date,
                    std::ostream& log, TProgressLine* progress = nullptr);

}  // namespace licytex
