#pragma once

#include "batch/TargetName.h"
#include "engine/SizeRules.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace licytex {

// A command line that cannot be run; the message says what is wrong.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one run of the terminal tool does; the defaults are those of the wizard's first start.
struct TCliOptions {
    int TargetBytes = 50000;
    std::optional<std::string> OutputType;  // an extension of the format table, lower case
    std::optional<TSize> FitWithin = TSize{400, 400};
    TNamingOptions Naming;
    bool ShowHelp = false;
    bool ShowVersion = false;
    bool ListFormats = false;
    std::vector<std::string> Files;
};

TCliOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string CliHelpText();

}  // namespace licytex
