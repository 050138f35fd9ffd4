#pragma once

#include <string>

namespace licytex {

// What --help prints.
std::string CliHelpText();

}  // namespace licytex
