#include "cli/CliRun.h"

#include "engine/ImageError.h"
#include "engine/ImageProcessor.h"

#include <filesystem>

namespace licytex {
namespace {

// Engine messages put "\r\n" before a path, as the wizard's log wants; a terminal wants "\n".
std::string ForTerminal(std::string message)
{
    for (std::size_t at; (at = message.find("\r\n")) != std::string::npos;)
        message.erase(at, 1);
    return message;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

void ConfigureJob(TImageProcessor& job, const TCliOptions& options, int rowNumber, const std::string& source)
{
    job.SetSourceFile(source);
    job.SetTargetFile(BuildTargetName(options.Naming, rowNumber, source, TodayAsIsoDate()));
    job.SetTargetSize(options.TargetBytes);
    if (options.FitWithin)
        job.SetMaxSize(options.FitWithin->Width, options.FitWithin->Height);
    job.SetTargetExtension(BuildTargetExtension(options.OutputType, source));
    job.SetRescaleToFit(options.FitWithin.has_value());
    const TWatermarkOptions& watermark = options.Watermark;
    job.SetWatermarkEnabled(watermark.Enabled);
    job.SetWatermarkBeforeResize(watermark.BeforeResize);
    job.SetWatermarkKind(watermark.Kind);
    job.SetWatermarkText(watermark.Text);
    job.SetFontName(watermark.FontName);
    job.SetFontSize(watermark.FontSize);
    job.SetTextColor(watermark.TextColor);
    job.SetLogoFile(watermark.LogoFile);
    job.SetLogoAlpha(watermark.LogoAlpha);
    job.SetTransparentColor(watermark.KeyColor);
    job.SetWatermarkLocation(watermark.Location);
}

}  // namespace

bool RunConversions(const TCliOptions& options, std::ostream& log)
{
    bool allSucceeded = true;
    for (std::size_t i = 0; i < options.Files.size(); ++i) {
        const std::string source = AbsolutePath(options.Files[i]);
        TImageProcessor job;
        ConfigureJob(job, options, int(i + 1), source);
        try {
            log << "Konwersja: " << std::filesystem::path(source).filename().string() << "..." << std::endl;
            job.Execute();
            log << "Konwersja zakończona. Atrybuty nowego pliku to " << job.ResultWidth() << "x" << job.ResultHeight()
                << "\n\n"
                << std::flush;
        } catch (const std::exception& error) {
            // Anything else (no memory, say) fails this picture too, never the whole run.
            log << "Błąd:" << ForTerminal(error.what()) << "\n\n" << std::flush;
            allSucceeded = false;
        }
    }
    return allSucceeded;
}

}  // namespace licytex
