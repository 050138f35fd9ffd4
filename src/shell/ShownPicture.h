#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <string>

namespace licytex {

// A picture decoded for a view, or why it cannot be shown.
struct TShownPicture {
    QImage Image;    // null when the picture cannot be shown
    QImage Reduced;  // Image no larger than the screen
    QString Error;   // the reason when there is no picture
};

// The image, or a smaller copy of it where it is larger than the area.
QImage ReducedToFit(const QImage& image, QSize area);

// Decodes the file for a view of cover pixels (a large JPEG at a reduced scale), with the preview's
// caption when captioned, and reduced to fit the screen as the view shows it. Safe off the
// user-interface thread, where the slow parts of showing a picture belong.
TShownPicture LoadShownPicture(const std::string& path, QSize cover, QSize screen, bool captioned);

}  // namespace licytex
