#pragma once

#include "imagelist/ImageRow.h"

#include <QTreeWidgetItem>

namespace licytex {

// One row of the image list; the row's picture and choices travel with it when it moves and
// are released with it.
class TImageListItem : public QTreeWidgetItem {
public:
    TImageRow Row;
};

}  // namespace licytex
