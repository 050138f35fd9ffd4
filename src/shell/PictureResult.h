#pragma once

#include "batch/BatchJob.h"
#include "engine/io/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace licytex {

// A file as it stands on disk, so that a result worked out from it can tell when it has changed.
struct TFileStamp {
    std::optional<std::uintmax_t> Bytes;  // none when there is no such file
    std::filesystem::file_time_type Modified;

    static TFileStamp Of(const std::string& path);
    bool operator==(const TFileStamp&) const = default;
};

// Everything the file a row is converted to depends on. The row's number and the run's date only name the
// file and the folder only places it, so they are left out: moving a row or naming files otherwise keeps
// its result. Options that cannot change this row's file are left at their defaults.
struct TResultKey {
    TBatchRow Row;
    TBatchSettings Options;
    std::optional<std::string> DestinationProblem;
    TFileStamp Source;
    TFileStamp Logo;  // of a logo this row is stamped with

    bool operator==(const TResultKey&) const = default;
};

TResultKey ResultKeyOf(const TBatchRow& row, const TBatchSettings& settings);

// One row's result as a run would work it out.
struct TResultRequest {
    TResultKey Key;
    TBatchSettings Settings;
    int RowNumber = 1;
    std::string Date;  // "yyyy-MM-dd"
};

struct TPictureResult {
    std::optional<std::string> Error;  // why the picture cannot be converted
    int Width = 0;
    int Height = 0;
    std::size_t FileBytes = 0;
    std::optional<int> Quality;               // the best picture's JPEG quality
    std::shared_ptr<const TByteStream> File;  // none once let go to keep the store's memory bounded
    bool LargestSize = false;                 // a larger budget of the list's could give no other file
};

// Runs the row's job as a run would, without writing its file.
TPictureResult WorkOutResult(const TResultRequest& request);

}  // namespace licytex
