/*
 * Runs the command line: arguments become options, requests for help, the version or the format
 * list are answered on standard output, and everything else goes to RunConversions, whose bool
 * becomes the exit status.
 */
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "engine/formats/FileFormatList.h"

#include <iostream>

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

void ListFormats()
{
    const auto& list = licytex::FileFormatList();
    for (const auto& row : list.Rows())
        std::cout << row.Extension << "\t" << list.ShownDescription(row) << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string programName = "licytex-resize";
    licytex::TCliOptions options;
    try {
        options = licytex::ParseCliOptions({argv, argv + argc});
    } catch (const licytex::EUsageError& error) {
        std::cerr << programName << ": " << error.what() << "\n"
                  << "Więcej informacji: " << programName << " --help\n";
        return kUsageError;
    }
    // The first request that matches ends the run, so help wins over the version and the version
    // over the format list, and none of them converts a picture.
    if (options.ShowHelp) {
        std::cout << licytex::CliHelpText();
        return kAllConverted;
    }
    if (options.ShowVersion) {
        std::cout << programName << " (Licytex Image Resizer) " << LICYTEX_VERSION << "\n";
        return kAllConverted;
    }
    if (options.ListFormats) {
        ListFormats();
        return kAllConverted;
    }
    return licytex::RunConversions(options, std::cout) ? kAllConverted : kSomeFailed;
}
