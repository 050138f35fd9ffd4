#include "batch/BatchJob.h"

#include "batch/FileKey.h"
#include "batch/PrintableText.h"
#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"
#include "engine/io/FileIO.h"

namespace licytex {

void ConfigureProcessor(TImageProcessor& job, const TBatchSettings& settings, const TBatchRow& row, int rowNumber,
                        const std::string& date)
{
    job.SetSourceFile(row.FilePath);
    job.SetTargetFile(BuildTargetName(settings.Naming, rowNumber, row.FilePath, date));
    job.SetTargetExtension(BuildTargetExtension(settings.OutputType, row.FilePath));
    job.SetTargetSize(row.TargetSize);
    job.SetMaxSize(settings.MaxWidth, settings.MaxHeight);
    job.SetRescaleToFit(settings.RescaleToFit);
    job.SetWatermarkEnabled(row.Watermark);
    job.SetWatermark(settings.Watermark);
    job.SetFitting(settings.Fitting);
    job.SetViewSize(settings.ViewSize);
}

bool WritesJpeg(const std::string& extension)
{
    const std::unique_ptr<TGraphic> writer = FileFormatList().NewEncoder("picture." + extension);
    return writer && IsJpegWriter(*writer);
}

std::optional<std::string> DestinationProblem(const TNamingOptions& naming)
{
    // With no scheme there is no target name, which the job would find only after all its work.
    if (naming.Scheme == TNamingScheme::None)
        return kUnableToCreateDirectory;
    if (std::optional<std::string> problem = NamingProblem(naming))
        return problem;
    if (!naming.SaveToSourceFolder && naming.Folder.empty())
        return "Nie podano folderu docelowego. Wpisz go w polu \"Zapisuj obrazy w folderze:\" albo "
               "zapisuj obrazy w folderze źródłowym.";
    return std::nullopt;
}

void ComputeJob(TImageProcessor& job, const TBatchSettings& settings)
{
    if (const std::optional<std::string> problem = DestinationProblem(settings.Naming))
        throw EImageError(*problem);
    job.Compute();
}

void ExecuteJob(TImageProcessor& job, const TBatchSettings& settings)
{
    ComputeJob(job, settings);
    job.Write();
}

void RehearseJob(TImageProcessor& job, const TBatchSettings& settings)
{
    ComputeJob(job, settings);
    job.CheckWrite();
}

bool ReplacesSource(const TImageProcessor& job, const TBatchRow& row)
{
    return FileKey(job.OutputPath()) == FileKey(row.FilePath);
}

std::string StartedLine(const std::string& sourceFile)
{
    return "Konwersja: " + PrintableName(FileNameOf(sourceFile)) + "...";
}

std::string FinishedLine(const TImageProcessor& job)
{
    return FinishedLine(job.ResultWidth(), job.ResultHeight(), job.ResultQuality());
}

std::string FinishedLine(int width, int height, std::optional<int> quality)
{
    return "Konwersja zakończona. Atrybuty nowego pliku to " + std::to_string(width) + "x" + std::to_string(height) +
           (quality ? ", jakość JPEG " + std::to_string(*quality) : "");
}

std::string FailedLine(const std::string& message) { return "Błąd:" + PrintableText(message); }

}  // namespace licytex
