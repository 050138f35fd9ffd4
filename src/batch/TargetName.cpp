#include "batch/TargetName.h"

#include "batch/PrintableText.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"

#include <algorithm>
#include <ctime>

namespace licytex {
namespace {

// The folder without its trailing separator, except that the root keeps it.
std::string SourceFolderOf(const std::string& path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos)
        return {};
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::string ExtensionWithDot(const std::string& fileName)
{
    const std::optional<std::size_t> dot = ExtensionDot(fileName);
    return dot ? fileName.substr(*dot) : std::string();
}

}  // namespace

std::string BuildTargetName(const TNamingOptions& options, int rowNumber, const std::string& filePath,
                            const std::string& date)
{
    const std::string name = FileNameOf(filePath);
    const std::string folder = options.SaveToSourceFolder ? SourceFolderOf(filePath) : options.Folder;
    const std::string numbered = folder + kPathSeparator + std::to_string(rowNumber) + ".";
    switch (options.Scheme) {
    case TNamingScheme::Original:
        return numbered + name;
    case TNamingScheme::Date:
        return numbered + date + ExtensionWithDot(name);
    case TNamingScheme::Custom:
        return numbered + options.CustomName + ExtensionWithDot(name);
    case TNamingScheme::OriginalFileName:
        return folder + kPathSeparator + name;
    case TNamingScheme::None:
        break;
    }
    return {};
}

std::string BuildTargetExtension(const std::optional<std::string>& changedTo, const std::string& filePath)
{
    if (changedTo)
        return "." + *changedTo;
    // No writer takes these types: such a picture becomes a JPEG file.
    if (FileFormatList().IsDecoderOnly(filePath))
        return ".jpg";
    return ExtensionWithDot(FileNameOf(filePath));
}

std::optional<std::string> NamingProblem(const TNamingOptions& options)
{
    if (options.Scheme != TNamingScheme::Custom)
        return std::nullopt;
    const std::string& name = options.CustomName;
    const std::string quoted = "Własna nazwa plików \"" + PrintableName(name) + "\" nie może ";
    if (name.find(kPathSeparator) != std::string::npos || name == "." || name == "..")
        return quoted + "zawierać znaku \"" + kPathSeparator +
               "\" ani być \".\" lub \"..\": plik trafiłby poza swój folder.";
    // A line break or an escape in a file name would garble every list and log that shows it.
    if (std::any_of(name.begin(), name.end(), [](char c) { return IsControlCharacter(c); }))
        return quoted + "zawierać znaków sterujących, takich jak koniec wiersza.";
    return std::nullopt;
}

std::string TodayAsIsoDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace licytex
