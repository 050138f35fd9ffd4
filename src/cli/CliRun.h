#pragma once

#include "cli/CliOptions.h"
#include "cli/ProgressLine.h"

#include <ostream>

namespace licytex {

// Converts every file with up to options.Jobs pictures at a time, writing each picture's log lines in
// list order as soon as it and every picture before it are done; progress, when given, counts the
// finished pictures. True when every file was converted.
bool RunConversions(const TCliOptions& options, std::ostream& log, TProgressLine* progress = nullptr);

}  // namespace licytex
