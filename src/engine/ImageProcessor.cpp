#include "engine/ImageProcessor.h"

#include "engine/ImageError.h"
#include "engine/Lanczos.h"
#include "engine/SizeRules.h"
#include "engine/formats/FileFormatList.h"

#include <filesystem>

namespace licytex {

TImageProcessor::TImageProcessor() = default;
TImageProcessor::~TImageProcessor() = default;

std::string TImageProcessor::OutputPath() const
{
    const std::size_t separator = targetFile_.rfind('/');
    const std::size_t dot = targetFile_.rfind('.');
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? targetFile_.substr(0, dot) : targetFile_) + targetExtension_;
}

void TImageProcessor::Execute()
{
    if (watermarkKind_ == wkLogo)
        PrepareLogo();
    if (!FileExists(sourceFile_))
        throw EImageError("Plik źródłowy nie został znaleziony.\r\n" + sourceFile_);
    Process();
}

void TImageProcessor::Process()
{
    TRun run;
    FileFormatList().LoadRaster(sourceFile_, run.source);
    if (watermarkEnabled_ && watermarkBeforeResize_)
        DrawWatermark(run.source);
    Encode(run);
    ShrinkToTargetSize(run);
    if (rescaleToFit_)
        RescaleToFit(run);
    if (watermarkEnabled_ && !watermarkBeforeResize_) {
        DrawWatermark(run.Current());
        HandToFreshEncoder(run);
    }
    resultWidth_ = run.Current().Width();
    resultHeight_ = run.Current().Height();
    CreateTargetFolder();
    run.encoder->EncodeToFile(OutputPath());
}

void TImageProcessor::HandToFreshEncoder(TRun& run) const
{
    run.encoder.reset();
    run.encoder = FileFormatList().NewEncoder(OutputPath());
    if (!run.encoder)
        throw EImageError("Nieznany typ pliku wyjściowego: \"" + targetExtension_ + "\".");
    run.encoder->AssignRaster(run.Current());
}

void TImageProcessor::Encode(TRun& run) const
{
    HandToFreshEncoder(run);
    run.encoder->EncodeToStream(run.stream);
}

void TImageProcessor::ShrinkToTargetSize(TRun& run) const
{
    TSize size{run.source.Width(), run.source.Height()};
    while (run.stream.size() > std::size_t(std::max(targetSize_, 0))) {
        run.stream.clear();
        const TSize next = ShrinkStep(size);
        // Sides of 5 pixels or less no longer shrink; another round would change nothing.
        if (next == size)
            throw EImageError("Obrazu nie da się zmniejszyć do " + std::to_string(targetSize_) +
                              " bajtów: nawet przy rozmiarze " + std::to_string(size.Width) + "x" +
                              std::to_string(size.Height) + " plik jest większy.");
        size = next;
        run.working.SetSize(size.Width, size.Height);
        ResampleLanczos(run.source, run.working);
        run.workingResized = true;
        Encode(run);
    }
}

void TImageProcessor::RescaleToFit(TRun& run) const
{
    const TSize current{run.Current().Width(), run.Current().Height()};
    const TSize fitted = FitWithin(current, {maxWidth_, maxHeight_});
    if (fitted == current)
        return;
    run.working.SetSize(fitted.Width, fitted.Height);
    ResampleLanczos(run.source, run.working);
    run.workingResized = true;
    HandToFreshEncoder(run);
}

void TImageProcessor::CreateTargetFolder() const
{
    const std::size_t separator = targetFile_.rfind('/');
    if (separator == std::string::npos)
        throw EImageError("Unable to create directory");
    // A failure shows when the file is written.
    std::error_code ignored;
    if (separator > 0)
        std::filesystem::create_directories(targetFile_.substr(0, separator), ignored);
}

}  // namespace licytex
