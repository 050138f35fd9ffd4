/*
 * Keeps a row's file name in step with its path.
 */
#include "imagelist/ImageRow.h"

#include "engine/io/FileIO.h"

#include <utility>

namespace licytex {

void TImageRow::SetPath(std::string path)
{
    FilePath = std::move(path);
    FileName = FileNameOf(FilePath);
}

}  // namespace licytex
