#include "engine/job/ImageProcessor.h"

#include "engine/core/ImageError.h"
#include "engine/formats/ExifOrientation.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"
#include "engine/io/FileIO.h"
#include "engine/job/Rounds.h"
#include "engine/job/SizeRules.h"
#include "engine/resample/Lanczos.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace licytex {
namespace {

TSize SizeOf(const TBitmap32& picture) { return {picture.Width(), picture.Height()}; }

// The full size, then each next step of the shrinking, down to the size that no longer shrinks.
std::vector<TSize> ShrinkingSizes(TSize full)
{
    std::vector<TSize> sizes{full};
    for (TSize next = ShrinkStep(full); next != sizes.back(); next = ShrinkStep(next))
        sizes.push_back(next);
    return sizes;
}

// Pixels are checked in blocks that the compiler vectorises, stopping at the first block with a
// transparent pixel.
bool AllOpaque(const TBitmap32& picture)
{
    constexpr std::size_t kBlock = 1024;
    const TColor32* pixels = picture.Bits();
    for (std::size_t start = 0; start < picture.PixelCount(); start += kBlock) {
        const std::size_t end = std::min(start + kBlock, picture.PixelCount());
        TColor32 alphas = kAlphaMask;
        for (std::size_t i = start; i < end; ++i)
            alphas &= pixels[i];
        if (alphas != kAlphaMask)
            return false;
    }
    return true;
}

}  // namespace

TImageProcessor::TImageProcessor() = default;
TImageProcessor::~TImageProcessor() = default;

std::string TImageProcessor::OutputPath() const
{
    const std::optional<std::size_t> dot = ExtensionDot(targetFile_);
    return (dot ? targetFile_.substr(0, *dot) : targetFile_) + targetExtension_;
}

void TImageProcessor::Execute()
{
    Compute();
    Write();
}

void TImageProcessor::Compute()
{
    if (watermarkEnabled_ && watermark_.Kind == wkLogo)
        logo_ = LoadLogo(watermark_);
    if (!FileExists(sourceFile_))
        throw EImageError(std::string(PathExists(sourceFile_) ? "Źródło nie jest plikiem obrazu."
                                                              : "Plik źródłowy nie został znaleziony.") +
                          "\r\n" + sourceFile_);
    // A type that cannot be written fails the picture before its decoding takes any time or memory.
    NewWriter()->CheckTakesRasters();
    Process();
}

void TImageProcessor::Process()
{
    TRun run;
    std::size_t fitting = 0;
    if (const std::optional<TByteStream> file = StreamedSource()) {
        TJpegDecoder decoder(*file);
        run.source.SetSizeForOverwrite(decoder.Width(), decoder.Height());
        run.sourceOpaque = true;
        fitting = ShrinkToTargetSize(run, &decoder);
    } else {
        LoadSource(run);
        fitting = ShrinkToTargetSize(run, nullptr);
    }
    if (rescaleToFit_)
        RescaleToFit(run);
    if (LateWatermark()) {
        // Drawn on a picture of its own, so that the source stays clean for any later round.
        if (!run.workingResized) {
            run.working = run.source;
            run.workingResized = true;
        }
        DrawWatermark(run.working, watermark_, logo_.get());
        Encode(run);
    }
    KeepWithinBudget(run, fitting);
    resultWidth_ = run.Current().Width();
    resultHeight_ = run.Current().Height();
    resultFile_ = std::move(run.file);
    resultQuality_ = std::nullopt;
    if (ChoosesBestPicture(run))
        FitBestPicture(run);
}

void TImageProcessor::WriteFile(const TByteStream& file) const
{
    CreateTargetFolder();
    WriteFileReplacing(OutputPath(), file);
}

void TImageProcessor::CheckWrite() const
{
    TargetFolder();
    CheckReplaceable(OutputPath());
}

// A JPEG source fitted into a format written row by row is decoded while the first rounds already
// run, as far as the rows they need are decoded: its file, when it is such a source. An early
// watermark needs the whole source first, and so does a picture stored turned or mirrored, whose rows
// come in stored order.
std::optional<TByteStream> TImageProcessor::StreamedSource() const
{
    const TFormatClass* sourceClass = FileFormatList().FindFormatClass(sourceFile_);
    const std::unique_ptr<TGraphic> writer = FileFormatList().NewEncoder(OutputPath());
    if (!sourceClass || !ReadsJpeg(*sourceClass) || !writer || !writer->RowEncoders() ||
        (watermarkEnabled_ && watermark_.BeforeResize))
        return std::nullopt;
    TByteStream file = ReadWholeFile(sourceFile_);
    if (JpegOrientation(file) != TOrientation::Upright)
        return std::nullopt;
    return file;
}

