#pragma once

#include "batch/TargetName.h"
#include "engine/Color32.h"
#include "engine/ImageProcessor.h"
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

struct TWatermarkOptions {
    bool Enabled = false;  // every file gets the watermark
    bool BeforeResize = false;
    TWatermarkKind Kind = wkText;
    std::string Text = "licytex";
    std::string FontName = "Arial";
    int FontSize = 10;
    TColor TextColor = 0x0000FF;  // red
    std::string LogoFile;
    int LogoAlpha = 128;  // the wizard's 50 % level
    std::optional<TColor> KeyColor;
    TWatermarkLocation Location = wlTopLeft;
};

// What one run of the terminal tool does; the defaults are those of the wizard's first start.
struct TCliOptions {
    int TargetBytes = 50000;
    std::optional<std::string> OutputType;  // an extension of the format table, lower case
    std::optional<TSize> FitWithin = TSize{400, 400};
    TNamingOptions Naming;
    TWatermarkOptions Watermark;
    bool ShowHelp = false;
    bool ShowVersion = false;
    bool ListFormats = false;
    std::vector<std::string> Files;
};

TCliOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string CliHelpText();

}  // namespace licytex
