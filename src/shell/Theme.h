#pragma once

class QWidget;

namespace licytex {

// Makes the program's light, calm look current for every window: the Fusion style, an aluminium
// palette and the "Tahoma" 8 point font (fontconfig picks the nearest family where it is missing).
void MakeAluminumThemeCurrent();

// Makes the pictures built into the shell library reachable under ":/pictures/".
void RegisterPictures();

// Gives the control letters of that height in pixels, keeping the rest of its font.
void SetFontPixelSize(QWidget& control, int pixels);

}  // namespace licytex
