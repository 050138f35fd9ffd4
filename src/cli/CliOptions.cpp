/*
 * Turns the arguments of the terminal tool into a TCliOptions, or throws EUsageError with a Polish
 * message for the user. ParseCliOptions runs in stages: ReadCommandLine splits the arguments,
 * LastSettingsFile and LoadStoredSettings lay down the stored settings, ApplyOption puts each
 * typed option on top in order, and CheckNaming and CheckFitting judge the combined result. The
 * order matters, because a check made earlier would miss values that a later option or the
 * settings file brings in. The option parsers share no state of their own, but getopt_long works
 * through process-wide variables, so two parses must not overlap.
 */
#include "cli/CliOptions.h"

#include "batch/SettingsLayout.h"
#include "batch/StoredSettings.h"
#include "engine/core/AsciiCase.h"
#include "engine/formats/FileFormatList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <getopt.h>
#include <limits>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace licytex {
namespace {

constexpr int kMaxJobs = 256;
// Unsigned 64-bit, so that multiplying an int count of megabytes by it is done in 64 bits and
// cannot overflow.
constexpr std::uint64_t kBytesPerMegabyte = 1000000;
constexpr int kLargestCount = std::numeric_limits<int>::max();  // of bytes or megabytes
constexpr int kLargestFitSide = 65535;
constexpr int kOpaqueAlpha = 255;

// Codes for options without a short letter. They start at 256, above any character code, so they
// cannot collide with 't' or 'h', and OffendingOption can tell them from letters.
enum LongOnly {
    kType = 256,
    kFit,
    kNoFit,
    kNaming,
    kCustomName,
    kWatermark,
    kText,
    kFont,
    kFontSize,
    kColor,
    kLogo,
    kLogoAlpha,
    kKeyColor,
    kLocation,
    kBeforeResize,
    kBest,
    kViewSize,
    kSettings,
    kMemory,
    kDryRun,
    kJson,
    kListFormats,
    kVersion,
};

// The third field stays null so that getopt_long returns the code in the fourth. --settings takes
// an optional value, which getopt_long accepts only as --settings=FILE; in "--settings FILE" the
// second word is a picture to convert. The row of zeros ends the table and must stay last.
constexpr option kLongOptions[] = {
    {"target-bytes", required_argument, nullptr, 't'},
    {"size", required_argument, nullptr, 's'},
    {"type", required_argument, nullptr, kType},
    {"fit", required_argument, nullptr, kFit},
    {"no-fit", no_argument, nullptr, kNoFit},
    {"output-dir", required_argument, nullptr, 'o'},
    {"naming", required_argument, nullptr, kNaming},
    {"custom-name", required_argument, nullptr, kCustomName},
    {"watermark", no_argument, nullptr, kWatermark},
    {"text", required_argument, nullptr, kText},
    {"font", required_argument, nullptr, kFont},
    {"font-size", required_argument, nullptr, kFontSize},
    {"color", required_argument, nullptr, kColor},
    {"logo", required_argument, nullptr, kLogo},
    {"logo-alpha", required_argument, nullptr, kLogoAlpha},
    {"key-color", required_argument, nullptr, kKeyColor},
    {"location", required_argument, nullptr, kLocation},
    {"before-resize", no_argument, nullptr, kBeforeResize},
    {"best", no_argument, nullptr, kBest},
    {"view-size", required_argument, nullptr, kViewSize},
    {"settings", optional_argument, nullptr, kSettings},
    {"jobs", required_argument, nullptr, 'j'},
    {"memory", required_argument, nullptr, kMemory},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"json", no_argument, nullptr, kJson},
    {"list-formats", no_argument, nullptr, kListFormats},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads a whole decimal number within the allowed range, both ends included. The option's name
// serves only the error message.
int ParseNumber(const std::string& text, stored::TRange allowed, const std::string& option)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end pointer has to be compared
    // too: "12abc" would otherwise pass as 12. Empty text and numbers too large for an int come
    // back as errors.
    if (error != std::errc() || end != text.data() + text.size() || value < allowed.Minimum || value > allowed.Maximum)
        throw EUsageError("nieprawidłowa wartość opcji " + option + ": \"" + text + "\" (dozwolone " +
                          std::to_string(allowed.Minimum) + "–" + std::to_string(allowed.Maximum) + ")");
    return value;
}

// Compares text rather than numbers, so only the exact spelling of a listed size passes ("050"
// does not), and the result is the table's own byte count.
int ParseSizeInKilobytes(const std::string& text)
{
    for (const std::int32_t bytes : kTargetSizes)
        if (text == std::to_string(bytes / kBytesPerKilobyte))
            return bytes;
    throw EUsageError("nieprawidłowa wartość opcji --size: \"" + text + "\" (dozwolone 50, 100 lub 200)");
}

