#include "engine/job/BestFit.h"

#include "engine/formats/Codecs.h"
#include "engine/formats/Jpeg.h"
#include "engine/job/Similarity.h"
#include "engine/resample/Lanczos.h"
#include "engine/resample/WorkerPair.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace licytex {
namespace {

constexpr int kLowestQuality = 40;
constexpr int kHighestQuality = 95;
// Scores change little within ±15 % of the best size, so a coarser ladder loses nothing.
constexpr double kLadderStep = 1.15;
// Beyond twice the viewing size a picture only adds bytes that the page never shows.
constexpr int kLargestViewMultiple = 2;
// Scores closer than this look the same; the larger picture then serves a zoomed view better.
constexpr double kNearlyEqualScores = 0.002;
// How fast a file shrinks as libjpeg's table scale grows, until two encodes tell (see TableScale).
constexpr double kBytesPerLogScale = 0.6;
// A file's size grows with the picture's pixel count at about this power at a fixed quality.
constexpr double kBytesPerPixelsPower = 0.8;
// A progressive file with its own Huffman tables takes about this share of the baseline file's bytes.
constexpr double kProgressiveShare = 0.93;
// A size whose predicted quality lies this far below the lowest is not worth an encode.
constexpr int kHopelessQualities = 10;

int LongSide(TSize size) { return std::max(size.Width, size.Height); }

TSize SizeOf(const TBitmap32& picture) { return {picture.Width(), picture.Height()}; }

std::int64_t Area(TSize size) { return std::int64_t(size.Width) * size.Height; }

// The picture's proportions at the given long side.
TSize WithLongSide(TSize picture, int longSide)
{
    const auto scaled = [&](int side) {
        return std::max(1, int(std::lround(double(side) * longSide / LongSide(picture))));
    };
    return picture.Width >= picture.Height ? TSize{longSide, scaled(picture.Height)}
                                           : TSize{scaled(picture.Width), longSide};
}

TBitmap32 Resampled(const TBitmap32& source, TSize size, bool opaque, bool splitBands)
{
    if (SizeOf(source) == size)
        return source;
    TBitmap32 result;
    result.SetSizeForOverwrite(size.Width, size.Height);
    ResampleLanczos(source, result, {TInstructions::Fastest, opaque, splitBands});
    return result;
}

TByteStream EncodeJpeg(const TBitmap32& picture, int quality)
{
    TJpegCompressor compressor(picture.Width(), picture.Height(), {quality, true});
    compressor.WriteRows(picture.Bits(), picture.Height());
    return compressor.Finish();
}

// libjpeg scales its quantisation tables by this percentage for a quality, and a file's bytes follow the
// scale closely: their logarithm falls by kBytesPerLogScale for each unit of the scale's logarithm.
double TableScale(double quality) { return quality < 50 ? 5000 / quality : 200 - 2 * quality; }
double QualityOfTableScale(double scale) { return scale > 100 ? 5000 / scale : (200 - scale) / 2; }

// One encode's outcome, or a prediction of it, for guessing the quality that meets a budget.
struct TEncodeResult {
    int Quality;
    double LogBytes;
};

// The quality whose file the line through the known result predicts to be of budget bytes, at the
// given slope (of log bytes against the log of the table scale).
double PredictQuality(const TEncodeResult& known, double logBudget, double slope)
{
    const double logScale = std::log(TableScale(known.Quality)) + (known.LogBytes - logBudget) / slope;
    return QualityOfTableScale(std::exp(logScale));
}

// The highest quality whose file fits the budget, as the line through the nearest known results predicts it.
int GuessQuality(std::optional<TEncodeResult> fits, std::optional<TEncodeResult> tooLarge, double logBudget)
{
    double slope = kBytesPerLogScale;
    if (fits && tooLarge)
        slope = std::max((tooLarge->LogBytes - fits->LogBytes) /
                             (std::log(TableScale(fits->Quality)) - std::log(TableScale(tooLarge->Quality))),
                         0.05);
    return int(std::floor(PredictQuality(tooLarge ? *tooLarge : *fits, logBudget, slope)));
}

// The highest quality of 40-ceiling whose file fits the budget, starting from a guess. Each encode
// narrows the open range; a guess is trusted while it narrows it well, and halving takes over after.
std::optional<TFittedJpeg> HighestFittingQuality(const TBitmap32& picture, int firstGuess, int ceiling,
                                                 std::size_t budget)
{
    const double logBudget = std::log(double(budget));
    int lowestOpen = kLowestQuality;  // every quality below is known to fit, or is out of range
    int highestOpen = ceiling;        // every quality above is known to be too large, or out of range
    std::optional<TEncodeResult> fits;
    std::optional<TEncodeResult> tooLarge;
    TByteStream fittingFile;
    int quality = std::clamp(firstGuess, lowestOpen, highestOpen);
    for (int encodes = 0; lowestOpen <= highestOpen; ++encodes) {
        TByteStream file = EncodeJpeg(picture, quality);
        const TEncodeResult result{quality, std::log(double(std::max<std::size_t>(file.size(), 1)))};
        if (file.size() <= budget) {
            fits = result;
            fittingFile = std::move(file);
            lowestOpen = quality + 1;
        } else {
            tooLarge = result;
            highestOpen = quality - 1;
        }
        if (lowestOpen > highestOpen)
            break;
        quality = encodes < 3 ? GuessQuality(fits, tooLarge, logBudget) : (lowestOpen + highestOpen) / 2;
        // A fitting guess next to the open range's top settles it in one more encode.
        quality = std::clamp(quality, lowestOpen, highestOpen);
    }
    if (!fits)
        return std::nullopt;
    return TFittedJpeg{std::move(fittingFile), SizeOf(picture), fits->Quality};
}

// The sizes to try: the steps' result, then ×1.15 at a time up to the largest.
std::vector<TSize> Ladder(TSize steps, TSize largest)
{
    std::vector<TSize> sizes{steps};
    if (LongSide(largest) <= LongSide(steps))
        return sizes;
    // A step closer than half a step to the largest would add a near twin of it.
    for (double side = LongSide(steps) * kLadderStep; side * std::sqrt(kLadderStep) < LongSide(largest);
         side *= kLadderStep)
        sizes.push_back(WithLongSide(largest, int(std::lround(side))));
    sizes.push_back(largest);
    return sizes;
}

struct TCandidate {
    TFittedJpeg Fitted;
    double Score = 0;
};

class TSearch {
public:
    explicit TSearch(const TBestFitSearch& search) : search_(search)
    {
        TSize largest = search.Largest;
        if (LongSide(largest) > kLargestViewMultiple * search.ViewSize)
            largest = WithLongSide(largest, kLargestViewMultiple * search.ViewSize);
        sizes_ = Ladder(search.Steps.Size, largest);
        candidates_.resize(sizes_.size());

        // Every candidate and the view are made from one picture no smaller than either, so that the
        // large source is resampled only once.
        const TSize source = SizeOf(search.Source);
        const int viewSide = std::min(search.ViewSize, LongSide(source));
        const int baseSide = std::min(LongSide(source), std::max(LongSide(largest), viewSide));
        base_ = Resampled(search.Source, WithLongSide(source, baseSide), search.OpaqueSource, true);
        view_ = WithLongSide(source, viewSide);
        reference_ = LumaPlane(Resampled(base_, view_, search.OpaqueSource, true));
    }

