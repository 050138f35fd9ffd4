#include "engine/job/Rounds.h"

#include "engine/resample/Lanczos.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace licytex {
namespace {

// libjpeg compresses 16 rows at a time (its default 2×2 chroma sampling); a band of that height
// adds one whole row of blocks to a JPEG file. Wide pictures take fewer rows a band, so that a round
// is given up soon after its file passes the budget, which a few wide rows may do many times over
// in a format that compresses little.
constexpr int kBandRows = 16;
constexpr int kBandPixels = 8192;
// Rows decoded at a turn: short enough that the rounds waiting for them soon go on.
constexpr int kDecodeRows = 16;
// How many rounds, from the earliest undecided one on, may be under way at once: enough to keep
// both threads busy while the early rows are decoded, few enough that little work is wasted on
// rounds after the one that fits.
constexpr std::size_t kRoundsUnderWay = 3;

}  // namespace

struct TRounds::TRound {
    TSize Size;
    bool Started = false;
    bool Busy = false;  // a thread works on it
    bool TooLarge = false;
    bool Fits = false;
    int NextRow = 0;
    int BandRows = kBandRows;
    std::unique_ptr<TLanczosResampler> Resampler;  // none at the source's own size
    std::unique_ptr<TRowEncoder> Encoder;
    TBitmap32 Picture;
    TByteStream File;
};

TRounds::TRounds(TBitmap32& source, bool opaqueSource, TJpegDecoder* decoder, std::span<const TSize> sizes,
                 std::size_t budget, TRowEncoderFactory rowEncoders)
    : source_(source),
      opaqueSource_(opaqueSource),
      decoder_(decoder),
      budget_(budget),
      rowEncoders_(rowEncoders),
      rounds_(sizes.size()),
      rowsDecoded_(decoder ? decoder->RowsDecoded() : source.Height())
{
    for (std::size_t i = 0; i < sizes.size(); ++i)
        rounds_[i].Size = sizes[i];
}

TRounds::~TRounds() = default;

std::optional<std::size_t> TRounds::Run()
{
    {
        const std::jthread helper([this] { Work(); });
        Work();
    }
    if (decodingError_)
        std::rethrow_exception(decodingError_);
    if (decoder_)
        FinishDecoding();
    if (roundError_)
        std::rethrow_exception(roundError_);
    return fitting_;
}

TByteStream TRounds::TakeFile() { return std::move(rounds_[fitting_.value()].File); }

TBitmap32 TRounds::TakePicture() { return std::move(rounds_[fitting_.value()].Picture); }

// Takes the next task, does it unlocked, and records what came of it, until nothing is left.
void TRounds::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const TTask task = NextTask();
        if (task.Job == TJob::Stop)
            break;
        if (task.Job == TJob::Wait) {
            changed_.wait(lock);
            continue;
        }
        lock.unlock();
        std::exception_ptr error;
        TOutcome outcome = TOutcome::GoesOn;
        try {
            outcome = Perform(task);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error)
            (task.Job == TJob::Decode ? decodingError_ : roundError_) = error;
        else
            Complete(task, outcome);
        changed_.notify_all();
    }
    changed_.notify_all();
}

// Decoding comes first: the rounds that decide the result need the whole source. Then the rounds
// from the earliest undecided one on, the earliest first. The task is claimed before the lock goes.
TRounds::TTask TRounds::NextTask()
{
    if (decodingError_ || roundError_ || Finished())
        return {TJob::Stop};
    if (decoder_ && !decoding_ && rowsDecoded_ < source_.Height()) {
        decoding_ = true;
        return {TJob::Decode};
    }
    const std::size_t end = std::min({open_ + kRoundsUnderWay, rounds_.size(), fitting_.value_or(rounds_.size())});
    for (std::size_t i = open_; i < end; ++i) {
        TRound& round = rounds_[i];
        if (round.Busy || round.TooLarge || round.Fits)
            continue;
        if (!round.Started) {
            round.Busy = true;
            // The memory of a given-up round, when there is one, spares mapping in new memory.
            if (!sparePictures_.empty()) {
                round.Picture = std::move(sparePictures_.back());
                sparePictures_.pop_back();
            }
            return {TJob::StartRound, i};
        }
        if (SourceRowsNeeded(round) <= rowsDecoded_) {
            round.Busy = true;
            return {TJob::EncodeBand, i};
        }
    }
    return {TJob::Wait};
}