TSize ParseFit(const std::string& text)
{
    // Splits at the first x: "800x600" gives "800" and "600". A missing side leaves empty text and
    // a second x leaves stray characters, and ParseNumber refuses both.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        throw EUsageError("nieprawidłowa wartość opcji --fit: \"" + text + "\" (oczekiwano SZERxWYS, np. 800x600)");
    return {ParseNumber(text.substr(0, x), {1, kLargestFitSide}, "--fit"),
            ParseNumber(text.substr(x + 1), {1, kLargestFitSide}, "--fit")};
}

// Returns the extension in lower case without its dot, the form in which the format list is
// searched: ".PNG" becomes "png".
std::string ParseOutputType(std::string text)
{
    if (!text.empty() && text.front() == '.')
        text.erase(0, 1);
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    const auto& rows = FileFormatList().Rows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const TExtensionEntry& entry) { return entry.Extension == text; });
    // Tested before the unknown type below, so that a picture type missing from the rows but known
    // as a phone or web picture gets the read-only message instead.
    if (row == rows.end() && TFileFormatList::IsPhoneOrWebPicture("." + text))
        throw EUsageError(ReadOnlyMessage(text));
    if (row == rows.end())
        throw EUsageError("nieznany typ pliku wyjściowego: \"" + text + "\" (listę pokazuje --list-formats)");
    // Refused here, not once for every picture of the run.
    if (!TFileFormatList::CanWrite(*row))
        throw EUsageError(ReadOnlyMessage(text));
    return text;
}

// The match is exact and case-sensitive. Note that "original" and "keep" select different schemes.
TNamingScheme ParseNaming(const std::string& text)
{
    if (text == "date")
        return TNamingScheme::Date;
    if (text == "original")
        return TNamingScheme::Original;
    if (text == "custom")
        return TNamingScheme::Custom;
    if (text == "keep")
        return TNamingScheme::OriginalFileName;
    throw EUsageError("nieprawidłowa wartość opcji --naming: \"" + text +
                      "\" (dozwolone date, original, custom, keep)");
}

// "RRGGBB" (a leading "#" allowed) as the TColor 0x00BBGGRR.
TColor ParseColor(const std::string& text, const std::string& option)
{
    // Only one "#" is dropped; a second one would fail as a hexadecimal digit.
    const std::string digits = text.starts_with('#') ? text.substr(1) : text;
    unsigned rgb = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    // The length check refuses short forms such as "F00", which from_chars alone would accept as a
    // number.
    if (digits.size() != 6 || error != std::errc() || end != digits.data() + digits.size())
        throw EUsageError("nieprawidłowa wartość opcji " + option + ": \"" + text +
                          "\" (oczekiwano RRGGBB, np. FF0000)");
    // Swaps the red and blue bytes and leaves green in place: "FF8000" is read as 0xFF8000 and
    // returned as 0x0080FF.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

TWatermarkLocation ParseLocation(const std::string& text)
{
    // The position in this array is the number the user may type and also the value cast to
    // TWatermarkLocation, so the order must follow that enum: "bottom-left" and "3" both give 3.
    constexpr const char* kNames[] = {"top-left",    "top-center",    "top-right",
                                      "bottom-left", "bottom-center", "bottom-right"};
    for (int i = 0; i < 6; ++i)
        if (text == kNames[i] || text == std::to_string(i))
            return TWatermarkLocation(i);
    throw EUsageError(
        "nieprawidłowa wartość opcji --location: \"" + text +
        "\" (dozwolone 0-5 lub top-left, top-center, top-right, bottom-left, bottom-center, bottom-right)");
}

bool IsReadableFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing. Opening the
    // file as well catches one that exists but may not be read.
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).is_open();
}

// An empty name is a usage error, while a file that can't be read only adds a warning and yields
// default settings, so the run goes on.
TBatchSettings LoadStoredSettings(const std::string& path, std::vector<std::string>& warnings)
{
    if (path.empty())
        throw EUsageError("opcja --settings= wymaga nazwy pliku");
    if (!IsReadableFile(path)) {
        warnings.push_back("nie można odczytać pliku ustawień \"" + path + "\"; użyto ustawień domyślnych");
        return {};
    }
    return ReadBatchSettings(TPrivateProfile::Load(path));
}

// An option as typed: its getopt_long code and its value ("" when it takes none).
struct TTypedOption {
    int Code;
    std::string Value;
};

// Options keep the order typed, since a later one may override an earlier one.
struct TCommandLine {
    std::vector<TTypedOption> Options;
    std::vector<std::string> Files;
};

