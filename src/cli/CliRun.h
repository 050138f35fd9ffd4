#pragma once

#include "cli/CliOptions.h"

#include <ostream>

namespace licytex {

// Converts every file in order, writing the run's log lines; true when every file succeeded.
bool RunConversions(const TCliOptions& options, std::ostream& log);

}  // namespace licytex
