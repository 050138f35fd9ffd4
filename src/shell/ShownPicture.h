#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <string>

namespace licytex {

// A picture decoded for a view, or why it cannot be shown.
struct TShownPicture {
    QImage Image;   // null when the picture cannot be shown
    QString Error;  // the reason then
};

// Decodes the file for a view of cover pixels (a large JPEG at a reduced scale), with the preview's
// caption when captioned. Safe off the user-interface thread.
TShownPicture LoadShownPicture(const std::string& path, QSize cover, bool captioned);

}  // namespace licytex