// The file of the last --settings, when there is one.
std::optional<std::string> LastSettingsFile(const TCommandLine& commandLine)
{
    // Each match overwrites the one before, so the last file wins and the files are not merged. It
    // stays empty without --settings, and then no settings file is read.
    std::optional<std::string> file;
    for (const TTypedOption& typed : commandLine.Options)
        if (typed.Code == kSettings)
            file = typed.Value;
    return file;
}

// The option getopt_long has just stopped at, as the user typed it.
std::string OffendingOption(const std::vector<char*>& argv)
{
    const std::string argument = optind > 0 ? argv[std::size_t(optind - 1)] : "";
    // Cuts off an attached value, so "--colour=FF0000" is reported as "--colour".
    if (argument.starts_with("--"))
        return argument.substr(0, argument.find('='));
    // For a short option getopt_long leaves the letter in optopt. The upper bound keeps the
    // LongOnly codes from being cast to a character.
    return optopt > 0 && optopt < 256 ? std::string("-") + char(optopt) : argument;
}

// Splits the command line into its options, in order, and its files; the values are checked later.
TCommandLine ReadCommandLine(const std::vector<std::string>& arguments)
{
    // getopt_long wants writable char pointers and reorders them, so it gets copies. This vector
    // owns the buffers that argv and optarg point into, and must outlive the loops below.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        storage.push_back(std::make_unique<char[]>(argument.size() + 1));
        std::copy(argument.c_str(), argument.c_str() + argument.size() + 1, storage.back().get());
        argv.push_back(storage.back().get());
    }
    // Ends the array with a null pointer, as the argv of main does; the count passed to
    // getopt_long leaves it out.
    argv.push_back(nullptr);

    TCommandLine commandLine;
    optind = 0;  // getopt keeps its position between calls; 0 restarts it
    // Keeps getopt_long from printing its own messages; errors are reported by the exceptions
    // below.
    opterr = 0;
    int code;
    // The leading colon makes a missing value come back as ':' rather than '?', which lets the two
    // errors have different messages. The first argument is skipped as the program's name.
    while ((code = getopt_long(int(arguments.size()), argv.data(), ":t:s:o:j:h", kLongOptions, nullptr)) != -1) {
        if (code == ':')
            throw EUsageError("opcja " + OffendingOption(argv) + " wymaga wartości");
        if (code == '?')
            throw EUsageError("nieznana opcja: " + OffendingOption(argv));
        // A bare --settings has a null optarg and gets the standard file. "--settings=" has an
        // empty one instead, which LoadStoredSettings refuses.
        const bool defaultSettingsFile = code == kSettings && !optarg;
        commandLine.Options.push_back({code, defaultSettingsFile ? SettingsFilePath() : optarg ? optarg : ""});
    }
    // getopt_long has moved the files behind the options.
    for (int i = optind; i < int(arguments.size()); ++i)
        commandLine.Files.push_back(argv[std::size_t(i)]);
    return commandLine;
}

// Called once per option in the order typed, on settings that may already hold the stored ones.
// Options that set the same field override each other: after "-s 100 -t 5000" the target is 5000
// bytes.
void ApplyOption(const TTypedOption& typed, TCliOptions& options)
{
    const std::string& value = typed.Value;
    TBatchSettings& settings = options.Settings;
    TWatermarkSettings& watermark = settings.Watermark;
    switch (typed.Code) {
    case 't':
        options.TargetBytes = ParseNumber(value, {1, kLargestCount}, "--target-bytes");
        break;
    case 's':
        options.TargetBytes = ParseSizeInKilobytes(value);
        break;
    case kType:
        settings.OutputType = ParseOutputType(value);
        break;
    case kFit: {
        const TSize bound = ParseFit(value);
        settings.MaxWidth = bound.Width;
        settings.MaxHeight = bound.Height;
        settings.RescaleToFit = true;
        break;
    }
    // Leaves the stored width and height as they are and only switches the scaling off.
    case kNoFit:
        settings.RescaleToFit = false;
        break;
    case 'o':
        if (value.empty())
            throw EUsageError("opcja --output-dir wymaga nazwy folderu");
        // Naming a folder also has to switch off saving beside the source, which the settings may
        // have on.
        settings.Naming.SaveToSourceFolder = false;
        settings.Naming.Folder = value;
        break;
    case kNaming:
        settings.Naming.Scheme = ParseNaming(value);
        break;
    case kCustomName:
        settings.Naming.CustomName = value;
        break;
    // Keeps the kind of watermark from the settings, whereas --text and --logo mark every file and
    // choose the kind as well. The options for font, colors, alpha and location only adjust the
    // watermark and don't turn it on.
    case kWatermark:
        options.WatermarkEveryFile = true;
        break;
    case kText:
        options.WatermarkEveryFile = true;
        watermark.Kind = wkText;
        watermark.Text = value;
        break;
    case kFont:
        watermark.FontName = value;
        break;
    case kFontSize:
        watermark.FontSize = ParseNumber(value, stored::kTextSize.Range, "--font-size");
        break;
    case kColor:
        watermark.TextColor = ParseColor(value, "--color");
        break;
    case kLogo:
        options.WatermarkEveryFile = true;
        watermark.Kind = wkLogo;
        watermark.LogoFile = value;
        break;
    case kLogoAlpha:
        watermark.LogoAlpha = ParseNumber(value, {0, kOpaqueAlpha}, "--logo-alpha");
        break;
    case kKeyColor:
        watermark.KeyColor = ParseColor(value, "--key-color");
        break;
    case kLocation:
        watermark.Location = ParseLocation(value);
        break;
    case kBeforeResize:
        watermark.BeforeResize = true;
        break;
    case kBest:
        settings.Fitting = TFitting::BestPicture;
        break;
    case kViewSize:
        settings.ViewSize = ParseNumber(value, stored::kViewSize.Range, "--view-size");
        break;
    case 'j':
        options.Jobs = ParseNumber(value, {1, kMaxJobs}, "--jobs");
        break;
    case kMemory:
        // 3000 becomes 3,000,000,000 bytes, more than an int holds.
        options.MemoryBytes = ParseNumber(value, {1, kLargestCount}, "--memory") * kBytesPerMegabyte;
        break;
    case kDryRun:
        options.DryRun = true;
        break;
    case kJson:
        options.Json = true;
        break;
    case kListFormats:
        options.ListFormats = true;
        break;
    case 'h':
        options.ShowHelp = true;
        break;
    case kVersion:
        options.ShowVersion = true;
        break;
    case kSettings:
        break;  // read before every other option
    }
}

