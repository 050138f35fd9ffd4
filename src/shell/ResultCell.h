#pragma once

#include "shell/PictureResult.h"

#include <QString>

#include <cstdint>

namespace licytex {

// What the "Wynik" column shows for a row: the file a run would write, or why there would be none.
struct TResultCell {
    QString Text;  // "674×379, 46 kB" (and ", jakość 71" for the best picture), "…" while it is worked out, "błąd:
                   // <reason on one line>"
    QString Note;  // for the tooltip: the whole reason, or that a larger budget would change nothing
};

// result: nullptr while it is worked out.
TResultCell ResultCell(const TPictureResult* result, std::int32_t targetSize);

}  // namespace licytex