    TFittedJpeg Run()
    {
        TWorkerPair workers;
        workers.Run([this](int) { Work(); });
        if (AddSizesBeforeTheFirstMiss())
            workers.Run([this](int) { Work(); });
        const std::optional<std::size_t> chosen = Chosen();
        return chosen ? std::move(candidates_[*chosen]->Fitted) : search_.Steps;
    }

private:
    // Task 0 scores the steps' file; task i > 0 tries the ladder's size i - 1.
    void Work()
    {
        for (;;) {
            std::size_t task = 0;
            int ceiling = kHighestQuality;
            int guess = kHighestQuality;
            {
                const std::lock_guard lock(mutex_);
                if (nextTask_ > sizes_.size() || nextTask_ > sizesUntil_)
                    return;
                task = nextTask_++;
                if (task > 0)
                    std::tie(ceiling, guess) = QualityHint(task - 1);
            }
            if (task == 0) {
                stepsScore_ = Score(search_.Steps.File);
                continue;
            }
            std::optional<TCandidate> candidate = Try(sizes_[task - 1], guess, ceiling);
            const std::lock_guard lock(mutex_);
            if (candidate)
                candidates_[task - 1] = std::move(candidate);
            else
                sizesUntil_ = std::min(sizesUntil_, task);  // a larger picture fits still less
        }
    }

