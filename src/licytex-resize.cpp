#include "batch/FileClash.h"
#include "cli/CliHelp.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/TemporaryFiles.h"

#include <csignal>
#include <iostream>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;
constexpr int kUsualTerminalColumns = 80;

const std::string kProgramName = "licytex-resize";

void ListFormats()
{
    const auto& list = licytex::FileFormatList();
    for (const auto& row : list.Rows())
        std::cout << list.ShownOutputType(row) << "\t" << list.ShownDescription(row) << "\n";
}

// Progress goes to the standard error only while a person can watch it there.
std::optional<licytex::TProgressLine> ProgressOnTerminal()
{
    if (!isatty(STDERR_FILENO))
        return std::nullopt;
    winsize size{};
    const bool known = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    return std::make_optional<licytex::TProgressLine>(std::cerr, known ? int(size.ws_col) : kUsualTerminalColumns);
}

int Convert(const licytex::TCliOptions& options)
{
    for (const std::string& warning : options.Warnings)
        std::cerr << kProgramName << ": " << warning << "\n";
    const std::vector<licytex::TBatchRow> rows = licytex::CliRows(options);
    // One date for the whole run, so that the files checked are the files written.
    const std::string date = licytex::TodayAsIsoDate();
    if (const auto clashes = licytex::FindFileClashes(options.Settings, rows, date); !clashes.empty()) {
        for (const std::string& line : licytex::ClashReport(clashes, rows, clashes.size()))
            std::cerr << kProgramName << ": " << line << "\n";
        return kUsageError;
    }
    std::optional<licytex::TProgressLine> progress = ProgressOnTerminal();
    const bool converted = licytex::RunConversions(options, rows, date, std::cout, progress ? &*progress : nullptr);
    // A log that could not be written is a failure too, though every picture went on.
    const bool logged = std::cout.flush().good();
    // Beside the log, so that a script reading it finds the same lines as in a real run.
    if (options.DryRun)
        std::cerr << "Próba: nic nie zapisano.\n";
    return converted && logged ? kAllConverted : kSomeFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that stops reading the log (`| head -1`) must not end the conversions.
    std::signal(SIGPIPE, SIG_IGN);
    licytex::RemoveTemporaryFilesOnSignals();
    licytex::TCliOptions options;
    try {
        options = licytex::ParseCliOptions({argv, argv + argc});
    } catch (const licytex::EUsageError& error) {
        std::cerr << kProgramName << ": " << error.what() << "\n"
                  << "Więcej informacji: " << kProgramName << " --help\n";
        return kUsageError;
    }
    if (options.ShowHelp) {
        std::cout << licytex::CliHelpText();
        return kAllConverted;
    }
    if (options.ShowVersion) {
        std::cout << kProgramName << " (Licytex Image Resizer) " << LICYTEX_VERSION << "\n";
        return kAllConverted;
    }
    if (options.ListFormats) {
        ListFormats();
        return kAllConverted;
    }
    return Convert(options);
}