// Refused before any file is touched, whether the name came from the command line or a settings file.
void CheckNaming(const TNamingOptions& naming)
{
    // Comes before the general check so that the message names the options to type.
    if (naming.Scheme == TNamingScheme::Custom && naming.CustomName.empty())
        throw EUsageError("--naming custom wymaga niepustej nazwy w --custom-name");
    if (const std::optional<std::string> problem = NamingProblem(naming))
        throw EUsageError(*problem);
}

// The best picture is a JPEG search. Asked for with another type it is refused; a settings file that
// keeps it with another type (the wizard never saves that) leaves the files fitted by steps.
void CheckFitting(const TCommandLine& commandLine, TBatchSettings& settings)
{
    // Without an output type nothing is decided here, and the fitting stays as it is.
    if (settings.Fitting != TFitting::BestPicture || !settings.OutputType || WritesJpeg(*settings.OutputType))
        return;
    // The merged settings no longer show where the fitting came from, so the typed options are
    // searched. "--best --type png" is refused, while a stored best-picture setting with "--type
    // png" falls back to steps.
    const bool typed =
        std::ranges::any_of(commandLine.Options, [](const TTypedOption& typed) { return typed.Code == kBest; });
    if (typed)
        throw EUsageError("opcja --best działa tylko z plikami JPEG, a --type każe zapisywać pliki \"" +
                          *settings.OutputType + "\"");
    settings.Fitting = TFitting::Steps;
}

}  // namespace

// hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
int DefaultJobCount() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// Starts from physical memory, lowers it to the smallest limit set on the process, and returns
// half: 16 GB of memory under an 8 GB address limit gives 4 GB.
std::uint64_t DefaultMemoryBytes()
{
    std::uint64_t usable = std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGE_SIZE));
    // Under an address or data limit (ulimit -v, -d) more pictures at a time would fail where fewer succeed.
    for (const int limit : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit set{};
        // A limit that can't be read or is infinite leaves the figure unchanged.
        if (getrlimit(limit, &set) == 0 && set.rlim_cur != RLIM_INFINITY)
            usable = std::min(usable, std::uint64_t(set.rlim_cur));
    }
    return usable / 2;
}

// Expects the program's name as the first argument, as in main.
TCliOptions ParseCliOptions(const std::vector<std::string>& arguments)
{
    TCliOptions options;
    const TCommandLine commandLine = ReadCommandLine(arguments);
    if (const std::optional<std::string> settingsFile = LastSettingsFile(commandLine))
        options.Settings = LoadStoredSettings(*settingsFile, options.Warnings);
    for (const TTypedOption& typed : commandLine.Options)
        ApplyOption(typed, options);
    options.Files = commandLine.Files;
    // Checked only after all options are applied, since --naming custom may stand before its
    // --custom-name.
    CheckNaming(options.Settings.Naming);
    CheckFitting(commandLine, options.Settings);
    // Help, version and the format list need no pictures; any other run does.
    if (options.Files.empty() && !options.ShowHelp && !options.ShowVersion && !options.ListFormats)
        throw EUsageError("nie podano żadnego pliku");
    return options;
}

}  // namespace licytex