    // Where a size's search starts, and the highest quality it tries. The start is what the largest smaller
    // size's file predicts for the larger picture, or else the steps' file does; the highest is that
    // smaller size's quality, as a larger picture at one quality makes a larger file.
    std::pair<int, int> QualityHint(std::size_t size) const
    {
        TSize knownSize = search_.Steps.Size;
        int knownQuality = search_.Steps.Quality;
        double knownBytes = double(search_.Steps.File.size()) * kProgressiveShare;
        int ceiling = kHighestQuality;
        std::int64_t knownArea = 0;
        for (const std::optional<TCandidate>& candidate : candidates_)
            if (candidate && Area(candidate->Fitted.Size) < Area(sizes_[size]) &&
                Area(candidate->Fitted.Size) > knownArea) {
                const TFittedJpeg& known = candidate->Fitted;
                knownArea = Area(known.Size);
                knownSize = known.Size;
                knownQuality = ceiling = known.Quality;
                knownBytes = double(known.File.size());
            }
        const double pixelRatio =
            double(sizes_[size].Width) * sizes_[size].Height / (double(knownSize.Width) * knownSize.Height);
        const double logBytes = std::log(knownBytes) + kBytesPerPixelsPower * std::log(pixelRatio);
        const double guess =
            PredictQuality({knownQuality, logBytes}, std::log(double(search_.Budget)), kBytesPerLogScale);
        return {ceiling, int(std::floor(guess))};
    }

    std::optional<TCandidate> Try(TSize size, int guess, int ceiling) const
    {
        if (guess < kLowestQuality - kHopelessQualities)
            return std::nullopt;
        TBitmap32 picture = Resampled(base_, size, search_.OpaqueSource, false);
        if (search_.Stamp)
            search_.Stamp(picture);
        std::optional<TFittedJpeg> fitted = HighestFittingQuality(picture, guess, ceiling, search_.Budget);
        if (!fitted)
            return std::nullopt;
        const double score = Score(fitted->File);
        return TCandidate{std::move(*fitted), score};
    }

    // The file as a page shows it at the viewing size, against the source shown so.
    double Score(const TByteStream& file) const
    {
        const TBitmap32 decoded = ReadJpeg(file).Image;
        return StructuralSimilarity(reference_, Resampled(decoded, view_, true, false));
    }

    // The best-scoring candidate, the largest among those nearly as good, and never one that scores below
    // the steps' file: none where that file is the best.
    std::optional<std::size_t> Chosen() const
    {
        double best = stepsScore_;
        for (const std::optional<TCandidate>& candidate : candidates_)
            if (candidate)
                best = std::max(best, candidate->Score);
        const double good = std::max(best - kNearlyEqualScores, stepsScore_);
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < candidates_.size(); ++i)
            if (candidates_[i] && candidates_[i]->Score >= good && (!chosen || Area(sizes_[i]) > Area(sizes_[*chosen])))
                chosen = i;
        return chosen;
    }

    // Where the choice is the ladder's last size that fits, the largest size that fits lies somewhere up to
    // the next one, and the score still rose there: two sizes between them, a third of the step apart, are
    // tried as well. Returns whether there are any.
    bool AddSizesBeforeTheFirstMiss()
    {
        const std::optional<std::size_t> chosen = Chosen();
        if (!chosen || *chosen + 1 >= sizes_.size() || candidates_[*chosen + 1])
            return false;
        const double below = LongSide(sizes_[*chosen]);
        const double above = LongSide(sizes_[*chosen + 1]);
        const std::size_t first = sizes_.size();
        int previous = int(below);
        for (const double share : {1.0 / 3, 2.0 / 3}) {
            const int side = int(std::lround(below * std::pow(above / below, share)));
            if (side > previous && side < above)
                sizes_.push_back(WithLongSide(search_.Largest, previous = side));
        }
        candidates_.resize(sizes_.size());
        nextTask_ = first + 1;
        sizesUntil_ = SIZE_MAX;
        return sizes_.size() > first;
    }

    const TBestFitSearch& search_;
    std::vector<TSize> sizes_;
    TBitmap32 base_;
    TSize view_{};
    TLuma reference_;
    double stepsScore_ = 0;

    std::mutex mutex_;  // guards the rest
    std::size_t nextTask_ = 0;
    std::size_t sizesUntil_ = SIZE_MAX;  // tasks from this on are known to fit nothing
    std::vector<std::optional<TCandidate>> candidates_;
};

}  // namespace

TFittedJpeg FindBestFit(const TBestFitSearch& search) { return TSearch(search).Run(); }

}  // namespace licytex
