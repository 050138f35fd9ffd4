#include "shell/PictureResult.h"

#include "engine/formats/FileFormatList.h"
#include "engine/job/ImageProcessor.h"
#include "engine/job/SizeRules.h"
#include "imagelist/ImageRow.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace licytex {
namespace {

// A picture's final size fixes its file, as every round starts from the source; so once the result has
// the largest size the options allow, a larger budget would give the very same file.
// The source's size comes from its quickest decoding, a JPEG's at an eighth of its sides.
bool HasLargestSize(const TResultRequest& request, TSize result)
{
    try {
        TBitmap32 reduced;
        const TSize whole = FileFormatList().LoadDisplayRaster(request.Key.Row.FilePath, {1, 1}, reduced);
        const TBatchSettings& settings = request.Settings;
        return result == (settings.RescaleToFit ? FitWithin(whole, {settings.MaxWidth, settings.MaxHeight}) : whole);
    } catch (const std::exception&) {
        return false;  // the source changed since the job read it; its next result will tell
    }
}

}  // namespace

TFileStamp TFileStamp::Of(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error)
        return {};
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    return {bytes, error ? std::filesystem::file_time_type() : modified};
}

TResultKey ResultKeyOf(const TBatchRow& row, const TBatchSettings& settings)
{
    TBatchSettings options = settings;
    options.Naming = {};
    if (!row.Watermark)
        options.Watermark = {};
    if (!options.RescaleToFit)
        options.MaxWidth = options.MaxHeight = 0;
    const bool stampsLogo = row.Watermark && settings.Watermark.Kind == wkLogo;
    return {row, options, DestinationProblem(settings.Naming), TFileStamp::Of(row.FilePath),
            stampsLogo ? TFileStamp::Of(settings.Watermark.LogoFile) : TFileStamp()};
}

TPictureResult WorkOutResult(const TResultRequest& request)
{
    TPictureResult result;
    try {
        TImageProcessor job;
        ConfigureProcessor(job, request.Settings, request.Key.Row, request.RowNumber, request.Date);
        ComputeJob(job, request.Settings);
        result.Width = job.ResultWidth();
        result.Height = job.ResultHeight();
        result.FileBytes = job.ResultFile().size();
        result.Quality = job.ResultQuality();
        result.File = std::make_shared<const TByteStream>(job.ResultFile());
        // The largest budget has none above it to compare with; the best picture gains quality from any.
        const bool largerBudgets = request.Key.Row.TargetSize < std::ranges::max(kTargetSizes) && !result.Quality;
        result.LargestSize = largerBudgets && HasLargestSize(request, {result.Width, result.Height});
    } catch (const std::exception& error) {
        // A picture that cannot be converted shows why instead of its result.
        result.Error = error.what();
    }
    return result;
}

}  // namespace licytex
