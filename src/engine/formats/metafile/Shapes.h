#pragma once

// Ellipses, arcs and rounded rectangles as Bézier figures in device pixels.

#include "engine/formats/metafile/Geometry.h"

namespace licytex {

// The ellipse inscribed in Box, a rectangle of some space that ToDevice maps to device pixels.
// Angles are in radians, counterclockwise as seen with y pointing down, from the positive x axis.
struct TEllipseFrame {
    TRectD Box;
    TAffine ToDevice;
};

// The angle at which the ray from the centre to point (in the frame's space) leaves the ellipse.
double AngleOf(const TEllipseFrame& frame, TPointD point);

// The arc from angle start over sweep (negative: clockwise); connect joins it to the current figure
// with a line instead of starting a new one.
void AddArc(TPath& path, const TEllipseFrame& frame, double start, double sweep, bool connect);

void AddEllipse(TPath& path, const TEllipseFrame& frame);

// A rectangle whose corners are quarters of a cornerWidth × cornerHeight ellipse.
void AddRoundRect(TPath& path, const TEllipseFrame& frame, double cornerWidth, double cornerHeight);

}  // namespace licytex
