#include "engine/resample/Lanczos.h"

#include "engine/resample/LanczosKernels.h"
#include "engine/resample/LanczosTaps.h"
#include "engine/resample/WorkerPair.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace licytex {
namespace {

using lanczos::kColumnTapMultiple;
using lanczos::TKernels;
using lanczos::TRowScratch;
using lanczos::TTapWindows;

// Bands of fewer rows are not worth waking the helper thread for.
constexpr int kRowsWorthSplitting = 2;

}  // namespace

class TLanczosResampler::TState {
public:
    TState(const TBitmap32& source, int width, int height, const TResampling& resampling)
        : source_(source),
          kernels_(lanczos::KernelsFor(resampling)),
          columns_(source.Width(), width, kColumnTapMultiple),
          rows_(source.Height(), height, 1)
    {
        // With a helper thread the whole picture is wanted, and the rows' windows are made beside
        // the columns'. Without, they are made as far down as the bands reach.
        if (resampling.SplitBands) {
            workers_.emplace();
            workers_->Run([&](int part) {
                if (part == 0)
                    rows_.MakeUpTo(height);
                else
                    columns_.MakeUpTo(width);
            });
        } else {
            columns_.MakeUpTo(width);
        }
        // Everything a row needs is allocated here: the threads never allocate.
        for (int thread = 0; thread < (workers_ ? 2 : 1); ++thread)
            scratch_.emplace_back(source.Width(), rows_.WidestWindow());
    }

    int Width() const { return columns_.OutputLength(); }
    int Height() const { return rows_.OutputLength(); }

    int SourceRowsNeeded(int firstRow, int rowCount) const
    {
        rows_.MakeUpTo(firstRow + rowCount);
        int needed = 0;
        for (int y = firstRow; y < firstRow + rowCount; ++y)
            needed = std::max(needed, rows_.FirstOf(y) + int(rows_.WeightsOf(y).size()));
        return needed;
    }

    void ResampleRows(int firstRow, int rowCount, TColor32* rows)
    {
        rows_.MakeUpTo(firstRow + rowCount);
        band_ = {firstRow, rowCount, rows};
        if (rowCount < kRowsWorthSplitting) {
            ResamplePart(0);
            ResamplePart(1);
        } else {
            RunParts(resampleBand_);
        }
    }

private:
    struct TBand {
        int FirstRow = 0;
        int RowCount = 0;
        TColor32* Rows = nullptr;
    };

    void RunParts(const std::function<void(int part)>& work)
    {
        if (workers_) {
            workers_->Run(work);
        } else {
            work(0);
            work(1);
        }
    }

    // Part 0 is the upper half of the band, part 1 the rest.
    void ResamplePart(int part)
    {
        const int begin = band_.RowCount * part / 2;
        const int end = band_.RowCount * (part + 1) / 2;
        for (int i = begin; i < end; ++i)
            ResampleRow(band_.FirstRow + i, scratch_[std::size_t(part) % scratch_.size()],
                        band_.Rows + std::size_t(i) * std::size_t(Width()));
    }

    void ResampleRow(int y, TRowScratch& scratch, TColor32* out) const
    {
        kernels_.SumRows({source_, rows_.FirstOf(y), rows_.WeightsOf(y)}, scratch);
        kernels_.FilterColumns(scratch.Sums, columns_, out);
    }

    const TBitmap32& source_;
    const TKernels kernels_;
    std::optional<TWorkerPair> workers_;
    TTapWindows columns_;
    // Made on the calling thread as far down as asked, before any part of a band is handed out.
    mutable TTapWindows rows_;
    std::vector<TRowScratch> scratch_;  // one per thread
    TBand band_;
    const std::function<void(int part)> resampleBand_ = [this](int part) { ResamplePart(part); };
};

TLanczosResampler::TLanczosResampler(const TBitmap32& source, int width, int height, TResampling resampling)
    : state_(std::make_unique<TState>(source, width, height, resampling))
{
}

TLanczosResampler::~TLanczosResampler() = default;

int TLanczosResampler::Width() const { return state_->Width(); }
int TLanczosResampler::Height() const { return state_->Height(); }

int TLanczosResampler::SourceRowsNeeded(int firstRow, int rowCount) const
{
    return state_->SourceRowsNeeded(firstRow, rowCount);
}

void TLanczosResampler::ResampleRows(int firstRow, int rowCount, TColor32* rows)
{
    state_->ResampleRows(firstRow, rowCount, rows);
}

void ResampleLanczos(const TBitmap32& source, TBitmap32& target, TResampling resampling)
{
    if (source.Width() == target.Width() && source.Height() == target.Height()) {
        target = source;
        return;
    }
    if (source.Empty() || target.Empty())
        return;
    TLanczosResampler(source, target.Width(), target.Height(), resampling)
        .ResampleRows(0, target.Height(), target.Bits());
}

}  // namespace licytex
