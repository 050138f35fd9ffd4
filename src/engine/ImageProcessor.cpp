#include "engine/ImageProcessor.h"

#include "engine/ImageError.h"
#include "engine/Lanczos.h"
#include "engine/SizeRules.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace licytex {
namespace {

// libjpeg compresses 16 rows at a time (its default 2×2 chroma sampling); a band of that height
// adds one whole row of blocks to the file.
constexpr int kBandRows = 16;

TSize SizeOf(const TBitmap32& picture) { return {picture.Width(), picture.Height()}; }

// Appends the band to the rows resampled so far and returns where it starts.
const TColor32* ResampleBand(TLanczosResampler& resampler, int firstRow, int rowCount, std::vector<TColor32>& rows)
{
    const std::size_t start = rows.size();
    rows.resize(start + std::size_t(rowCount) * std::size_t(resampler.Width()));
    resampler.ResampleRows(firstRow, rowCount, rows.data() + start);
    return rows.data() + start;
}

}  // namespace

TImageProcessor::TImageProcessor() = default;
TImageProcessor::~TImageProcessor() = default;

std::string TImageProcessor::OutputPath() const
{
    const std::size_t separator = targetFile_.rfind(kPathSeparator);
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
    ShrinkToTargetSize(run);
    if (rescaleToFit_)
        RescaleToFit(run);
    if (watermarkEnabled_ && !watermarkBeforeResize_) {
        DrawWatermark(run.Current());
        Encode(run);
    }
    resultWidth_ = run.Current().Width();
    resultHeight_ = run.Current().Height();
    CreateTargetFolder();
    WriteFileReplacing(OutputPath(), run.file);
}

std::unique_ptr<TGraphic> TImageProcessor::NewWriter() const
{
    std::unique_ptr<TGraphic> writer = FileFormatList().NewEncoder(OutputPath());
    if (!writer)
        throw EImageError("Nieznany typ pliku wyjściowego: \"" + targetExtension_ + "\".");
    return writer;
}

void TImageProcessor::Encode(TRun& run) const
{
    const std::unique_ptr<TGraphic> writer = NewWriter();
    writer->AssignRaster(run.Current());
    run.file.clear();
    writer->EncodeToStream(run.file);
}

// Each round encodes the whole source at the next size of the shrinking sequence, until a file fits.
// JPEG files are measured while they are compressed, so a round that is too large ends early.
void TImageProcessor::ShrinkToTargetSize(TRun& run) const
{
    const std::size_t budget = std::size_t(std::max(targetSize_, 0));
    // An empty picture has no JPEG stream to compress; its writer makes an empty file.
    const bool streamed = IsJpegWriter(*NewWriter()) && !run.source.Empty();
    TSize size = SizeOf(run.source);
    while (!(streamed ? FitsStreamed(run, size, budget) : FitsWhole(run, size, budget))) {
        const TSize next = ShrinkStep(size);
        // Sides of 5 pixels or less no longer shrink; another round would change nothing.
        if (next == size)
            throw EImageError("Obrazu nie da się zmniejszyć do " + std::to_string(targetSize_) +
                              " bajtów: nawet przy rozmiarze " + std::to_string(size.Width) + "x" +
                              std::to_string(size.Height) + " plik jest większy.");
        size = next;
    }
}

void TImageProcessor::ResampleWorking(TRun& run, TSize size)
{
    run.working.SetSize(size.Width, size.Height);
    ResampleLanczos(run.source, run.working);
    run.workingResized = true;
}

bool TImageProcessor::FitsWhole(TRun& run, TSize size, std::size_t budget) const
{
    if (size != SizeOf(run.source))
        ResampleWorking(run, size);
    Encode(run);
    return run.file.size() <= budget;
}

// The picture goes to the compressor a band at a time, and the round is given up as soon as the
// file so far is larger than the budget: bytes are only ever added. At its own size the source
// hands over its rows; any other size is resampled from the whole source band by band.
bool TImageProcessor::FitsStreamed(TRun& run, TSize size, std::size_t budget) const
{
    const bool resized = size != SizeOf(run.source);
    std::optional<TLanczosResampler> resampler;
    if (resized)
        resampler.emplace(run.source, size.Width, size.Height);
    std::vector<TColor32> resampled;
    TJpegCompressor compressor(size.Width, size.Height);
    for (int y = 0; y < size.Height; y += kBandRows) {
        const int count = std::min(kBandRows, size.Height - y);
        compressor.WriteRows(resized ? ResampleBand(*resampler, y, count, resampled) : run.source.ScanLine(y), count);
        if (compressor.BytesWritten() > budget)
            return false;
    }
    TByteStream file = compressor.Finish();
    if (file.size() > budget)
        return false;
    run.file = std::move(file);
    if (resized) {
        run.working.SetSize(size.Width, size.Height);
        std::copy(resampled.begin(), resampled.end(), run.working.Bits());
        run.workingResized = true;
    }
    return true;
}

void TImageProcessor::RescaleToFit(TRun& run) const
{
    const TSize current = SizeOf(run.Current());
    const TSize fitted = FitWithin(current, {maxWidth_, maxHeight_});
    if (fitted == current)
        return;
    ResampleWorking(run, fitted);
    Encode(run);
}

void TImageProcessor::CreateTargetFolder() const
{
    const std::size_t separator = targetFile_.rfind(kPathSeparator);
    if (separator == std::string::npos)
        throw EImageError("Unable to create directory");
    // A failure shows when the file is written.
    std::error_code ignored;
    if (separator > 0)
        std::filesystem::create_directories(targetFile_.substr(0, separator), ignored);
}

}  // namespace licytex
