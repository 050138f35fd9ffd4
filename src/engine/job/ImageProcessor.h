#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Color32.h"
#include "engine/formats/Graphic.h"
#include "engine/formats/Jpeg.h"
#include "engine/io/FileIO.h"
#include "engine/job/BestFit.h"
#include "engine/job/SizeRules.h"
#include "engine/job/Watermark.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace licytex {

// What a job fails with when its target file names no folder to write into.
inline constexpr char kUnableToCreateDirectory[] = "Unable to create directory";

// Converts one picture file into one output file whose encoded size fits TargetSize:
// decode, shrink by 1/1.1 per side until it fits, rescale to fit, watermark, write; then, when asked
// to, choose the best-looking JPEG picture within the budget from there.
// One instance serves one picture: configure, Execute once, read the result size.
class TImageProcessor {
public:
    TImageProcessor();
    virtual ~TImageProcessor();
    TImageProcessor(const TImageProcessor&) = delete;
    TImageProcessor& operator=(const TImageProcessor&) = delete;

    void SetWatermarkEnabled(bool value) { watermarkEnabled_ = value; }
    void SetTargetSize(std::int32_t bytes) { targetSize_ = bytes; }
    void SetMaxSize(std::int32_t width, std::int32_t height)
    {
        maxWidth_ = width;
        maxHeight_ = height;
    }
    void SetSourceFile(const std::string& path) { sourceFile_ = path; }
    void SetTargetFile(const std::string& path) { targetFile_ = path; }
    void SetWatermark(const TWatermarkSettings& watermark) { watermark_ = watermark; }
    void SetLogoFile(const std::string& path) { watermark_.LogoFile = path; }
    void SetLogoAlpha(std::int32_t alpha) { watermark_.LogoAlpha = alpha; }
    // Without a key colour the logo keeps all its pixels.
    void SetTransparentColor(std::optional<TColor> color) { watermark_.KeyColor = color; }
    void SetTargetExtension(const std::string& extension) { targetExtension_ = extension; }
    void SetRescaleToFit(bool value) { rescaleToFit_ = value; }
    void SetWatermarkBeforeResize(bool value) { watermark_.BeforeResize = value; }
    void SetFontSize(std::int32_t points) { watermark_.FontSize = points; }
    void SetTextColor(TColor color) { watermark_.TextColor = color; }
    void SetWatermarkLocation(TWatermarkLocation location) { watermark_.Location = location; }
    void SetWatermarkKind(TWatermarkKind kind) { watermark_.Kind = kind; }
    void SetFontName(const std::string& name) { watermark_.FontName = name; }
    void SetWatermarkText(const std::string& text) { watermark_.Text = text; }
    // The best picture is chosen for JPEG files only; other types are fitted by steps whatever is set.
    void SetFitting(TFitting fitting) { fitting_ = fitting; }
    void SetViewSize(int longSide) { viewSize_ = longSide; }

    std::int32_t ResultWidth() const { return resultWidth_; }
    std::int32_t ResultHeight() const { return resultHeight_; }
    // The JPEG quality the best picture's file is coded at; none for a file fitted by steps.
    std::optional<int> ResultQuality() const { return resultQuality_; }

    // TargetFile with its extension replaced by TargetExtension: the path that is written.
    std::string OutputPath() const;

    // Runs the job: Compute, then Write. Every failure is raised as EImageError with the message for the log.
    void Execute();
    // Works the output file out, reading the source and the logo but touching no file.
    void Compute();
    // Writes the computed file to OutputPath(), creating its folder.
    void Write() const { WriteFile(resultFile_); }
    // Writes a file computed earlier for the same picture and options as Write would write it.
    void WriteFile(const TByteStream& file) const;
    // Raises what Write would fail with before writing anything, writing and creating nothing.
    void CheckWrite() const;
    // The computed file's bytes.
    const TByteStream& ResultFile() const { return resultFile_; }

private:
    // The state of one run of Process, released with it on every path.
    struct TRun {
        TBitmap32 source;
        bool sourceOpaque = false;  // every pixel of the source has alpha 255
        TBitmap32 working;
        bool workingResized = false;  // until then the source is the picture
        TByteStream file;             // the output file of the picture
        std::vector<TSize> sizes;     // the rounds of the shrinking, from the source's size

        TBitmap32& Current() { return workingResized ? working : source; }
    };

    void Process();
    std::optional<TByteStream> StreamedSource() const;
    void LoadSource(TRun& run) const;
    std::unique_ptr<TGraphic> NewWriter() const;
    void Encode(TRun& run) const;
    static void ResampleWorking(TRun& run, TSize size);
    std::size_t Budget() const;
    bool LateWatermark() const;
    [[noreturn]] void FailNoSizeFits(TSize smallest) const;
    std::size_t ShrinkToTargetSize(TRun& run, TJpegDecoder* decoding) const;
    void KeepWithinBudget(TRun& run, std::size_t fitting) const;
    std::optional<std::size_t> FitWhole(TRun& run, std::size_t budget) const;
    static std::optional<std::size_t> FitStreamed(TRun& run, std::size_t budget, TJpegDecoder* decoding,
                                                  TRowEncoderFactory rowEncoders);
    std::optional<std::size_t> FitBySizeRule(TRun& run, std::size_t budget, TFileSizeRule fileSize) const;
    void RescaleToFit(TRun& run) const;
    bool ChoosesBestPicture(const TRun& run) const;
    void FitBestPicture(const TRun& run);
    std::string TargetFolder() const;
    void CreateTargetFolder() const;

    TWatermarkSettings watermark_;
    std::shared_ptr<const TBitmap32> logo_;  // loaded by Compute for a logo watermark
    bool watermarkEnabled_ = false;
    std::int32_t targetSize_ = 0;
    std::int32_t maxWidth_ = 0;
    std::int32_t maxHeight_ = 0;
    std::string sourceFile_;
    std::string targetFile_;
    std::string targetExtension_;
    bool rescaleToFit_ = false;
    TFitting fitting_ = TFitting::Steps;
    int viewSize_ = kDefaultViewSize;
    std::int32_t resultWidth_ = 0;
    std::int32_t resultHeight_ = 0;
    TByteStream resultFile_;
    std::optional<int> resultQuality_;
};

}  // namespace licytex