// Every round before the earliest one that fits is too large, or every round is.
bool TRounds::Finished() const { return open_ == rounds_.size() || open_ == fitting_; }

int TRounds::SourceRowsNeeded(const TRound& round) const
{
    const int count = std::min(round.BandRows, round.Size.Height - round.NextRow);
    return round.Resampler ? round.Resampler->SourceRowsNeeded(round.NextRow, count) : round.NextRow + count;
}

TRounds::TOutcome TRounds::Perform(const TTask& task)
{
    TRound& round = rounds_[task.Round];
    switch (task.Job) {
    case TJob::Decode:
        decoder_->DecodeRows(source_, kDecodeRows);
        break;
    case TJob::StartRound:
        StartRound(round);
        break;
    case TJob::EncodeBand:
        return EncodeBand(round);
    case TJob::Wait:
    case TJob::Stop:
        break;
    }
    return TOutcome::GoesOn;
}

void TRounds::StartRound(TRound& round) const
{
    if (round.Size != TSize{source_.Width(), source_.Height()}) {
        // The rounds already share out the threads.
        round.Resampler = std::make_unique<TLanczosResampler>(
            source_, round.Size.Width, round.Size.Height,
            TResampling{TInstructions::Fastest, opaqueSource_, /*SplitBands=*/false});
        round.Picture.SetSizeForOverwrite(round.Size.Width, round.Size.Height);
    }
    round.Encoder = rowEncoders_(round.Size);
    round.BandRows = std::clamp(kBandPixels / round.Size.Width, 1, kBandRows);
}

// One more band of the round; a round that is decided lets go of what it no longer needs.
TRounds::TOutcome TRounds::EncodeBand(TRound& round) const
{
    if (!round.Encoder)
        return TOutcome::TooLarge;
    const int y = round.NextRow;
    const int count = std::min(round.BandRows, round.Size.Height - y);
    if (round.Resampler)
        round.Resampler->ResampleRows(y, count, round.Picture.ScanLine(y));
    round.Encoder->WriteRows(round.Resampler ? round.Picture.ScanLine(y) : source_.ScanLine(y), count);
    round.NextRow += count;
    TOutcome outcome = TOutcome::GoesOn;
    if (round.Encoder->BytesWritten() > budget_) {
        outcome = TOutcome::TooLarge;
    } else if (round.NextRow == round.Size.Height) {
        round.File = round.Encoder->Finish();
        outcome = round.File.size() > budget_ ? TOutcome::TooLarge : TOutcome::Fits;
    }
    if (outcome != TOutcome::GoesOn) {
        round.Resampler.reset();
        round.Encoder.reset();
    }
    return outcome;
}

void TRounds::Complete(const TTask& task, TOutcome outcome)
{
    TRound& round = rounds_[task.Round];
    switch (task.Job) {
    case TJob::Decode:
        rowsDecoded_ = decoder_->RowsDecoded();
        decoding_ = false;
        break;
    case TJob::StartRound:
        round.Started = true;
        round.Busy = false;
        break;
    case TJob::EncodeBand:
        round.Busy = false;
        round.TooLarge = outcome == TOutcome::TooLarge;
        round.Fits = outcome == TOutcome::Fits;
        if (round.TooLarge && !round.Picture.Empty())
            sparePictures_.push_back(std::move(round.Picture));
        if (round.Fits)
            fitting_ = std::min(fitting_.value_or(task.Round), task.Round);
        while (open_ < rounds_.size() && rounds_[open_].TooLarge)
            ++open_;
        break;
    case TJob::Wait:
    case TJob::Stop:
        break;
    }
}

void TRounds::FinishDecoding()
{
    decoder_->DecodeRows(source_, source_.Height() - decoder_->RowsDecoded());
    decoder_->Finish();
}

}  // namespace licytex
