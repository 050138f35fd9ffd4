#pragma once

#include "shell/Dialogs.h"

#include <QString>

namespace licytex {

// How a conversion run ended.
struct TRunTally {
    int Count = 0;  // rows of the run
    int Written = 0;
    int Failed = 0;
    bool Stopped = false;  // ended before its last row
};

// The question after a run: whether to close the program, with what was written when not all was.
QString EndOfRunQuestion(const TRunTally& tally);
// Yes when every picture was written; otherwise closing is the less likely wish.
TAnswer EndOfRunDefault(const TRunTally& tally);

// The question before a run whose results would replace this many of their own source files.
QString ReplaceSourcesQuestion(int replacedFiles);

}  // namespace licytex