void TImageProcessor::LoadSource(TRun& run) const
{
    FileFormatList().LoadRaster(sourceFile_, run.source);
    if (watermarkEnabled_ && watermark_.BeforeResize)
        DrawWatermark(run.source, watermark_, logo_.get());
    run.sourceOpaque = AllOpaque(run.source);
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

std::size_t TImageProcessor::Budget() const { return std::size_t(std::max(targetSize_, 0)); }

bool TImageProcessor::LateWatermark() const { return watermarkEnabled_ && !watermark_.BeforeResize; }

void TImageProcessor::FailNoSizeFits(TSize smallest) const
{
    throw EImageError("Obrazu nie da się zmniejszyć do " + std::to_string(targetSize_) +
                      " bajtów: nawet przy rozmiarze " + std::to_string(smallest.Width) + "x" +
                      std::to_string(smallest.Height) + " plik jest większy.");
}

// Each round encodes the whole source at the next size of the shrinking sequence, until a file fits;
// returns that round. Formats written row by row are measured while they are encoded, so a round that
// is too large ends early, and a source still being decoded is decoded as the rounds go, and whole
// before they end. Where the file's size follows from the picture's size alone, only the round that
// fits is encoded.
std::size_t TImageProcessor::ShrinkToTargetSize(TRun& run, TJpegDecoder* decoding) const
{
    run.sizes = ShrinkingSizes(SizeOf(run.source));
    const std::unique_ptr<TGraphic> writer = NewWriter();
    const TRowEncoderFactory rowEncoders = writer->RowEncoders();
    const TFileSizeRule fileSize = writer->FileSizeRule();
    std::optional<std::size_t> fitting;
    // An empty picture has no rows to encode; its writer decides what its file is.
    if (run.source.Empty())
        fitting = FitWhole(run, Budget());
    else if (rowEncoders)
        fitting = FitStreamed(run, Budget(), decoding, rowEncoders);
    else if (fileSize)
        fitting = FitBySizeRule(run, Budget(), fileSize);
    else
        fitting = FitWhole(run, Budget());
    // Sides of 5 pixels or less no longer shrink; another round would change nothing.
    if (!fitting)
        FailNoSizeFits(run.sizes.back());
    return *fitting;
}

// The final rescale and a late watermark change the file after the rounds measured it. While it is
// over the budget, the next rounds of the same sequence, each rescaled and stamped the same way, take
// its place until one fits. A finished picture depends only on its size, so a round that finishes at
// the size just measured would only give the same file again and is passed over.
void TImageProcessor::KeepWithinBudget(TRun& run, std::size_t fitting) const
{
    for (std::size_t round = fitting + 1; run.file.size() > Budget(); ++round) {
        if (round == run.sizes.size())
            FailNoSizeFits(SizeOf(run.Current()));
        const TSize size = run.sizes[round];
        const TSize finished = rescaleToFit_ ? FitWithin(size, {maxWidth_, maxHeight_}) : size;
        if (finished == SizeOf(run.Current()))
            continue;
        ResampleWorking(run, finished);
        if (LateWatermark())
            DrawWatermark(run.working, watermark_, logo_.get());
        Encode(run);
    }
}

void TImageProcessor::ResampleWorking(TRun& run, TSize size)
{
    run.working.SetSizeForOverwrite(size.Width, size.Height);
    ResampleLanczos(run.source, run.working, {TInstructions::Fastest, run.sourceOpaque});
    run.workingResized = true;
}

std::optional<std::size_t> TImageProcessor::FitWhole(TRun& run, std::size_t budget) const
{
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
        if (i > 0)
            ResampleWorking(run, run.sizes[i]);
        Encode(run);
        if (run.file.size() <= budget)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> TImageProcessor::FitStreamed(TRun& run, std::size_t budget, TJpegDecoder* decoding,
                                                        TRowEncoderFactory rowEncoders)
{
    TRounds rounds(run.source, run.sourceOpaque, decoding, run.sizes, budget, rowEncoders);
    const std::optional<std::size_t> fitting = rounds.Run();
    if (fitting) {
        run.file = rounds.TakeFile();
        run.workingResized = *fitting > 0;
        if (run.workingResized)
            run.working = rounds.TakePicture();
    }
    return fitting;
}

// The rule finds the first size whose file fits, and a size the format refuses fails there as its
// encoding would; only that size is resampled and encoded.
std::optional<std::size_t> TImageProcessor::FitBySizeRule(TRun& run, std::size_t budget, TFileSizeRule fileSize) const
{
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
        if (fileSize(run.sizes[i]) > budget)
            continue;
        if (i > 0)
            ResampleWorking(run, run.sizes[i]);
        Encode(run);
        return i;
    }
    return std::nullopt;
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

bool TImageProcessor::ChoosesBestPicture(const TRun& run) const
{
    return fitting_ == TFitting::BestPicture && !run.source.Empty() && IsJpegWriter(*NewWriter());
}

// Searches on from the file the steps computed, with the source still held, so that nothing is decoded twice.
void TImageProcessor::FitBestPicture(const TRun& run)
{
    const TSize source = SizeOf(run.source);
    TBestFitSearch search{
        .Source = run.source,
        .OpaqueSource = run.sourceOpaque,
        .Steps = {std::move(resultFile_), {resultWidth_, resultHeight_}, TJpegCoding{}.Quality},
        .Largest = rescaleToFit_ ? FitWithin(source, {maxWidth_, maxHeight_}) : source,
        .ViewSize = viewSize_,
        .Budget = Budget(),
        .Stamp = nullptr,
    };
    if (LateWatermark())
        search.Stamp = [this](TBitmap32& picture) { DrawWatermark(picture, watermark_, logo_.get()); };
    TFittedJpeg best = FindBestFit(search);
    resultFile_ = std::move(best.File);
    resultWidth_ = best.Size.Width;
    resultHeight_ = best.Size.Height;
    resultQuality_ = best.Quality;
}

std::string TImageProcessor::TargetFolder() const
{
    const std::size_t separator = targetFile_.rfind(kPathSeparator);
    if (separator == std::string::npos)
        throw EImageError(kUnableToCreateDirectory);
    return targetFile_.substr(0, separator);
}

void TImageProcessor::CreateTargetFolder() const
{
    const std::string folder = TargetFolder();
    // A failure shows when the file is written.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
}

}  // namespace licytex
