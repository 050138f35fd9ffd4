#pragma once

#include "batch/BatchJob.h"
#include "batch/PrivateProfile.h"

namespace licytex {

// The run settings the wizard saved, without its window. Missing keys give the first-start
// defaults; a number outside what its control accepts gives the key's default.
TBatchSettings ReadBatchSettings(const TPrivateProfile& file);

}  // namespace licytex
