#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/core/Size.h"
#include "engine/formats/Jpeg.h"
#include "engine/formats/RowEncoder.h"
#include "engine/io/FileIO.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace licytex {

// The rounds of fitting a picture into a file of at most budget bytes, for a format written row by
// row. Each size of the shrinking sequence is resampled from the source and encoded band by band,
// and given up as soon as the file so far is larger than the budget: bytes are only ever added.
// The first size whose whole file fits is the result.
//
// Two threads run the rounds side by side: the earliest rounds first, later ones ahead while the
// earlier ones cannot go on, and none after a round that fits. Each round is decided exactly as on
// its own, so the result is that of going through the rounds one by one. A source that is still
// being decoded is decoded on the same threads, ahead of everything else, and each band of a round
// waits until the source rows it is made from are decoded.
class TRounds {
public:
    // sizes: the shrinking sequence, the source's own size first. decoder: what the source raster,
    // already sized, is still to be decoded by, or none for a source decoded whole. rowEncoders:
    // the output format's, for pictures with pixels.
    TRounds(TBitmap32& source, bool opaqueSource, TJpegDecoder* decoder, std::span<const TSize> sizes,
            std::size_t budget, TRowEncoderFactory rowEncoders);
    ~TRounds();
    TRounds(const TRounds&) = delete;
    TRounds& operator=(const TRounds&) = delete;

    // Runs the rounds and returns the index of the first size that fits, if any. The source is
    // decoded whole before it returns, and a decoding error is raised before any other.
    std::optional<std::size_t> Run();
    // The file of the round that fits.
    TByteStream TakeFile();
    // The picture of the round that fits, unless that is the source at its own size.
    TBitmap32 TakePicture();

private:
    struct TRound;
    enum class TJob : std::uint8_t { Decode, StartRound, EncodeBand, Wait, Stop };
    enum class TOutcome : std::uint8_t { GoesOn, TooLarge, Fits };
    struct TTask {
        TJob Job;
        std::size_t Round = 0;
    };

    void Work();
    TTask NextTask();
    bool Finished() const;
    int SourceRowsNeeded(const TRound& round) const;
    TOutcome Perform(const TTask& task);
    void StartRound(TRound& round) const;
    TOutcome EncodeBand(TRound& round) const;
    void Complete(const TTask& task, TOutcome outcome);
    void FinishDecoding();

    TBitmap32& source_;
    const bool opaqueSource_;
    TJpegDecoder* const decoder_;
    const std::size_t budget_;
    const TRowEncoderFactory rowEncoders_;
    std::vector<TRound> rounds_;

    // The rounds' flags and everything below are shared by the two threads and guarded by mutex_;
    // the rest of a round belongs to the thread that has claimed it (Busy).
    std::mutex mutex_;
    std::condition_variable changed_;
    int rowsDecoded_;
    bool decoding_ = false;               // a thread is decoding rows
    std::size_t open_ = 0;                // the earliest round not known to be too large
    std::optional<std::size_t> fitting_;  // the earliest round known to fit
    std::vector<TBitmap32> sparePictures_;
    std::exception_ptr decodingError_;
    std::exception_ptr roundError_;
};

}  // namespace licytex
