#pragma once

#include "batch/BatchJob.h"

#include <cstddef>
#include <string>
#include <vector>

namespace licytex {

// A file that one picture of a run would write while another picture reads or writes it, so that what the run
// leaves would depend on its order: an original lost before it is read, or one result lost under another.
struct TFileClash {
    enum class TKind {
        OtherSource,  // the target is the source of the other picture
        OtherTarget,  // the other, earlier picture writes the same file
        Logo,         // the target is the logo the watermark reads
    };
    TKind Kind = TKind::OtherSource;
    std::size_t Writer = 0;  // the pictures by position, from 0
    std::size_t Other = 0;   // unused for a logo
    std::string Target;
};

// Every clash of a run of these rows, by the writing picture's position. A row that writes over its own
// source reads it first, so it clashes with nothing. None while the options name no files at all, as every
// picture then fails with DestinationProblem.
std::vector<TFileClash> FindFileClashes(const TBatchSettings& settings, const std::vector<TBatchRow>& rows,
                                        const std::string& date);

// What stops such a run, in Polish: a sentence, then one line for each clash (at most maxLines, then how
// many more), pictures numbered from 1 and named by their files.
std::vector<std::string> ClashReport(const std::vector<TFileClash>& clashes, const std::vector<TBatchRow>& rows,
                                     std::size_t maxLines);

}  // namespace licytex
